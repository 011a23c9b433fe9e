#!/bin/bash
# A stand-in for the program that the word sweep's own test runs: it reads
# the sweep's macro (the last argument, NAME.) line by line, writing each to
# the run log as the program does, and misbehaves on three lines:
#   THTA 500   ends by a signal (as a crash does)
#   THTV 500   never ends (as a word that waits for a person)
#   TMPK 500   ends with status 3 and two lines on standard error
# and a run that held the line "THTE 500" ends as a leak is reported when
# the leak check is on (the last detect_leaks of ASAN_OPTIONS is 1): a
# LeakSanitizer report and status 23.
# A line "SAVS NAME" writes PRTFIL/NAME.PNG, a copy of the picture the file
# FAKE_PROGRAM_PICTURE names (the same picture for every line: a line after
# another draws nothing), when that is set.
# Every other macro ends with status 0.  Each word line it reads is also
# written to the file FAKE_PROGRAM_LINES names.
macro="MACROS/${!#%.}.CMD"
opts=":${ASAN_OPTIONS:-}"
leaks=${opts##*:detect_leaks=}
leaks=${leaks%%:*}
leaked=0
: > ZORVANTIX.LOG
while IFS= read -r line; do
  echo " $line" >> ZORVANTIX.LOG
  case "$line" in *" 500") echo "$line" >> "$FAKE_PROGRAM_LINES" ;; esac
  case "$line" in
    "SAVS "*) [ -n "${FAKE_PROGRAM_PICTURE:-}" ] && mkdir -p PRTFIL && cp "$FAKE_PROGRAM_PICTURE" "PRTFIL/${line#SAVS }.PNG" ;;
  esac
  case "$line" in
    "THTA 500") kill -SEGV $$ ;;
    "THTV 500") while :; do sleep 1; done ;;
    "TMPK 500") echo "zorvantix: one" >&2; echo "two" >&2; exit 3 ;;
    "THTE 500") leaked=1 ;;
  esac
done < "$macro"
if [ "$leaked" -eq 1 ] && [ "$leaks" = 1 ]; then
  echo "==1==ERROR: LeakSanitizer: detected memory leaks" >&2
  exit 23
fi
exit 0
