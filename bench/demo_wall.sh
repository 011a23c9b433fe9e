#!/bin/sh
# demo_wall.sh BUILD [RUNS]: wall time of the demonstration macro (DEMO.CMD
# on the sample run, automatic mode, headless backend), median of RUNS runs
# (default 7).  Each run gets a fresh program folder, prepared outside the
# timing.  BUILD is a build folder with zorvantix and tools/qdxwrite.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
RUNS=${2:-7}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
i=0
: > "$TMP/times"
while [ $i -lt "$RUNS" ]; do
  DIR="$TMP/run$i"
  "$ROOT/scripts/prepare-folder.sh" "$BUILD" "$DIR" >/dev/null
  ( cd "$DIR" && s=$(date +%s.%N) && ZV_HEADLESS=1 ./zorvantix $(cat "$ROOT/scripts/main-job.args") >/dev/null 2>&1;
    e=$(date +%s.%N); echo "$s $e" | awk '{printf "%.3f\n", $2 - $1}' ) >> "$TMP/times"
  n=$(ls "$DIR/PRTFIL" | grep -c -i -e '\.png$' -e '\.bmp$' || true)
  [ "$n" -gt 0 ] || echo "demo_wall: run $i produced no pictures" >&2
  i=$((i + 1))
done
sort -n "$TMP/times" | awk '{t[NR]=$1} END {m=(NR%2)?t[(NR+1)/2]:(t[NR/2]+t[NR/2+1])/2;
  printf "demo macro wall time: median %.3f s over %d runs (min %.3f, max %.3f)\n", m, NR, t[1], t[NR]}'
