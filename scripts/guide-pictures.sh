#!/bin/sh
# guide-pictures.sh BUILD: makes the pictures of the user guide's walk-through
# (docs/guide/pictures/*.png) again with the program built in BUILD: a fill
# with its key, a skew-T and a cross section of the sample run, and the
# CAPE under the surface winds of the convective run.  Look at
# them before committing: the guide shows them as what a reader should see.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: scripts/guide-pictures.sh BUILD" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$ROOT/scripts/prepare-folder.sh" "$BUILD" "$DIR" >/dev/null
cd "$DIR"
printf 'EMAC\nTEMP 850 CTFC CFCTEMPC\nSAVS FILL\nSKEW LAT40.00N LON100.00W\nSAVS SKEWT\nXSCT 30 100 50 100\nTEMP\nSAVS SECTION\n' > MACROS/GUIDEPIC.CMD
ZV_KIT_HEADLESS=1 ./zorvantix 26121200.SYN 'GUIDEPIC.'
# The convective briefing's CAPE under the 10 m winds, on the convective run.
printf 'EMAC\nAREA 39.5 90 23\nTHN4 WIND 10M BARB CLR1&CPOS SBSI CTFC CFCCAPE\nSAVS CONVECTIVE\n' > MACROS/GUIDECNV.CMD
ZV_KIT_HEADLESS=1 ./zorvantix 26121200.CNV 'GUIDECNV.'
mkdir -p "$ROOT/docs/guide/pictures"
for p in FILL SKEWT SECTION CONVECTIVE; do
  cp "PRTFIL/$p.PNG" "$ROOT/docs/guide/pictures/$(echo "$p" | tr 'A-Z' 'a-z').png"
done
echo "guide-pictures: $ROOT/docs/guide/pictures/fill.png skewt.png section.png convective.png"
