#!/bin/sh
# link-program.sh BUILD DIR: links the program folder DIR to the program,
# its window module and its tools built in BUILD (prepare-folder.sh does it
# for a new folder; the guide check points a folder prepared by one build
# at another).
# Relative paths are taken from the folder it is started in and made
# absolute, so that the links lead somewhere; a folder that does not exist
# is refused.
if [ ! -d "$1" ] || [ ! -d "$2" ]; then
  echo "link-program: $1 or $2 is not a folder; nothing linked" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
DIR=$(cd "$2" && pwd)
ln -sf "$BUILD/zorvantix" "$DIR/zorvantix"
# the window module the program loads when it opens a window (a build
# without the window library has none)
if [ -f "$BUILD/zorvantix-window.so" ]; then
  ln -sf "$BUILD/zorvantix-window.so" "$DIR/zorvantix-window.so"
else
  rm -f "$DIR/zorvantix-window.so"
fi
for t in "$BUILD"/tools/*; do
  [ -f "$t" ] && [ -x "$t" ] && ln -sf "$t" "$DIR/$(basename "$t")"
done
exit 0
