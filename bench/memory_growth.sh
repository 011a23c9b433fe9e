#!/bin/sh
# memory_growth.sh BUILD [PICTURES]: resident memory of one automatic run
# that draws and saves PICTURES pictures (default 2000) of the sample run: a
# mix of 500 hPa heights, 850 hPa temperature filled with CFCTEMPC, the
# mean-sea-level pressure and the filled temperature under the heights, each
# saved with SAVS under a name of its own.  The resident set size
# (/proc/PID/status VmRSS) is sampled while the run goes on and matched to the
# number of pictures saved so far; the script prints it at picture 50 and at
# the last picture and the growth between them.  BUILD is a build folder with
# zorvantix and tools/qdxwrite (a Release build for figures worth recording).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
N=${2:-2000}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
"$ROOT/scripts/prepare-folder.sh" "$BUILD" "$TMP/run" >/dev/null
cd "$TMP/run"
rm -f PRTFIL/*
{
  echo EMAC
  echo "AREA 40 100 45"
  i=1
  while [ $i -le "$N" ]; do
    case $((i % 4)) in
      1) echo "HGHT 500" ;;
      2) echo "TEMP 850 CTFC CFCTEMPC" ;;
      3) echo "PMSL MSL" ;;
      0) echo "CTLN HGHT 500&LTM4 LFD5 TEMP 850 CTFC CFCTEMPC" ;;
    esac
    printf 'SAVS M%05d\n' $i
    i=$((i + 1))
  done
} > MACROS/MEMGROW.CMD
ZV_KIT_HEADLESS=1 ./zorvantix $(head -1 "$ROOT/scripts/main-job.args" | awk '{print $1}') MEMGROW. \
  > "$TMP/out.txt" 2>&1 &
PID=$!
: > "$TMP/samples"
while kill -0 $PID 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/$PID/status 2>/dev/null || true)
  n=$(ls PRTFIL | wc -l)
  [ -n "$rss" ] && echo "$n $rss" >> "$TMP/samples"
  sleep 0.2
done
wait $PID || { echo "memory_growth: the run failed:" >&2; cat "$TMP/out.txt" >&2; exit 1; }
n=$(ls PRTFIL | wc -l)
[ "$n" -eq "$N" ] || { echo "memory_growth: $n of $N pictures saved" >&2; exit 1; }
# The figure for the last picture is the first sample taken once it was
# saved (later samples may fall in the shutdown, which frees memory).
awk -v n="$N" '
  $1 >= 50 && first == "" { first = $2; at = $1 }
  $1 >= n && last == "" { last = $2; lastn = $1 }
  { if ($2 > peak) peak = $2; if ($1 >= 50) { late = $2; laten = $1 } }
  END {
    # A run may end between two samples after its last picture: then the
    # last sample taken is the figure, with the picture it was taken at.
    if (last == "" && laten > at) { last = late; lastn = laten }
    if (first == "" || last == "") { print "memory_growth: no sample after picture 50 or at the last picture"; exit 1 }
    printf "resident memory: %.1f MB at picture %d, %.1f MB at picture %d (peak %.1f MB): growth %.1f %%\n",
           first / 1024, at, last / 1024, lastn, peak / 1024, 100 * (last - first) / first
  }' "$TMP/samples"
