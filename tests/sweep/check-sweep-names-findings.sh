#!/bin/bash
# The word sweep's check of itself: with a stand-in program that crashes on
# one word, hangs on another and says two lines with status 3 on a third,
# the sweep names each of them in every mode and sample run, and runs
# the words after each (it resumes after the word a run stopped at); a leak
# a fourth word leaves is named in the leak-checked run of each mode, one
# sample run checked in each mode, both sample runs in turn; and the fourth,
# whose line ends 0 but saves the picture before it, is named as drawing
# nothing.  Run in three shares, it runs and names the same; a share of no
# mode fails.
# check-sweep-names-findings.sh BUILD
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "$1" && pwd)
FAKE=$(mktemp -d)
trap 'rm -rf "$FAKE"' EXIT
mkdir -p "$FAKE/tools"
ln -s "$HERE/fake-program.sh" "$FAKE/zorvantix"
ln -s "$BUILD/tools/wordlist" "$FAKE/tools/wordlist"
ln -s "$BUILD/tools/qdxwrite" "$FAKE/tools/qdxwrite"
ln -s "$BUILD/tools/pictink" "$FAKE/tools/pictink"
export FAKE_PROGRAM_LINES=$FAKE/lines
# One picture (a 4 by 4 grey PNG) for every picture the stand-in saves: a
# word whose line ends 0 drew nothing.
export FAKE_PROGRAM_PICTURE=$FAKE/same.png
python3 - "$FAKE_PROGRAM_PICTURE" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
rows = b"".join(b"\0" + b"\x80\x80\x80" * 4 for _ in range(4))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PNG
out=$(SWEEP_WORDS='^(THT[AVE]|TMPK)$' SWEEP_MIN_TIME=3 SWEEP_PER_WORD=1 bash "$ROOT/scripts/sweep-words.sh" "$FAKE" 4)
echo "$out"
bad=0
# Each of the three is named in each of the 14 modes and sample runs.
for want in 'word THTA, mode [^,]*, 26121200\.(SYN|CNV), line "THTA 500": ended by signal 11' \
            'word THTV, mode [^,]*, 26121200\.(SYN|CNV), line "THTV 500": no end within 3 s' \
            'word TMPK, mode [^,]*, 26121200\.(SYN|CNV), line "TMPK 500": status 3 with 2 lines'; do
  n=$(echo "$out" | grep -cE "$want")
  [ "$n" -eq 14 ] || { echo "check-sweep: $n times, not 14: $want"; bad=1; }
done
# The word whose line ends 0 (THTE) saved the picture before it: it drew
# nothing, named in each of the 14.
n=$(echo "$out" | grep -cE 'word THTE, mode [^,]*, 26121200\.(SYN|CNV), line "THTE 500": status 0 and drew nothing')
[ "$n" -eq 14 ] || { echo "check-sweep: a line that drew nothing named $n times, not 14"; bad=1; }
# The leak: once in each mode, in the first sample run in four modes and
# in the second in three.
for mode in plan xsct-north-south xsct-east-west-short xsct-east-west-long xsct-diagonal xsct-reversed tsct; do
  n=$(echo "$out" | grep -cE "^sweep-words: words [0-9]+ to [0-9]+ \(THTE to THTE\), mode $mode \(.*: leak report at the end of the run: .*LeakSanitizer")
  [ "$n" -eq 1 ] || { echo "check-sweep: the leak named $n times, not once, in mode $mode"; bad=1; }
done
# leaks_named OUTPUT WHERE: the leak named in the first sample run in four
# modes and in the second in three.
leaks_named() {
  local want n
  for want in 'SYN 4' 'CNV 3'; do
    n=$(echo "$1" | grep -E "leak report" | grep -c "26121200\.${want% *}")
    [ "$n" -eq "${want#* }" ] || { echo "check-sweep: $2the leak named $n times in ${want% *}, not ${want#* }"; bad=1; }
  done
}
leaks_named "$out" ""
# Every word ran once in each of the 14 (the runs resume after each finding).
for w in THTA THTV TMPK THTE; do
  n=$(grep -c "^$w 500\$" "$FAKE_PROGRAM_LINES")
  [ "$n" -eq 14 ] || { echo "check-sweep: $w ran $n times, not 14"; bad=1; }
done
# In shares (SWEEP_SHARD, as ctest runs it): the three shares together run
# each word once in each of the 14 and name the leak as the whole sweep
# does; a share that holds no mode fails.
: > "$FAKE_PROGRAM_LINES"
shared=""
for k in 1 2 3; do
  shared="$shared
$(SWEEP_SHARD=$k/3 SWEEP_WORDS='^(THTE|TMPK)$' SWEEP_MIN_TIME=3 SWEEP_PER_WORD=1 bash "$ROOT/scripts/sweep-words.sh" "$FAKE" 4)"
done
for w in THTE TMPK; do
  n=$(grep -c "^$w 500\$" "$FAKE_PROGRAM_LINES")
  [ "$n" -eq 14 ] || { echo "check-sweep: in three shares $w ran $n times, not 14"; bad=1; }
done
leaks_named "$shared" "in three shares "
if SWEEP_SHARD=8/8 SWEEP_WORDS='^TMPK$' bash "$ROOT/scripts/sweep-words.sh" "$FAKE" 4 >/dev/null 2>&1; then
  echo "check-sweep: a share of no mode passed"; bad=1
fi
[ "$bad" -eq 0 ] && echo "check-sweep: the sweep names what it should"
