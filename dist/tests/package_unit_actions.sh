#!/usr/bin/env bash
# What the package's maintainer scripts do to the units, seen in a staged
# root where dpkg runs them chrooted, as on a booted machine: systemctl,
# deb-systemd-invoke and deb-systemd-helper there are stand-ins that record
# their calls, and the root's /run/systemd/system says systemd runs. The
# first installation starts and enables nothing; an upgrade stops nothing,
# makes systemd read the units again and then restarts the hourly timer
# where it is enabled, and never runs the boot unit again.
#
# Run by debian_package.sh in a mount namespace of its own (unshare
# --mount): the root's commands are this machine's /usr/bin and libraries,
# bound read-only into it, and its /dev/null; the binds end with the
# namespace. Never
# touches this machine's systemd.
set -euo pipefail
deb=$1 deb2=$2 root=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
  "$root/run/systemd/system" "$root/stub" "$root/bin" "$root/lib64" \
  "$root/lib/x86_64-linux-gnu" "$root/tmp"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available" "$root/calls"
bind() { # host directory, directory in the root: bound read-only
  mount --bind -o ro "$1" "$root/$2"
  if touch "$root/$2/.kw-writable" 2>/dev/null; then
    rm -f "$root/$2/.kw-writable"
    fail "the bind of $1 is writable"
  fi
}
bind /usr/bin bin
bind /usr/lib/x86_64-linux-gnu lib/x86_64-linux-gnu
bind /usr/lib64 lib64
mkdir -p "$root/dev"
touch "$root/dev/null"
mount --bind /dev/null "$root/dev/null"

# The stand-ins: each records its name and arguments. A unit is enabled
# where a link in a .wants directory names it; none is active.
for tool in systemctl deb-systemd-invoke deb-systemd-helper; do
  cat >"$root/stub/$tool" <<'STUB'
#!/bin/sh
echo "${0##*/} $*" >>/calls
case "${0##*/} $*" in
"systemctl --quiet is-enabled "*)
  for link in /etc/systemd/system/*.wants/"$3"; do
    [ -L "$link" ] && exit 0
  done
  exit 1 ;;
"systemctl --quiet is-active "* | "deb-systemd-helper debian-installed "* | \
  "deb-systemd-helper --quiet was-enabled "*)
  exit 1 ;;
esac
exit 0
STUB
  chmod 755 "$root/stub/$tool"
done

dpkg_chrooted() {
  PATH=/stub:/bin:/usr/sbin:/usr/bin:/sbin dpkg --root="$root" --force-not-root \
    --force-depends --log="$root/dpkg.log" "$@" >"$root/dpkg.out" 2>&1 ||
    fail "dpkg $*: $(tail -n 20 "$root/dpkg.out")"
}
unit_calls() { # the calls that act on units (not deb-systemd-helper's bookkeeping)
  grep -E '^(systemctl|deb-systemd-invoke) |^deb-systemd-helper (enable|disable) ' "$root/calls" || true
}

dpkg_chrooted -i "$deb"
[ -z "$(unit_calls)" ] || fail "the first installation acted on units: $(unit_calls)"
grep -q 'Kronwave is installed; no unit is enabled' "$root/dpkg.out" ||
  fail "the first installation did not print the first setup"

# An upgrade with the timer and the boot unit enabled by hand.
mkdir -p "$root/etc/systemd/system/timers.target.wants" "$root/etc/systemd/system/sysinit.target.wants"
ln -s /lib/systemd/system/wavewarden-switch.timer "$root/etc/systemd/system/timers.target.wants/"
ln -s /lib/systemd/system/wavewarden.service "$root/etc/systemd/system/sysinit.target.wants/"
: >"$root/calls"
dpkg_chrooted -i "$deb2"
expected='systemctl --system daemon-reload
systemctl --quiet is-enabled wavewarden-switch.timer
deb-systemd-invoke restart wavewarden-switch.timer'
[ "$(unit_calls)" = "$expected" ] || fail "the upgrade's actions on the units: $(unit_calls)"
! grep -q 'Kronwave is installed' "$root/dpkg.out" || fail "the upgrade printed the first setup again"

# An upgrade where the timer is not enabled leaves it so.
rm "$root/etc/systemd/system/timers.target.wants/wavewarden-switch.timer"
: >"$root/calls"
dpkg_chrooted -i "$deb"
! unit_calls | grep -q 'restart\|start ' || fail "the upgrade started a timer not enabled: $(unit_calls)"
echo "the units on install and upgrade: ok"
