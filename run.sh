#!/bin/sh
# ./run.sh [DIR]: install what is missing, build (Release, build/release), prepare a program
# folder in DIR (default build/run) and run the main job there.
set -e
ROOT=$(cd "$(dirname "$0")" && pwd)
DIR=${1:-$ROOT/build/run}
"$ROOT/scripts/setup.sh"
# The optimised build the tests check too (scripts/build-release.sh).
"$ROOT/scripts/build-release.sh" "$ROOT"
"$ROOT/scripts/prepare-folder.sh" "$ROOT/build/release" "$DIR"
DIR=$(cd "$DIR" && pwd)
cd "$DIR"
echo "running the main job in $DIR"
status=0
# The main job is a batch run: no window, whatever the desktop has.
start=$(date +%s)
# The pictures this run makes are those newer than the mark (a folder used
# before keeps the pictures of earlier runs).
MARK=$(mktemp "$DIR/.run-start.XXXXXX")
trap 'rm -f "$MARK"' EXIT
ZV_KIT_HEADLESS=1 ./zorvantix $(cat "$ROOT/scripts/main-job.args") || status=$?
echo "main job took $(( $(date +%s) - start )) s"
echo "main job ended with status $status"
echo "run log: $DIR/ZORVANTIX.LOG"
made=$(find "$DIR/PRTFIL" -maxdepth 1 -type f -newer "$MARK" ! -name .keep 2>/dev/null | sort)
if [ -n "$made" ]; then
  echo "pictures made by this run, in $DIR/PRTFIL/:"
  printf '%s\n' "$made" | sed 's|^|  |'
else
  echo "no picture made by this run (earlier ones stay in $DIR/PRTFIL/)"
fi
exit $status
