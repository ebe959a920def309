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
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
}
check() { # expected offers (one line, in order), program, words...
  local expected=$1
  shift
  got=$(offers "$@" | tr '\n' ' ')
  [ "$got" = "${expected:+$expected }" ] || fail "$* offers '$got', expected '$expected'"
}
check_names() { # expected names (one line, in any order), program, words...
  local expected=$1
  shift
  got=$(offers "$@" | sort | tr '\n' ' ')
  want=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$* offers '$got', expected '$want'"
}
# The command words, in lower case unless a capital is typed.
check '/dm+ /dm- /dm /dd /d+ /d- /d' kronwave /d
check '/DM+ /DM- /DM /DD /D+ /D- /D' kronwave /D
check '"/t ?" /t0 /t1 /t2 /t3 /t' kronwave /t
check '"?"' kronwave '?'
check '-s -i -w "-?" --help --version' kronwave -
check '' kronwave /h 12
check '-ac -a' wavewarden -a
check 'on off' wavewarden o
check 'ON OFF' wavewarden O
check '--switch --settle' wavewarden --s
check '--settle' wavewarden --se

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
cd "$sandbox" && touch NEW26.KRW other.txt
check 'NEW26.KRW' wavewarden -KRW N

# The maker's options keep their case; a value after "=", whether or not
# "=" breaks words.
check_names '--through=' kronwave-krw --th
check_names '--output=' kronwave-krw --ou
check_names '-V' kronwave-krw -V
check_names '' kronwave-krw -v
check_names '--version' kronwave-krw --v
check_names '--json --help --version' kronwave-status --
check_names '-V' kronwave-status -V
check_names 'other.txt' kronwave-krw -o o
check_names '--output=other.txt' kronwave-krw --output=o
check_names 'other.txt' kronwave-krw --output = o
check_names 'NEW26.KRW other.txt' kronwave-krw --check =
check_names '' kronwave-krw --through 20

# Zones: the area directories and top names of the tz database, without the
# other formats' trees, Factory and the files that are no zone; no zone is
# offered for the year.
export TZDIR=$sandbox/zoneinfo
mkdir -p "$TZDIR"/{Europe,posix/Europe,right/Europe}
touch "$TZDIR"/{Europe/Amsterdam,Europe/Berlin,posix/Europe/Amsterdam,right/Europe/Amsterdam} \
  "$TZDIR"/{UTC,Factory,posixrules,localtime,zone.tab,tzdata.zi,leapseconds}
check_names 'Europe/ UTC' kronwave-krw ''
check_names 'Europe/Amsterdam Europe/Berlin' kronwave-krw Europe/
check_names '' kronwave-krw posix/
check_names '' kronwave-krw Europe/Amsterdam ''
check_names '' kronwave-krw -o x.krw Europe/Amsterdam 20
check_names 'Europe/ UTC' kronwave-krw -o x.krw ''
check_names 'Europe/ UTC' kronwave-krw --output = x.krw ''
check_names 'Europe/ UTC' kronwave-krw --output=x.krw ''
echo "completion: ok"
