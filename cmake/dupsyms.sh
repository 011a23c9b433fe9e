#!/usr/bin/env bash
# Fails when one external name is defined (strong: text, data, read-only
# data, zero-initialised data) in more than one of the given static
# libraries.  The linker takes the first archive that resolves a name and
# never looks at the second copy, so such a pair links silently and the
# wrong copy may win.
#   dupsyms.sh NM LIB...
set -u
nm_tool=$1
shift
if [ $# -lt 2 ]; then
  echo "dupsyms: need at least two libraries" >&2
  exit 2
fi
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for lib in "$@"; do
  if [ ! -f "$lib" ]; then
    echo "dupsyms: missing library $lib" >&2
    exit 2
  fi
  "$nm_tool" -g --defined-only "$lib" 2>/dev/null |
    awk -v lib="$(basename "$lib")" 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3, lib }' |
    sort -u >> "$list"
done
dups=$(sort "$list" | awk '{ n[$1]++; libs[$1] = libs[$1] " " $2 }
  END { for (s in n) if (n[s] > 1) print s ":" libs[s] }' | sort)
if [ -n "$dups" ]; then
  echo "Names defined in more than one library:"
  while IFS= read -r line; do
    sym=${line%%:*}
    where=${line#*:}
    if command -v c++filt >/dev/null 2>&1; then sym=$(printf '%s\n' "$sym" | c++filt); fi
    echo "  $sym  in$where"
  done <<< "$dups"
  exit 1
fi
echo "dupsyms: $# libraries, no name defined twice"
