#!/bin/sh
# make-sample.sh BUILD DIR: writes the sample model run into the program
# folder DIR with the qdxwrite tool built in BUILD: DIR/MODEL/26121200.SYN
# (MODEL\ is the processed-data folder of the default settings), its
# inventory and grid files in DIR/MODEL/MODEL/2026-12-12-00/, and DIR/DEMO.ARGS,
# the argument that opens it: ./zorvantix $(cat DEMO.ARGS) MYMACRO; and the
# convective run DIR/MODEL/26121200.CNV beside it (./zorvantix 26121200.CNV
# STABLTY. saves the stability pictures).
set -e
BUILD=$1
DIR=$2
TOOL="$BUILD/tools/qdxwrite"
if [ ! -x "$TOOL" ]; then
  echo "make-sample: $TOOL not built; no sample data" >&2
  exit 0
fi
"$TOOL" sample "$DIR"
"$TOOL" convective "$DIR"
