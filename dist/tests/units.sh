#!/usr/bin/env bash
# Installs into a temporary DESTDIR and checks the units: systemd-analyze
# verify against that tree as the file system root, the boot unit's bounded
# start and its sandbox (which must hold the default configuration's log),
# the hourly timer and the resume hook, and the confinement of both
# services. Nothing is enabled or started.
set -euo pipefail
build=$1 cmake=$2 unit_dir=$3
if ! command -v systemd-analyze >/dev/null; then
  echo "skipped: systemd-analyze is not installed"
  exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null
units=$root$unit_dir
boot=$units/wavewarden.service switch=$units/wavewarden-switch.service
timer=$units/wavewarden-switch.timer

# The targets the units name and the shell of their commands, as a real
# root has them.
mkdir -p "$root/bin" "$root/usr/lib/systemd/system"
cp "$(readlink -f /bin/sh)" "$root/bin/sh"
for target in local-fs time-set sysinit shutdown timers suspend hibernate hybrid-sleep \
  suspend-then-hibernate; do
  for dir in /usr/lib/systemd/system /lib/systemd/system; do
    if [ -e "$dir/$target.target" ]; then
      cp "$(readlink -f "$dir/$target.target")" "$root/usr/lib/systemd/system/$target.target"
      break
    fi
  done
done
if ! out=$(SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no --root="$root" \
  "$boot" "$switch" "$timer" 2>&1); then
  echo "$out"
  fail "systemd-analyze verify"
fi
# Warnings do not change the exit status; any line about the units fails.
if grep -F 'wavewarden' <<<"$out"; then
  fail "systemd-analyze verify reports on the units"
fi

value() { # unit, key: the values of its lines KEY=, one a line
  sed -n "s/^$2=//p" "$1"
}
# The boot unit: before sysinit.target, bounded, in the machine's own zone.
[ "$(value "$boot" Type)" = oneshot ] && grep -qx 'Before=.*sysinit.target.*' "$boot" ||
  fail "the boot unit is not a one-shot run before sysinit.target"
timeout=$(value "$boot" TimeoutStartSec)
[[ -n $timeout && $timeout != infinity && $timeout != 0 ]] ||
  fail "the boot unit's start is not bounded: TimeoutStartSec=$timeout"
grep -q 'SERVICE_RESULT" = timeout' <<<"$(value "$boot" ExecStopPost)" ||
  fail "the boot unit logs nothing when its start timeout is hit"
! grep -q '^Environment=.*TZ=' "$boot" || fail "the boot unit sets a zone"
[ "$(value "$boot" ExecStart)" = '/usr/sbin/wavewarden -GA' ] || fail "the boot unit's ExecStart"

# Both services write only the configuration, log and state directories,
# and the default configuration's log lies in one of them.
log=$(sed -n '18s/^.\{21\}//p' "$root/usr/share/kronwave/Kronwave.cfg" | tr -d '\r')
for unit in "$boot" "$switch"; do
  [ "$(value "$unit" ProtectSystem)" = strict ] || fail "$unit: not ProtectSystem=strict"
  [ "$(value "$unit" ReadWritePaths)" = '/etc/kronwave/ /var/log/kronwave /var/lib/kronwave' ] ||
    fail "$unit: ReadWritePaths=$(value "$unit" ReadWritePaths)"
  [ "$(dirname "$log")" = /var/log/kronwave ] || fail "the default log $log is not writable"
  [ "$(value "$unit" WorkingDirectory)" = /var/lib/kronwave ] &&
    [ "$(value "$unit" StateDirectory)" = kronwave ] || fail "$unit: the state directory"
done

# A machine that stays on or sleeps: the switching alone, every hour and
# after each resume.
[ "$(value "$switch" ExecStart)" = '/usr/sbin/wavewarden --switch' ] ||
  fail "the switch service's ExecStart"
for target in suspend hibernate hybrid-sleep suspend-then-hibernate; do
  grep -qx "WantedBy=.*$target.target.*" "$switch" && grep -qx "After=.*$target.target.*" "$switch" ||
    fail "the switch service does not run after $target.target"
done
calendar=$(value "$timer" OnCalendar)
next=$(TZ=UTC0 systemd-analyze calendar --iterations=2 "$calendar" |
  sed -n 's/^ *\(Next elapse\|Iter. #2\): //p')
[ "$(wc -l <<<"$next")" = 2 ] || fail "the timer's OnCalendar=$calendar"
gap=$(($(date -d "$(sed -n 2p <<<"$next")" +%s) - $(date -d "$(sed -n 1p <<<"$next")" +%s)))
[ "$gap" = 3600 ] || fail "the timer's runs are $gap seconds apart"

# The confinement, as systemd-analyze security rates it (0 is shut, 10 is
# open): the switching runs like a clock service, the boot run keeps open
# what the commands it starts may need.
SWITCH_EXPOSURE_BOUND=2.0 BOOT_EXPOSURE_BOUND=6.5
exposure() { # unit file: its overall exposure level
  (cd "$(dirname "$1")" && systemd-analyze security --offline=true "./$(basename "$1")" 2>&1) |
    sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p'
}
for check in "$switch $SWITCH_EXPOSURE_BOUND" "$boot $BOOT_EXPOSURE_BOUND"; do
  read -r unit bound <<<"$check"
  level=$(exposure "$unit")
  [ -n "$level" ] || fail "systemd-analyze security gives no level for $unit"
  awk -v level="$level" -v bound="$bound" 'BEGIN { exit !(level <= bound) }' ||
    fail "$(basename "$unit"): exposure $level above $bound"
done
# The switching can still set the clocks and reach the RTC devices.
grep -qx 'CapabilityBoundingSet=CAP_SYS_TIME' "$switch" && grep -qx 'DeviceAllow=char-rtc rw' "$switch" &&
  grep -qx 'SystemCallFilter=@system-service @clock' "$switch" && ! grep -q '^ProtectClock=' "$switch" ||
  fail "the switch service cannot set the clocks"

# Another prefix: the units stay where systemd reads them.
DESTDIR=$root/opt-tree "$cmake" --install "$build" --prefix /opt/kw >/dev/null
[ "$(value "$root/opt-tree$unit_dir/wavewarden.service" ExecStart)" = '/opt/kw/sbin/wavewarden -GA' ] ||
  fail "--prefix /opt/kw: the boot unit is not in $unit_dir or names other paths"
[ "$(value "$root/opt-tree$unit_dir/wavewarden.service" ReadWritePaths)" = \
  '/opt/kw/etc/kronwave/ /var/log/kronwave /var/lib/kronwave' ] ||
  fail "--prefix /opt/kw: the boot unit's ReadWritePaths"
echo "units verified${out:+ ($out)}"
