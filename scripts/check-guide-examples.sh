#!/bin/bash
# check-guide-examples.sh BUILD [JOBS]: runs every example of the user guide
# in automatic mode and names those that do not end with exit status 0.
#
# The examples are the guide's lines that begin "$ " (run as written, in the
# program folder) and the example column of the reference (run as
# ./zorvantix 26121200.SYN 'EXAMPLE').  Each of JOBS program folders (default
# 4), prepared from BUILD, runs one example at a time; the "$ " lines run in
# the first folder in their order (a line may use what an earlier one made).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
JOBS=${2:-4}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$ROOT/scripts/prepare-folder.sh" "$BUILD" "$WORK/base" >/dev/null || exit 1
walk="$WORK/walk"
list="$WORK/examples"
: > "$walk"
: > "$list"
for f in "$ROOT"/docs/guide/*.txt; do
  sed -n 's/^\$ //p' "$f" >> "$walk"
  awk -F' [|] ' '/^[|] / { ex = $4; sub(/[ \t]+$/, "", ex); if (ex != "-") print "./zorvantix 26121200.SYN '"'"'" ex "'"'"'" }' "$f" >> "$list"
done
total=$(( $(wc -l < "$walk") + $(wc -l < "$list") ))
echo "check-guide-examples: $total examples, $JOBS folders"
for j in $(seq 1 "$JOBS"); do
  cp -a "$WORK/base" "$WORK/f$j"
  if [ "$j" -eq 1 ]; then cp "$walk" "$WORK/list$j"; else : > "$WORK/list$j"; fi
  awk -v j="$j" -v n="$JOBS" '(NR - 1) % n == j - 1' "$list" >> "$WORK/list$j"
  (
    cd "$WORK/f$j" || exit 1
    while IFS= read -r line; do
      ZV_KIT_HEADLESS=1 timeout 300 sh -c "$line" >/dev/null 2>"$WORK/err$j" </dev/null
      rc=$?
      if [ "$rc" -ne 0 ]; then
        echo "FAILED ($rc): $line: $(head -c 200 "$WORK/err$j")"
      fi
    done < "$WORK/list$j"
  ) > "$WORK/out$j" &
done
wait
cat "$WORK"/out* > "$WORK/failed"
failed=$(grep -c '^FAILED' "$WORK/failed")
cat "$WORK/failed"
echo "check-guide-examples: $failed of $total failed"
[ "$failed" -eq 0 ]
