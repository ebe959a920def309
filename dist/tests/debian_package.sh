#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree (never in the
# tree itself), runs lintian --pedantic on it (an error or a warning fails),
# checks what it holds, runs its autopkgtest on the unpacked programs, and
# then installs it into a staged root with dpkg --root: the configuration
# is made at install, which prints the first setup once, kept byte for byte
# by an upgrade that ships a changed default and by a removal, and purged
# with the log and state directories, keeping the administrator's own files.
# The units' actions of the maintainer scripts are checked in a second
# staged root (package_unit_actions.sh). Nothing is installed on this
# machine.
set -euo pipefail
source_dir=$1
tests=$(dirname "$(readlink -f "$0")")
for tool in dpkg-buildpackage dpkg-deb dpkg lintian dh; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: $tool is not installed (tools/setup installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
if [ "${KW_KEEP_SANDBOX:-}" = 1 ]; then
  echo "keeping $work"
else
  trap 'rm -rf "$work"' EXIT
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

# This machine's own places that a script not honouring the staged root
# would write.
host_state() {
  ls -lR /etc/kronwave /var/lib/kronwave /var/log/kronwave /etc/systemd/system \
    /var/lib/systemd/deb-systemd-helper-enabled /etc/profile.d 2>&1 || true
}
host_state >"$work/host-before"

# The copy: the tracked and untracked files that git does not ignore, or
# the whole tree without build directories where it is no git checkout.
tree=$work/kronwave-1.31
mkdir "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$tree")
else
  (cd "$source_dir" && tar -c --exclude='./build*' --exclude=./demo .) | tar -x -C "$tree"
fi
if ! (cd "$tree" && DEB_BUILD_OPTIONS=parallel=6 dpkg-buildpackage -us -uc -b) \
  >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  fail "dpkg-buildpackage"
fi
changes=("$work"/kronwave_*.changes)
deb=$(ls "$work"/kronwave_*.deb)
[ -f "$(ls "$work"/kronwave-dbgsym_*.deb)" ] || fail "no -dbgsym package"

# Every tag lintian shows fails, down to the pedantic ones; an override in
# debian/kronwave.lintian-overrides gives its reason.
lint=$(lintian --pedantic --display-info "${changes[0]}" 2>&1) || true
if grep -q '^[EWIP]: ' <<<"$lint"; then
  echo "$lint"
  fail "lintian --pedantic reports tags"
fi

# What the package holds.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
unit_dir=$(grep -o '^\./\(usr/\)\?lib/systemd/system/' <<<"$contents" | head -n 1)
for f in ./usr/bin/kronwave ./usr/bin/kronwave-krw ./usr/sbin/wavewarden \
  ./usr/share/man/man1/kronwave.1.gz ./usr/share/man/man5/Kronwave.cfg.5.gz \
  ./usr/share/man/man8/wavewarden.8.gz ./usr/share/man/man1/kronwave-krw.1.gz \
  "${unit_dir}wavewarden.service" "${unit_dir}wavewarden-switch.service" \
  "${unit_dir}wavewarden-switch.timer" ./etc/profile.d/kronwave-festday.sh \
  ./usr/share/kronwave/Kronwave.cfg ./usr/share/kronwave/wavewarden.env \
  ./usr/share/doc/kronwave/copyright ./usr/share/doc/kronwave/Kronwave.doc \
  ./usr/share/bash-completion/completions/kronwave; do
  grep -qxF "$f" <<<"$contents" || fail "$f not in the package"
done
! grep -q '^\./etc/kronwave\|bootgate\|/LICENSE$' <<<"$contents" ||
  fail "the package ships /etc/kronwave, bootgate or a licence file"
dpkg-deb -e "$deb" "$work/control"
# The statically linked sources, and the project's tests run by the build.
[[ $(dpkg-deb -f "$deb" Built-Using) =~ ^gcc-[0-9]+\ \(=\ [^\)]+\),\ glibc\ \(=\ [^\)]+\)$ ]] ||
  fail "Built-Using: $(dpkg-deb -f "$deb" Built-Using)"
grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log" ||
  fail "the package build ran no tests"
[ "$(cat "$work/control/conffiles")" = /etc/profile.d/kronwave-festday.sh ] ||
  fail "conffiles: $(cat "$work/control/conffiles")"

# The autopkgtest, on the unpacked programs.
dpkg-deb -x "$deb" "$work/unpacked"
mkdir "$work/autopkgtest"
AUTOPKGTEST_TMP=$work/autopkgtest KW_INSTALLED_ROOT=$work/unpacked \
  "$tree/debian/tests/installed-programs" >"$work/autopkgtest.log" 2>&1 ||
  fail "the autopkgtest: $(cat "$work/autopkgtest.log")"

# A second version whose default configuration differs.
dpkg-deb -R "$deb" "$work/v2"
sed -i 's/^Version: .*/&+staged2/' "$work/v2/DEBIAN/control"
sed -i $'5s/=.*/= 14\r/' "$work/v2/usr/share/kronwave/Kronwave.cfg"
(cd "$work/v2" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | xargs -0 md5sum \
  >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$work/v2" "$work/v2.deb" >/dev/null

# The staged root: its own dpkg database, scripts run with DPKG_ROOT.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
staged_dpkg() {
  dpkg --root="$root" --log="$work/dpkg.log" --force-script-chrootless --force-not-root \
    --force-depends "$@" >>"$work/dpkg.out" 2>&1 || fail "dpkg $*: $(tail -n 20 "$work/dpkg.out")"
}
config=$root/etc/kronwave
staged_dpkg -i "$deb"
for f in Kronwave.cfg wavewarden.env; do
  cmp -s "$root/usr/share/kronwave/$f" "$config/$f" || fail "install did not make /etc/kronwave/$f"
done
[ -d "$root/var/log/kronwave" ] && [ -d "$root/var/lib/kronwave" ] ||
  fail "install did not make the log and state directories"
[ -z "$(find "$root/etc/systemd" -name 'wavewarden*' 2>/dev/null)" ] || fail "install enabled a unit"
grep -q '^  sudo kronwave-status$' "$work/dpkg.out" || fail "install did not print the first setup"
: >"$work/dpkg.out"

# The programs' state and the user's changes, a unit enabled by hand.
printf 'changed by the programs\r\n' >"$config/Kronwave.cfg"
echo '#KRONWAVE_ZONE=changed by the user' >>"$config/wavewarden.env"
cp "$config/Kronwave.cfg" "$work/cfg-kept"
cp "$config/wavewarden.env" "$work/env-kept"
mkdir -p "$root/etc/systemd/system/sysinit.target.wants"
ln -s "/${unit_dir#./}wavewarden.service" "$root/etc/systemd/system/sysinit.target.wants/"
staged_dpkg -i "$work/v2.deb"
cmp -s "$work/cfg-kept" "$config/Kronwave.cfg" && cmp -s "$work/env-kept" "$config/wavewarden.env" ||
  fail "the upgrade changed the configuration"
grep -q $'^Days Controls      = 14\r$' "$root/usr/share/kronwave/Kronwave.cfg" ||
  fail "the upgrade did not bring its new default"
[ -L "$root/etc/systemd/system/sysinit.target.wants/wavewarden.service" ] ||
  fail "the upgrade disabled the unit"
! grep -q 'Kronwave is installed' "$work/dpkg.out" || fail "the upgrade printed the first setup"

# Removal keeps the configuration and disables the unit. What the programs
# write: the log, the lock, files a killed run left; the administrator's:
# a fest-day file, a date changer.
touch "$root/var/log/kronwave/Kronwave.log" "$root/var/log/kronwave/.kw-new-0123456789abcdef" \
  "$config/Kronwave.lck" "$config/Kronwave.chg" "$config/.kw-replace-Ab12Cd"
printf 'Xmas25-12-2026 1      Merry Christmas\r\n' >"$config/fest.txt"
printf '#!/bin/sh\n' >"$root/var/lib/kronwave/setdate.sh"
staged_dpkg -r kronwave
cmp -s "$work/cfg-kept" "$config/Kronwave.cfg" || fail "the removal changed the configuration"
[ ! -e "$root/${unit_dir#./}wavewarden.service" ] || fail "the removal left the unit"
[ ! -L "$root/etc/systemd/system/sysinit.target.wants/wavewarden.service" ] ||
  fail "the removal left the unit enabled"

# Purge: what the installation and the programs made; the administrator's
# own files stay, and with them their directories.
staged_dpkg -P kronwave
for f in Kronwave.cfg wavewarden.env Kronwave.lck Kronwave.chg .kw-replace-Ab12Cd; do
  [ ! -e "$config/$f" ] || fail "the purge left /etc/kronwave/$f"
done
[ -f "$config/fest.txt" ] && [ -f "$root/var/lib/kronwave/setdate.sh" ] ||
  fail "the purge removed the administrator's own files"
[ "$(ls -A "$root/var/lib/kronwave")" = setdate.sh ] || fail "the purge left $(ls -A "$root/var/lib/kronwave")"
[ ! -e "$root/var/log/kronwave" ] || fail "the purge left the log directory"

# The units' actions, in a root where dpkg runs the scripts chrooted.
if unshare --mount true 2>/dev/null; then
  unshare --mount --propagation private "$tests/package_unit_actions.sh" "$deb" "$work/v2.deb" \
    "$work/chroot" || fail "the maintainer scripts' actions on the units"
else
  echo "not checked: the units' actions (no mount namespace here)"
fi

host_state >"$work/host-after"
diff "$work/host-before" "$work/host-after" || fail "this machine's own files changed"
echo "package $(basename "$deb"): lintian --pedantic shows no tag; install, upgrade, remove" \
  "and purge in a staged root as expected"
