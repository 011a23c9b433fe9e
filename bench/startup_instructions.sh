#!/bin/sh
# startup_instructions.sh BUILD: instructions (callgrind) of one batch
# picture from start to exit, repeatable on a loaded machine where wall
# times are not: the 500 hPa height map of bench/vs_grads.sh on its two
# latitude-longitude grids (91 x 51 at 1 degree, 361 x 201 at 0.25 degree),
# the same on the Lambert sample run (qdxwrite sample), and an empty macro
# on the 1-degree grid (opening the file and drawing the map only).
#
# BUILD is a build folder with zorvantix, tools/fieldpair and
# tools/qdxwrite (a Release build).  Needs valgrind.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: bench/startup_instructions.sh BUILD" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
if ! command -v valgrind >/dev/null 2>&1; then
  echo "startup_instructions: valgrind is not installed; skipped"
  exit 0
fi
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# A program folder as bench/vs_grads.sh prepares it: an 800 x 600 picture.
prepare() {
  mkdir -p "$1"
  cp -R "$ROOT/program/." "$1/"
  sed -i '100s/.*/0/;101s/.*/   800/;102s/.*/   652/' "$1/USER/ZORVCFG.DAT"
  printf 'HGHT 500\nSAVS Z500\n' > "$1/MACROS/Z500.CMD"
  : > "$1/MACROS/EMPTY.CMD"
}
# Instructions of one run (the program's output thrown away).
count() {
  dir=$1
  shift
  (cd "$dir" && ZV_KIT_HEADLESS=1 valgrind --tool=callgrind --callgrind-out-file="$TMP/cg.out" \
    "$BUILD/zorvantix" "$@" 2>&1 >/dev/null) | sed -n 's/.*Collected : *//p'
}

prepare "$TMP/g91"
"$BUILD/tools/fieldpair" 91 51 1 "$TMP/g91" >/dev/null
prepare "$TMP/g361"
"$BUILD/tools/fieldpair" 361 201 0.25 "$TMP/g361" >/dev/null
prepare "$TMP/lam"
"$BUILD/tools/qdxwrite" sample "$TMP/lam" >/dev/null
# Each picture twice: the first run in the new folder (no map outline cache
# yet: the outlines are read, projected and kept in MAPOUTLN.CCH) and a run
# after it (the outlines from the cache), as a user's runs after the first.
both() {
  first=$(count "$@")
  later=$(count "$@")
  echo "$first instructions (first run in the folder), $later (a later run)"
}
echo "91 x 51 (1 degree), HGHT 500 picture: $(both "$TMP/g91" 26121200.LL3 Z500.)"
echo "361 x 201 (0.25 degree), HGHT 500 picture: $(both "$TMP/g361" 26121200.LL3 Z500.)"
echo "Lambert sample, HGHT 500 picture: $(both "$TMP/lam" 26121200.SYN Z500.)"
echo "91 x 51 (1 degree), empty macro: $(both "$TMP/g91" 26121200.LL3 EMPTY.)"
