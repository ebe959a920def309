#!/usr/bin/env bash
# Renders every man page with groff's man macros; any warning fails.
set -euo pipefail
dir=$1
pages=("$dir"/*.[1-8])
[ -e "${pages[0]}" ] || { echo "no man pages in $dir" >&2; exit 1; }
status=0
for page in "${pages[@]}"; do
  warnings=$(groff -man -ww -z "$page" 2>&1) || status=1
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
  # Rendered for a terminal with its tables, as man shows it (paged: groff
  # 1.22 misreports table blocks on one endless page): a table too wide for
  # 80 columns warns only here.
  warnings=$(groff -t -man -Tutf8 -ww -rcR=0 "$page" 2>&1 >/dev/null) || status=1
  if [ -n "$warnings" ]; then
    echo "$page (rendered):" >&2
    echo "$warnings" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "${#pages[@]} man pages render without warnings"
exit $status
