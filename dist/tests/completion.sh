#!/usr/bin/env bash
# Runs the completion functions as bash would and checks what they offer.
set -uo pipefail
dist=$1
# shellcheck source=/dev/null
source "$dist/completion.bash"
fail() { echo "FAIL: $*" >&2; exit 1; }
offers() { # program, words on the line...; prints the offers, one per line
  local program=$1
  shift
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  complete -p "$program" >/dev/null || fail "no completion for $program"
  local function
  function=$(complete -p "$program" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  "$function" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}"
}
check() { # expected offers (one line), program, words...
  local expected=$1
  shift
  got=$(offers "$@" | tr '\n' ' ')
  [ "$got" = "$expected " ] || fail "$* offers '$got', expected '$expected '"
}
check '/DM+ /DM- /DM /DD /D+ /D- /D' kronwave /D
check '"/T ?" /T0 /T1 /T2 /T3 /T' kronwave /T
check '"?"' kronwave '?'
check '-S -I -W "-?"' kronwave -
check '' kronwave /H 12
check '-AC -A' wavewarden -A
check 'ON OFF' wavewarden O
check '--through' kronwave-krw --th
check '--help --version' kronwave-status --
cd "$(mktemp -d)" && touch NEW26.KRW other.txt
check 'NEW26.KRW' wavewarden -KRW N
rm -f NEW26.KRW other.txt
echo "completion: ok"
