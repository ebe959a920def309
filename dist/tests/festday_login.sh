#!/usr/bin/env bash
# Runs the installed login snippet as a user's login shell would, against
# the installed guard and a configuration of its own: the day's fest-day
# events show in the first interactive shell of the day and in no other,
# nothing shows without a fest-day file, and a user who may write neither
# the configuration directory nor its lock gets the events without a word
# on standard error. The events reach the terminal without control
# characters; the snippet never ends a shell that runs with set -e or
# set -u, is held up neither by a FIFO as its day's mark nor by a guard
# that does not end, follows no link as its mark, starts no process where
# no fest-day file is named or the guard is gone. The date is the system
# clock's, as at a real login.
set -euo pipefail
build=$1 cmake=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DESTDIR=$root/tree "$cmake" --install "$build" --prefix /usr >/dev/null
t=$root/tree

# The snippet on the staged tree, and a configuration directory naming the
# fest-day file fest.txt of the state directory, with an event for today.
state=$root/state config=$root/config home=$root/home
mkdir -p "$state" "$home"
sed -e "s|/usr/sbin/wavewarden|$t/usr/sbin/wavewarden|g" -e "s|/var/lib/kronwave|$state|g" \
  "$t/etc/profile.d/kronwave-festday.sh" >"$root/snippet.sh"
cp -r "$t/usr/share/kronwave" "$config"
sed -i $'10s|=.*|= fest.txt\r|' "$config/Kronwave.cfg"
today=$(date +%m-%d-%Y)
printf 'Test%s 1      Happy test day\r\n' "$today" >"$state/fest.txt"

# A user who may not write the configuration directory: as root, the
# account nobody; otherwise the directory without write rights.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$root"
  chown nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod a-w "$config"
fi
login() { # shell options: the shell's standard output and error
  env -i PATH=/usr/bin:/bin HOME="$home" KRONWAVE="$config/" "${as_user[@]}" \
    sh "$@" ". $root/snippet.sh" 2>&1 | grep -v 'job control' || true
}
mark=$home/.local/state/kronwave/festday

[ -z "$(login -c)" ] || fail "a non-interactive shell showed the events"
out=$(login -i -c)
[ "$out" = "Happy test day" ] || fail "the first login of the day showed '$out'"
[ "$(cat "$mark")" = "$(date +%Y-%m-%d)" ] || fail "the day's mark was not written"
[ ! -e "$config/Kronwave.lck" ] || fail "the user's run made the lock file"
out=$(login -i -c)
[ -z "$out" ] || fail "the second login of the day showed '$out'"

# The terminal gets the text without its control characters (a title, a
# clear screen, a CSI in UTF-8, a bell, a carriage return); the file keeps
# them.
rm "$mark"
printf 'Test%s 1      Be \033]0;owned\007warned\033[2J\xc2\x9b1m now\r\n' "$today" >"$state/fest.txt"
cp "$state/fest.txt" "$root/fest-before"
out=$(login -i -c | od -An -c | tr -s ' \n' ' ')
[ "$out" = "$(printf 'Be ]0;ownedwarned[2J1m now\n' | od -An -c | tr -s ' \n' ' ')" ] ||
  fail "the terminal got '$out'"
cmp -s "$root/fest-before" "$state/fest.txt" || fail "the fest-day file changed"
printf 'Test%s 1      Happy test day\r\n' "$today" >"$state/fest.txt"

# Shells that end at a failing command or an unset variable stay: the guard
# fails on a missing fest-day file, the snippet never does.
rm "$mark"
mv "$state/fest.txt" "$state/fest.away"
for shell in sh bash; do
  for options in -e -u -eu; do
    out=$(env -i PATH=/usr/bin:/bin HOME="$home" KRONWAVE="$config/" "${as_user[@]}" \
      $shell $options -i -c ". $root/snippet.sh; echo alive" 2>/dev/null) || true
    [[ $out == *alive ]] || fail "$shell $options ended in the snippet: '$out'"
    rm -f "$mark"
  done
done
mv "$state/fest.away" "$state/fest.txt"

# A FIFO as the day's mark holds up no login: the events show, and the mark
# becomes a regular file. A link as the mark is replaced, never followed.
# (timeout only ends a hung login; the snippet bounds itself.)
mkfifo "$mark"
[ "$(id -u)" -ne 0 ] || chown nobody "$mark"
out=$(timeout 60 bash -c "$(declare -f login); $(declare -p as_user root home config); login -i -c") ||
  fail "a FIFO as the day's mark held up the login"
[ "$out" = "Happy test day" ] && [ -f "$mark" ] && [ ! -L "$mark" ] ||
  fail "with a FIFO as the day's mark the login showed '$out'"
rm "$mark"
echo "the user's own file" >"$home/own"
ln -s "$home/own" "$mark"
out=$(login -i -c)
[ "$out" = "Happy test day" ] && [ "$(cat "$home/own")" = "the user's own file" ] &&
  [ ! -L "$mark" ] || fail "a link as the day's mark was followed"

# A guard that does not end holds up the login a few seconds at most.
rm "$mark"
cat >"$root/hanging-guard" <<'GUARD'
#!/bin/sh
echo "Happy test day"
exec sleep 600
GUARD
chmod 755 "$root/hanging-guard"
sed "s|$t/usr/sbin/wavewarden -FESTDAY|$root/hanging-guard|" "$root/snippet.sh" >"$root/hanging.sh"
out=$(timeout 60 env -i PATH=/usr/bin:/bin HOME="$home" KRONWAVE="$config/" "${as_user[@]}" \
  sh -i -c ". $root/hanging.sh" 2>/dev/null) || fail "a guard that does not end held up the login"
[ "$out" = "Happy test day" ] || fail "with a hanging guard the login showed '$out'"

# No process where nothing is to be shown: no fest-day file named, or the
# guard gone.
forks() { # snippet: the processes an interactive shell starts for it
  env -i PATH=/usr/bin:/bin HOME="$home" KRONWAVE="$config/" \
    strace -f -qq -e trace=fork,vfork,clone,clone3 -o "$root/trace" sh -i -c ". $1" 2>/dev/null
  grep -c 'fork\|clone' "$root/trace" || true
}
if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
  sed "s|$t/usr/sbin/wavewarden|$root/gone/wavewarden|g" "$root/snippet.sh" >"$root/gone.sh"
  [ "$(forks "$root/gone.sh")" = 0 ] || fail "with the guard gone the snippet started processes"
  sed -i $'10s|=.*|=\r|' "$config/Kronwave.cfg"
  [ "$(forks "$root/snippet.sh")" = 0 ] ||
    fail "without a fest-day file the snippet started processes: $(cat "$root/trace")"
fi

# No fest-day file named: nothing at all, not even the guard's message.
rm -f "$mark"
chmod u+w "$config"
sed -i $'10s|=.*|=\r|' "$config/Kronwave.cfg"
out=$(login -i -c)
[ -z "$out" ] || fail "without a fest-day file the login showed '$out'"

if [ "$today" != "$(date +%m-%d-%Y)" ]; then
  echo "skipped: the date changed while the test ran"
  exit 77
fi
echo "fest-day events at login: ok"
