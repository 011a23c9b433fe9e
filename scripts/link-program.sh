#!/bin/sh
# link-program.sh BUILD DIR: links the program folder DIR to the program,
# its window module and its tools built in BUILD (prepare-folder.sh does it
# for a new folder; the guide check points a folder prepared by one build
# at another).
# Relative paths are taken from the folder it is started in and made
# absolute, so that the links lead somewhere; a folder that does not exist
# is refused.
# link-program.sh --check BUILD DIR only checks that BUILD and DIR may be
# linked (DIR need not exist yet): prepare-folder.sh asks before it copies
# anything into DIR.
CHECK_ONLY=0
if [ "$1" = "--check" ]; then
  CHECK_ONLY=1
  shift
fi
if [ ! -d "$1" ] || { [ "$CHECK_ONLY" = 0 ] && [ ! -d "$2" ]; }; then
  echo "link-program: $1 or $2 is not a folder; nothing linked" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
DIR=$2
[ -d "$DIR" ] && DIR=$(cd "$DIR" && pwd)
# BUILD must hold a built program (arguments given the wrong way round
# would otherwise turn the build's own program into a link into the
# folder), and a program file that is not a link is never replaced (a
# copied program, or a build folder named as the folder).
if [ ! -f "$BUILD/zorvantix" ] || [ ! -x "$BUILD/zorvantix" ]; then
  echo "link-program: $BUILD holds no built program (zorvantix); nothing linked" >&2
  exit 2
fi
for f in zorvantix zorvantix-window.so; do
  if [ -e "$DIR/$f" ] && [ ! -L "$DIR/$f" ]; then
    echo "link-program: $DIR/$f is a file, not a link; nothing linked (remove it to link the folder to $BUILD)" >&2
    exit 2
  fi
done
[ "$CHECK_ONLY" = 1 ] && exit 0
# The program, the window module the program loads when it opens a window
# (a build without the window library has none) and the tools, each under
# its own name in DIR, by one ln.
set -- "$BUILD/zorvantix"
if [ -f "$BUILD/zorvantix-window.so" ]; then
  set -- "$@" "$BUILD/zorvantix-window.so"
else
  [ -L "$DIR/zorvantix-window.so" ] && rm -f "$DIR/zorvantix-window.so"
fi
for t in "$BUILD"/tools/*; do
  [ -f "$t" ] && [ -x "$t" ] && set -- "$@" "$t"
done
ln -sf "$@" "$DIR/"
exit 0
