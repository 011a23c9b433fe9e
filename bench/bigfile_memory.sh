#!/bin/sh
# bigfile_memory.sh BUILD [NX NY STEP]: peak memory and wall time of one
# 500 hPa height map from a latitude-longitude file (default the global
# 0.25-degree grid, 1440 x 721) in automatic mode with the headless backend,
# measured with /usr/bin/time -v.  BUILD is a build folder with zorvantix and
# tools/qdxwrite (a Release build for figures worth recording).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
NX=${2:-1440}
NY=${3:-721}
STEP=${4:-0.25}
[ -x /usr/bin/time ] || { echo "bigfile_memory: /usr/bin/time is not installed" >&2; exit 2; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
"$ROOT/scripts/prepare-folder.sh" "$BUILD" "$TMP/run" >/dev/null
cd "$TMP/run"
NAME=$(./qdxwrite latlon MODEL "$NX" "$NY" "$STEP")
printf 'EMAC\nHGHT 500\nSAVS BIGFILE\n' > MACROS/BIGFILE.CMD
ZV_KIT_HEADLESS=1 /usr/bin/time -v ./zorvantix "$NAME" BIGFILE. 2> "$TMP/time.txt" >/dev/null
[ -f PRTFIL/BIGFILE.PNG ] || { echo "bigfile_memory: no picture saved" >&2; exit 1; }
rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$TMP/time.txt")
wall=$(awk -F'): ' '/Elapsed \(wall clock\)/ {print $2}' "$TMP/time.txt")
echo "$NX x $NY map: peak resident memory $((rss / 1024)) MB, wall time $wall"
