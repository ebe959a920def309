# Bash completion for kronwave, wavewarden, kronwave-krw and kronwave-status.
# Installed once under each program's name, so bash-completion loads it for
# any of them.

# Words with a blank or a "?" are offered quoted, as the shell needs them.
_kronwave_offer_words() {
  local cur=$1 word
  shift
  cur=${cur#[\"\']}
  COMPREPLY=()
  for word in "$@"; do
    [[ $word == "$cur"* ]] || continue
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
  _kronwave_offer_words "$cur" HELP -S -I -W '?' '-?' /M+ /M- /M SEE /HM '/T ?' \
    /T0 /T1 /T2 /T3 /T /DM+ /DM- /DM /DD /D+ /D- /D /RA '/R ?' /R0 /R1 /R2 /R3 /R \
    /Y+ /Y- /Y /H+ /H- /H /ZH+ /ZH- /Z0 /Z+ /Z-
}

_wavewarden() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $COMP_CWORD -eq 2 && ${COMP_WORDS[1]^^} == -KRW ]]; then
    COMPREPLY=($(compgen -f -X '!*.[kK][rR][wW]' -- "$cur") $(compgen -d -- "$cur"))
    return 0
  fi
  [[ $COMP_CWORD -eq 1 ]] || return 0
  _kronwave_offer_words "$cur" HELP -AC -A -GA '?' '-?' ON OFF -KRW -VIRUS -FESTDAY
}

_kronwave_krw() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    -o | --output | --check)
      COMPREPLY=($(compgen -f -- "$cur"))
      return 0
      ;;
    --directory)
      COMPREPLY=($(compgen -d -- "$cur"))
      return 0
      ;;
    --through)
      return 0
      ;;
  esac
  if [[ $cur == -* ]]; then
    _kronwave_offer_words "$cur" -o --output --through --directory --check -h --help \
      -V --version
    return 0
  fi
  # A zone of the tz database: its files below the zone directory.
  local zones=${TZDIR:-/usr/share/zoneinfo}
  [[ -d $zones ]] || return 0
  COMPREPLY=($(cd "$zones" && compgen -f -- "$cur" | while read -r name; do
    if [[ -d $name ]]; then echo "$name/"; elif [[ $name != *.* ]]; then echo "$name"; fi
  done))
  compopt -o nospace 2>/dev/null
}

_kronwave_status() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  [[ $cur == -* ]] && _kronwave_offer_words "$cur" -h --help -V --version
  return 0
}

complete -F _kronwave kronwave
complete -F _wavewarden wavewarden
complete -F _kronwave_krw kronwave-krw
complete -F _kronwave_status kronwave-status
