#!/bin/sh
# prepare-folder.sh BUILD DIR: the default program folder in DIR with a link to
# the program built in BUILD.
#
# A folder that already exists keeps every file it has: settings, aliases,
# macros and colour files may have been edited by the user.  Only the shipped
# files that are missing are copied (with their dates, so that a later update
# of a shipped file can be told from the copy).  A shipped file that differs
# from the folder's copy and is newer than it is named, and left alone.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 2 ] || [ -z "$1" ] || [ -z "$2" ]; then
  echo "usage: prepare-folder.sh BUILD DIR" >&2
  exit 2
fi
# Both made absolute here, from the folder the script was started in: the
# links the folder gets must lead to the build from anywhere.
if [ ! -d "$1" ]; then
  echo "prepare-folder: the build folder $1 does not exist; nothing done" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
# A build without a program, or a program file in the folder that is not a
# link (a build's own program, a copied one: the arguments given the wrong
# way round), leaves the folder untouched.
"$ROOT/scripts/link-program.sh" --check "$BUILD" "$2" || {
  echo "prepare-folder: nothing done (usage: prepare-folder.sh BUILD DIR)" >&2
  exit 2
}
DIR=$2
mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
copied=0
kept=0
newer=""
cd "$ROOT/program"
# Names with blanks are read whole (one name a line).
list=$(mktemp)
find . -type f ! -name .keep | sed 's|^\./||' | sort > "$list"
while IFS= read -r f; do
  dest="$DIR/$f"
  if [ ! -e "$dest" ]; then
    mkdir -p "$(dirname "$dest")"
    cp -p "$f" "$dest"
    copied=$((copied + 1))
  else
    kept=$((kept + 1))
    if [ "$f" -nt "$dest" ] && ! cmp -s "$f" "$dest"; then
      newer="$newer
  $f"
    fi
  fi
done < "$list"
rm -f "$list"
# Empty folders of the layout (PRTFIL, ANIMATE, ...).
find . -type d | while IFS= read -r d; do mkdir -p "$DIR/$d"; done
cd "$ROOT"
if [ "$kept" -gt 0 ]; then
  echo "program folder $DIR: $copied shipped file(s) copied, $kept existing file(s) kept as they are"
fi
if [ -n "$newer" ]; then
  echo "shipped files newer than the folder's copies (yours kept; delete one and run again to take the shipped one):$newer"
fi
"$ROOT/scripts/link-program.sh" "$BUILD" "$DIR"
# The map caches belong to the program that wrote them: a folder linked to
# a build starts without them (and without a killed writer's temporaries).
# A link, pipe or device of that name is left as it is.
for f in "$DIR"/MAPOUTLN.CCH "$DIR"/MAPPIXEL.CCH "$DIR"/.MAPOUTLN.CCH.?????? "$DIR"/.MAPPIXEL.CCH.??????; do
  if [ -f "$f" ] && [ ! -L "$f" ]; then rm -f "$f"; fi
done
# The user guide, typeset from docs/guide by the guidebuild tool (made again
# every time: it follows the program's words).
if [ -x "$BUILD/tools/guidebuild" ]; then
  mkdir -p "$DIR/DOC"
  if ! "$BUILD/tools/guidebuild" "$DIR/DOC/ZORVANTIX Users Guide.pdf" "$ROOT"/docs/guide/*.txt; then
    echo "prepare-folder: the user guide was not made" >&2
  fi
else
  echo "prepare-folder: $BUILD/tools/guidebuild not built; no user guide" >&2
fi
if [ -x "$ROOT/scripts/make-sample.sh" ]; then
  "$ROOT/scripts/make-sample.sh" "$BUILD" "$DIR"
fi
exit 0
