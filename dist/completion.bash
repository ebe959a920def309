# Bash completion for kronwave, wavewarden, kronwave-krw and kronwave-status.
# Installed once under each program's name, so bash-completion loads it for
# any of them.

# The words that begin with what is typed, whatever its case; offered in
# lower case (the programs upper-case the command line), or in upper case
# where the typed part has a capital. Words with a blank or a "?" are offered
# quoted, as the shell needs them.
_kronwave_offer_words() {
  local cur=$1 word
  shift
  cur=${cur#[\"\']}
  COMPREPLY=()
  for word in "$@"; do
    [[ ${word,,} == "${cur,,}"* ]] || continue
    if [[ $cur == *[A-Z]* ]]; then word=${word^^}; else word=${word,,}; fi
    if [[ $word == *[\ ?]* ]]; then
      COMPREPLY+=("\"$word\"")
    else
      COMPREPLY+=("$word")
    fi
  done
}

_kronwave() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  [[ $COMP_CWORD -eq 1 ]] || return 0
  # The command words in the order the tool tries them.
  _kronwave_offer_words "$cur" help -s -i -w '?' '-?' /m+ /m- /m see /hm '/t ?' \
    /t0 /t1 /t2 /t3 /t /dm+ /dm- /dm /dd /d+ /d- /d /ra '/r ?' /r0 /r1 /r2 /r3 /r \
    /y+ /y- /y /h+ /h- /h /zh+ /zh- /z0 /z+ /z- --help --version
}

_wavewarden() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $COMP_CWORD -eq 2 && ${COMP_WORDS[1]^^} == -KRW ]]; then
    COMPREPLY=($(compgen -f -X '!*.[kK][rR][wW]' -- "$cur") $(compgen -d -- "$cur"))
    return 0
  fi
  [[ $COMP_CWORD -eq 1 ]] || return 0
  _kronwave_offer_words "$cur" help -ac -a -ga '?' '-?' on off -krw -virus -festday --switch --settle \
    --help --version
}

# The zones of the tz database below DIR that start with PREFIX: the files
# of its area directories and the names at its top, without the trees of
# other formats (posix/, right/), the stand-in zone Factory and the files
# that are no zone (posixrules, localtime, tables such as zone.tab).
_kronwave_krw_zones() {
  local dir=$1 prefix=$2 name
  (cd "$dir" && compgen -f -- "$prefix") | while read -r name; do
    [[ $name == [A-Z]* && $name != *.* && $name != Factory ]] || continue
    if [[ -d $dir/$name ]]; then echo "$name/"; else echo "$name"; fi
  done
}

_kronwave_krw() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local option=$prev given=
  # "--output=FILE": one word (its option given back with each offer), or
  # three where "=" breaks words.
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    given=$option=
    cur=${cur#*=}
  elif [[ $cur == = ]]; then
    option=$prev
    cur=
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  case $option in
    -o | --output | --check)
      COMPREPLY=($(compgen -P "$given" -f -- "$cur"))
      return 0
      ;;
    --directory)
      COMPREPLY=($(compgen -P "$given" -d -- "$cur"))
      return 0
      ;;
    --through)
      return 0
      ;;
  esac
  if [[ $cur == -* ]]; then
    # Options keep their case; a long option with a value is offered with
    # its "=", and the value follows without a blank.
    COMPREPLY=($(compgen -W "-o --output= --through= --directory= --check= -h --help -V \
      --version" -- "$cur"))
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  # The first operand is the zone, the second the year: no zone for it.
  local i word operands=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -o | --output | --through | --directory | --check) ((i++)) ;;
      = | -*) ;;
      *) [[ ${COMP_WORDS[i - 1]} == = ]] || ((operands++)) ;;
    esac
  done
  [[ $operands -eq 0 ]] || return 0
  local zones=${TZDIR:-/usr/share/zoneinfo}
  [[ -d $zones ]] || return 0
  COMPREPLY=($(_kronwave_krw_zones "$zones" "$cur"))
  compopt -o nospace 2>/dev/null
}

# The status view takes its options only, which keep their case.
_kronwave_status() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--json -h --help -V --version" -- "$cur"))
  return 0
}

complete -F _kronwave kronwave
complete -F _wavewarden wavewarden
complete -F _kronwave_krw kronwave-krw
complete -F _kronwave_status kronwave-status
