#!/usr/bin/env bash
# Runs the installed login snippet as a user's login shell would, against
# the installed guard and a configuration of its own: the day's fest-day
# events show in the first interactive shell of the day and in no other,
# nothing shows without a fest-day file, and a user who may write neither
# the configuration directory nor its lock gets the events without a word
# on standard error. The date is the system clock's, as at a real login.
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

# No fest-day file named: nothing at all, not even the guard's message.
rm "$mark"
chmod u+w "$config"
sed -i $'10s|=.*|=\r|' "$config/Kronwave.cfg"
out=$(login -i -c)
[ -z "$out" ] || fail "without a fest-day file the login showed '$out'"

if [ "$today" != "$(date +%m-%d-%Y)" ]; then
  echo "skipped: the date changed while the test ran"
  exit 77
fi
echo "fest-day events at login: ok"
