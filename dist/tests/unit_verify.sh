#!/usr/bin/env bash
# Checks the installed boot unit with systemd-analyze verify, against the
# DESTDIR tree as the file system root. Nothing is enabled or started.
set -euo pipefail
build=$1 cmake=${2:-cmake}
if ! command -v systemd-analyze >/dev/null; then
  echo "skipped: systemd-analyze is not installed"
  exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null
# The unit's commands and targets as a real root has them.
mkdir -p "$root/bin" "$root/usr/lib/systemd/system"
ln -s /bin/sh "$root/bin/sh"
for target in local-fs.target time-set.target sysinit.target shutdown.target; do
  [ -e "/usr/lib/systemd/system/$target" ] || [ -e "/lib/systemd/system/$target" ] || continue
  cp "$(readlink -f "/lib/systemd/system/$target")" "$root/usr/lib/systemd/system/" 2>/dev/null ||
    cp "/usr/lib/systemd/system/$target" "$root/usr/lib/systemd/system/"
done
unit=$root/usr/lib/systemd/system/wavewarden.service
if ! out=$(SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no --root="$root" "$unit" 2>&1); then
  echo "$out"
  echo "FAIL: systemd-analyze verify" >&2
  exit 1
fi
# Warnings do not change the exit status; any line about the unit fails.
if grep -F 'wavewarden.service' <<<"$out"; then
  echo "FAIL: systemd-analyze verify reports on the unit" >&2
  exit 1
fi
echo "unit verified${out:+ ($out)}"
