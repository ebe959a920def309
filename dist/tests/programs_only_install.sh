#!/usr/bin/env bash
# Installs a build of the two programs only (what the programs preset and
# ./demo.sh build: the maker and the status view are configured but not
# built) into a temporary DESTDIR: the two programs are installed with their
# pages and completion, nothing of the maker or the status view is (nor do
# the first setup's printed steps name them), and the boot unit's refresh
# of the event file then says in one journal line that the maker is
# missing, and lets the run go on.
set -euo pipefail
source_dir=$1 build=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The programs-only build: a configuration of its own, with the two programs
# this build made.
"$cmake" -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKW_TESTS=OFF \
  >"$work/configure.log" 2>&1 || fail "configure: $(tail -n 20 "$work/configure.log")"
if ! grep -q '^KW_MAKER:BOOL=ON' "$work/build/CMakeCache.txt"; then
  echo "skipped: the maker cannot be configured here (no date library)"
  exit 77
fi
mkdir -p "$work/build/bin"
cp "$build/bin/kronwave" "$build/bin/wavewarden" "$work/build/bin/"
DESTDIR=$work/root "$cmake" --install "$work/build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "install: $(tail -n 20 "$work/install.log")"
t=$work/root

for f in usr/bin/kronwave usr/sbin/wavewarden usr/share/man/man1/kronwave.1 \
  usr/share/man/man8/wavewarden.8 usr/share/man/man5/Kronwave.cfg.5; do
  [ -e "$t/$f" ] || fail "$f not installed"
done
completions=$(dirname "$(find "$t" -path '*/completions/kronwave')")
[ -f "$completions/wavewarden" ] || fail "the guard's completion not installed"
for program in kronwave-krw kronwave-status; do
  [ -z "$(find "$t" -name "$program*")" ] ||
    fail "$program was not built, yet installed: $(find "$t" -name "$program*")"
done

# The first setup's steps name no program that is not installed.
! grep -n 'sudo kronwave-krw\|kronwave-status' "$t/usr/share/kronwave/first-setup.txt" ||
  fail "the first setup names a program not installed"

# The boot unit's refresh, run as systemd would run it (after the unit's
# "$$" became "$"), on the staged tree: with no zone nothing, with a zone
# one line at warning level and success.
unit=$(find "$t" -name wavewarden.service)
refresh=$(sed -n 's/^ExecStartPre=-\/bin\/sh -c //p' "$unit")
[ -n "$refresh" ] || fail "the boot unit has no ExecStartPre=- refresh of the event file"
refresh=${refresh#\'} refresh=${refresh%\'}
refresh=${refresh//\$\$/\$}
refresh=${refresh//\/usr\/bin\/kronwave-krw/$t\/usr\/bin\/kronwave-krw}
refresh=${refresh//\/etc\/kronwave\//$work\/config\/}
out=$(env -i KRONWAVE_ZONE= sh -c "$refresh") || fail "the refresh without a zone failed"
[ -z "$out" ] || fail "the refresh without a zone said '$out'"
out=$(env -i KRONWAVE_ZONE=Europe/Amsterdam sh -c "$refresh") ||
  fail "the refresh without the maker failed"
[ "$out" = "<4>Kronwave.krw is not refreshed for KRONWAVE_ZONE=Europe/Amsterdam: $t/usr/bin/kronwave-krw is not installed" ] ||
  fail "the refresh without the maker said '$out'"
[ ! -e "$work/config" ] || fail "the refresh without the maker wrote $work/config"
echo "programs-only install: ok"
