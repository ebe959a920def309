#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree: programs,
# man pages, unit, completion, documentation, the default configuration
# directory (created when absent, never overwritten) and no bootgate. Then the
# installed programs run on the installed configuration with a clock file.
set -euo pipefail
build=$1 cmake=${2:-cmake}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root/usr-tree "$cmake" --install "$build" --prefix /usr >/dev/null
t=$root/usr-tree
for f in usr/bin/kronwave usr/sbin/wavewarden; do
  [ -x "$t/$f" ] || fail "$f not installed"
done
for f in kronwave-krw kronwave-status; do
  if [ -x "$build/bin/$f" ]; then
    [ -x "$t/usr/bin/$f" ] && [ -f "$t/usr/share/man/man1/$f.1" ] || fail "usr/bin/$f not installed"
  fi
done
for f in usr/share/man/man1/kronwave.1 usr/share/man/man5/Kronwave.cfg.5 \
  usr/share/man/man8/wavewarden.8 usr/lib/systemd/system/wavewarden.service \
  usr/share/doc/kronwave/LICENSE usr/share/doc/kronwave/README.md \
  usr/share/doc/kronwave/example/Kronwave.cfg usr/share/doc/kronwave/example/Kronwave.krw \
  etc/kronwave/Kronwave.cfg etc/kronwave/wavewarden.env; do
  [ -f "$t/$f" ] || fail "$f not installed"
done
ls "$t"/usr/share/bash-completion/completions/{kronwave,wavewarden,kronwave-krw} >/dev/null ||
  fail "bash completion not installed"
[ -z "$(find "$t" -name 'bootgate*')" ] || fail "bootgate installed"

unit=$t/usr/lib/systemd/system/wavewarden.service
for line in 'ExecStart=/usr/sbin/wavewarden -GA' 'Environment=TZ=UTC0' \
  'Environment=KRONWAVE=/etc/kronwave/' 'EnvironmentFile=-/etc/kronwave/wavewarden.env' \
  'Documentation=man:wavewarden(8) man:Kronwave.cfg(5)' 'ConditionCapability=CAP_SYS_TIME' \
  'StateDirectory=kronwave' 'Before=time-set.target sysinit.target shutdown.target'; do
  grep -qxF "$line" "$unit" || fail "unit lacks: $line"
done
grep -q '/usr/bin/kronwave-krw --output /etc/kronwave/Kronwave.krw' "$unit" ||
  fail "unit does not refresh the event file with the maker"

# A second install keeps a configuration directory that is there.
cfg=$t/etc/kronwave/Kronwave.cfg
printf 'changed by the user\r\n' > "$cfg"
rm "$t/etc/kronwave/wavewarden.env"
DESTDIR=$t "$cmake" --install "$build" --prefix /usr >/dev/null
[ "$(cat "$cfg")" = $'changed by the user\r' ] || fail "second install overwrote Kronwave.cfg"
[ ! -e "$t/etc/kronwave/wavewarden.env" ] || fail "second install added to an existing directory"

# Another prefix: everything below it, the configuration in PREFIX/etc.
DESTDIR=$root/opt-tree "$cmake" --install "$build" --prefix /opt/kw >/dev/null
o=$root/opt-tree/opt/kw
[ -x "$o/sbin/wavewarden" ] && [ -f "$o/etc/kronwave/Kronwave.cfg" ] ||
  fail "--prefix /opt/kw: programs or configuration not below the prefix"
grep -qxF 'ExecStart=/opt/kw/sbin/wavewarden -GA' "$o/lib/systemd/system/wavewarden.service" &&
  grep -qxF 'Environment=KRONWAVE=/opt/kw/etc/kronwave/' "$o/lib/systemd/system/wavewarden.service" ||
  fail "--prefix /opt/kw: unit names other paths"

# The default configuration works with the installed programs as it is: the
# boot run passes, records its run, and switches nothing while the guard is OFF.
run=$root/run
cp -r "$root/opt-tree/opt/kw/etc/kronwave" "$run"
cp "$run/Kronwave.cfg" "$root/cfg-before"
echo "2026-03-29 12:00:00" > "$root/clock"
cd "$run"
out=$(KRONWAVE=$run/ KRONWAVE_CLOCK=$root/clock TZ=UTC0 "$o/sbin/wavewarden" -GA)
[ "$(cat "$root/clock")" = "2026-03-29 12:00:00" ] || fail "the boot run moved the clock: $out"
grep -q $'^Latest date        = 03-29-2026\r$' Kronwave.cfg ||
  fail "the boot run did not record its date: $out"
diff <(sed -n 1,5p "$root/cfg-before") <(sed -n 1,5p Kronwave.cfg) >/dev/null ||
  fail "the boot run changed lines 1 to 5"
out=$(KRONWAVE=$run/ KRONWAVE_CLOCK=$root/clock TZ=UTC0 "$t/usr/bin/kronwave" -I)
[[ $out == *"It 's 12:00:00 now  (UTC)"* ]] || fail "kronwave -I on the default configuration: $out"

# The first setup of the README: guard ON and this year's event file; the
# next boot run after the spring change moves the clock to summer time.
printf '%s\r\n' 'YEAR  SM    SD    AM     AD   SH AH' '2026  03    29    10     25   02 03' \
  > Kronwave.krw
echo "2026-03-29 03:30:00" > "$root/clock"
KRONWAVE=$run/ KRONWAVE_CLOCK=$root/clock TZ=UTC0 "$o/sbin/wavewarden" ON >/dev/null
out=$(KRONWAVE=$run/ KRONWAVE_CLOCK=$root/clock TZ=UTC0 "$o/sbin/wavewarden" -GA)
[ "$(cat "$root/clock")" = "2026-03-29 04:30:00" ] && grep -q $'= S\r$' <(head -n 1 Kronwave.cfg) ||
  fail "the first boot run after setup did not switch to summer time: $out"
echo "install tree: ok"
