#!/usr/bin/env bash
# Builds the Debian package into a temporary directory and lists it with
# dpkg-deb; the package is never installed.
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb written"
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kronwave ./usr/sbin/wavewarden ./usr/share/man/man1/kronwave.1 \
  ./usr/share/man/man5/Kronwave.cfg.5 ./usr/share/man/man8/wavewarden.8 \
  ./usr/lib/systemd/system/wavewarden.service ./etc/kronwave/Kronwave.cfg \
  ./etc/kronwave/wavewarden.env ./usr/share/doc/kronwave/example/Kronwave.cfg \
  ./usr/share/bash-completion/completions/kronwave; do
  grep -q " $f\$" <<<"$contents" || fail "$f not in the package"
done
! grep -q bootgate <<<"$contents" || fail "bootgate in the package"
dpkg-deb -e "$deb" "$out/control"
diff <(sort "$out/control/conffiles") <(printf '%s\n' /etc/kronwave/Kronwave.cfg /etc/kronwave/wavewarden.env) ||
  fail "conffiles"
grep -q '^Package: kronwave$' "$out/control/control" || fail "package name"
# The maker needs its library and the zone files it reads.
if grep -q " ./usr/bin/kronwave-krw\$" <<<"$contents"; then
  grep -Eq '^Depends:.*\btzdata\b.*\blibdate-tz' "$out/control/control" || fail "the maker's dependencies"
fi
# The unit names the package's own paths, not the staging directory's.
dpkg-deb -x "$deb" "$out/tree"
unit=$out/tree/usr/lib/systemd/system/wavewarden.service
grep -qxF 'ExecStart=/usr/sbin/wavewarden -GA' "$unit" &&
  grep -qxF 'Environment=KRONWAVE=/etc/kronwave/' "$unit" || fail "the packaged unit's paths"
echo "package $(basename "$deb"): $(wc -l <<<"$contents") entries, conffiles as expected"
