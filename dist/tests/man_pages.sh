#!/usr/bin/env bash
# Renders every man page with groff's man macros as man shows it on a
# terminal of 80 columns (a line length of 78n): any warning fails, and so
# does a rendered line wider than 80 columns or a reference to one of these
# pages under another section than its own.
set -euo pipefail
export LC_ALL=C.UTF-8
dir=$1
pages=("$dir"/*.[1-8])
[ -e "${pages[0]}" ] || { echo "no man pages in $dir" >&2; exit 1; }
declare -A section
for page in "${pages[@]}"; do
  name=$(basename "$page")
  section[${name%.*}]=${name##*.}
done
scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
status=0
complain() { # page, what, details
  echo "$1: $2" >&2
  [ -z "${3:-}" ] || echo "$3" >&2
  status=1
}
for page in "${pages[@]}"; do
  warnings=$(groff -man -ww -z "$page" 2>&1) || status=1
  [ -z "$warnings" ] || complain "$page" "groff warnings" "$warnings"
  # -P-cbou: plain characters, no overstriking, as a pager shows them.
  rendered=$(groff -t -man -Tutf8 -ww -rLL=78n -P-cbou "$page" 2>"$scratch") || status=1
  warnings=$(cat "$scratch")
  [ -z "$warnings" ] || complain "$page" "warnings when rendered for 80 columns" "$warnings"
  while IFS= read -r line; do
    [ ${#line} -le 80 ] || complain "$page" "a line of ${#line} columns" "$line"
  done <<<"$rendered"
  # References such as ".BR wavewarden (8)", with the roff escapes removed.
  while read -r name number; do
    expected=${section[$name]:-}
    [ -z "$expected" ] || [ "$number" = "$expected" ] ||
      complain "$page" "cites $name($number), which is in section $expected"
  done < <(sed -n 's/\\-/-/g; s/^\.BR \([A-Za-z.-]*\) (\([0-9]\)).*/\1 \2/p' "$page")
done
[ $status -eq 0 ] && echo "${#pages[@]} man pages render without warnings within 80 columns"
exit $status
