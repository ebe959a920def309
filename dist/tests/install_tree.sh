#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree: programs,
# man pages, the plain-text manual, completion, documentation, the defaults
# and the configuration made from them (each missing file created, an
# existing one never touched), the log and state directories, another
# prefix, and no bootgate. Then the installed programs run on the installed
# configuration with a clock file and a log of their own, and write nothing
# below /usr.
set -euo pipefail
build=$1 cmake=$2 unit_dir=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root/usr-tree "$cmake" --install "$build" --prefix /usr >/dev/null
t=$root/usr-tree
for f in usr/bin/kronwave usr/sbin/wavewarden; do
  [ -x "$t/$f" ] || fail "$f not installed"
done
if [ -x "$build/bin/kronwave-krw" ]; then
  [ -x "$t/usr/bin/kronwave-krw" ] && [ -f "$t/usr/share/man/man1/kronwave-krw.1" ] ||
    fail "the maker or its page not installed"
fi
for f in usr/share/man/man1/kronwave.1 usr/share/man/man5/Kronwave.cfg.5 \
  usr/share/man/man8/wavewarden.8 "${unit_dir#/}/wavewarden.service" \
  "${unit_dir#/}/wavewarden-switch.service" "${unit_dir#/}/wavewarden-switch.timer" \
  etc/profile.d/kronwave-festday.sh usr/share/doc/kronwave/LICENSE \
  usr/share/doc/kronwave/README.md usr/share/doc/kronwave/example/Kronwave.cfg \
  usr/share/doc/kronwave/example/Kronwave.krw; do
  [ -f "$t/$f" ] || fail "$f not installed"
done
# The guard's help page names Kronwave.doc: the manual pages as text.
if command -v groff >/dev/null; then
  grep -q '^WAVEWARDEN(8)' "$t/usr/share/doc/kronwave/Kronwave.doc" &&
    grep -q '^KRONWAVE.CFG(5)' "$t/usr/share/doc/kronwave/Kronwave.doc" ||
    fail "Kronwave.doc does not hold the manual pages"
fi
ls "$t"/usr/share/bash-completion/completions/{kronwave,wavewarden,kronwave-krw} >/dev/null ||
  fail "bash completion not installed"
[ -z "$(find "$t" -name 'bootgate*')" ] || fail "bootgate installed"

# The configuration is made from the defaults, which name the log in the
# log directory; the log and state directories exist.
for f in Kronwave.cfg wavewarden.env; do
  cmp -s "$t/usr/share/kronwave/$f" "$t/etc/kronwave/$f" ||
    fail "/etc/kronwave/$f is not the default /usr/share/kronwave/$f"
done
grep -qx $'Logsystem Name     = /var/log/kronwave/Kronwave.log\r' <(sed -n 18p "$t/etc/kronwave/Kronwave.cfg") ||
  fail "line 18 of the default configuration does not name /var/log/kronwave/Kronwave.log"
[ -d "$t/var/log/kronwave" ] && [ -d "$t/var/lib/kronwave" ] ||
  fail "the log or the state directory not created"

# A second install keeps a changed file and makes a missing one again.
cfg=$t/etc/kronwave/Kronwave.cfg
printf 'changed by the user\r\n' > "$cfg"
rm "$t/etc/kronwave/wavewarden.env"
DESTDIR=$t "$cmake" --install "$build" --prefix /usr >/dev/null
[ "$(cat "$cfg")" = $'changed by the user\r' ] || fail "second install overwrote Kronwave.cfg"
cmp -s "$t/usr/share/kronwave/wavewarden.env" "$t/etc/kronwave/wavewarden.env" ||
  fail "second install did not make the missing wavewarden.env"

# Another prefix: programs and data below it, the configuration in PREFIX/etc.
DESTDIR=$root/opt-tree "$cmake" --install "$build" --prefix /opt/kw >/dev/null
o=$root/opt-tree/opt/kw
[ -x "$o/sbin/wavewarden" ] && [ -f "$o/share/kronwave/Kronwave.cfg" ] &&
  [ -f "$o/etc/kronwave/Kronwave.cfg" ] ||
  fail "--prefix /opt/kw: programs or configuration not below the prefix"

# The default configuration works with the installed programs as it is,
# with its log named as an absolute path elsewhere: the boot run passes,
# records its run, and switches nothing while the guard is OFF.
run=$root/run
cp -r "$t/usr/share/kronwave" "$run"
sed -i "18s|=.*|= $root/log/Kronwave.log\\r|" "$run/Kronwave.cfg"
mkdir "$root/log"
cp "$run/Kronwave.cfg" "$root/cfg-before"
find "$t/usr" -printf '%p %s %T@ %m\n' | sort > "$root/usr-before"
echo "2026-03-29 12:00:00" > "$root/clock"
cd "$run"
guard() { KRONWAVE=$run/ KRONWAVE_CLOCK=$root/clock TZ=UTC0 "$t/usr/sbin/wavewarden" "$@"; }
out=$(guard -GA)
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
guard ON >/dev/null
grep -q ' Wavewarden is now ON'$'\r$' "$root/log/Kronwave.log" ||
  fail "ON wrote no log entry into $root/log/Kronwave.log"
out=$(guard -GA)
[ "$(cat "$root/clock")" = "2026-03-29 04:30:00" ] && grep -q $'= S\r$' <(head -n 1 Kronwave.cfg) ||
  fail "the first boot run after setup did not switch to summer time: $out"
diff "$root/usr-before" <(find "$t/usr" -printf '%p %s %T@ %m\n' | sort) ||
  fail "a run wrote below /usr"
echo "install tree: ok"
