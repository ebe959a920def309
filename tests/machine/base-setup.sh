#!/bin/sh
# Run by mmdebstrap's customize hook on the guest's root ($1): a small guest
# that boots fast on a serial console, with no network to wait for.
set -eu
root=$1
echo kwguest >"$root/etc/hostname"
printf '/dev/vda / ext4 rw,errors=remount-ro 0 1\n' >"$root/etc/fstab"
# The root needs no password on the console; nothing listens on a network.
chroot "$root" passwd -d root >/dev/null
# Units that only slow a boot of this guest.
for unit in apt-daily.timer apt-daily-upgrade.timer dpkg-db-backup.timer e2scrub_all.timer \
  fstrim.timer man-db.timer systemd-networkd-wait-online.service \
  systemd-networkd.service systemd-resolved.service getty@tty1.service \
  serial-getty@ttyS0.service e2scrub_reap.service \
  systemd-update-utmp.service systemd-random-seed.service; do
  ln -sf /dev/null "$root/etc/systemd/system/$unit"
done
