#!/bin/sh
# prepare-folder.sh BUILD DIR: a fresh copy of the default program folder in
# DIR with a link to the program built in BUILD.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
DIR=$2
mkdir -p "$DIR"
cp -R "$ROOT/program/." "$DIR/"
ln -sf "$BUILD/zorvantix" "$DIR/zorvantix"
for t in "$BUILD"/tools/*; do
  [ -f "$t" ] && [ -x "$t" ] && ln -sf "$t" "$DIR/$(basename "$t")"
done
if [ -x "$ROOT/scripts/make-sample.sh" ]; then
  "$ROOT/scripts/make-sample.sh" "$BUILD" "$DIR"
fi
exit 0
