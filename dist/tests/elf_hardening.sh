#!/usr/bin/env bash
# Installs into a temporary DESTDIR and reads the installed programs' ELF
# headers: each must be position-independent (ET_DYN), have full RELRO
# (GNU_RELRO and immediate binding), a stack that is not executable, and
# code of its own built with the stack protector and _FORTIFY_SOURCE (its
# functions call __stack_chk_fail and a checked *_chk function; a static
# program holds the C library's own calls to them anyway, so only the
# project's functions, those of namespace kw, count).
set -euo pipefail
build=$1 cmake=$2
for tool in readelf objdump; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null
programs=("$root/usr/bin/kronwave" "$root/usr/sbin/wavewarden")
for program in "$root/usr/bin/kronwave-krw" "$root/usr/libexec/kronwave/kronwave-krw-tzdb" \
  "$root/usr/bin/kronwave-status"; do
  [ ! -e "$program" ] || programs+=("$program")
done

status=0
lacks() { # program, what it lacks
  echo "FAIL: ${1#"$root"} $2" >&2
  status=1
}
for program in "${programs[@]}"; do
  readelf -hW "$program" | grep -q '^ *Type: *DYN ' || lacks "$program" "is not position-independent"
  segments=$(readelf -lW "$program")
  grep -q '^ *GNU_RELRO ' <<<"$segments" || lacks "$program" "has no RELRO segment"
  readelf -dW "$program" | grep -Eq '\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) .*\bNOW\b|\(BIND_NOW\)' ||
    lacks "$program" "does not bind immediately (no full RELRO)"
  # Without a GNU_STACK segment the stack is executable.
  [ "$(awk '$1 == "GNU_STACK" { print $7 }' <<<"$segments")" = RW ] ||
    lacks "$program" "has an executable stack"
  # The checked functions that the project's own functions call.
  own_calls=$(objdump -d --no-show-raw-insn -C "$program" |
    awk '/^[0-9a-f]+ <.*>:$/ { own = index($0, "kw::") > 0 }
         own && /call.*<[_a-z0-9]*chk[_a-z]*(@plt)?>/ { print $NF }' | sort -u)
  grep -q '<__stack_chk_fail' <<<"$own_calls" || lacks "$program" "has no stack protector"
  grep -Eq '<_+[a-z0-9]+_chk(@plt)?>' <<<"$own_calls" || lacks "$program" "is not built with _FORTIFY_SOURCE"
done
[ $status -eq 0 ] && echo "${#programs[@]} programs: PIE, full RELRO, stack not executable, stack protector, _FORTIFY_SOURCE"
exit $status
