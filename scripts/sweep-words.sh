#!/bin/bash
# sweep-words.sh BUILD [JOBS]: runs every word the program recognises
# (BUILD/tools/wordlist) through the program in automatic mode, in plan view
# and in sections of every direction and a time section, on both sample
# runs; every run must end with status 0, or 3 with one line on standard
# error, with no sanitizer report, no signal and no hang.
#
# A word's line is the word ("#" written 1, a "*" ending left off) with the
# level 500 where it takes one: the guide's reference gives its operands as
# "a level" (written after it) or "the level in the word" (LFTDX500).
# The modes: plan view (PLAN), and after the set-up lines
#   XSCT 30 100 50 100   north-south         XSCT 40 98 40 94   east-west, short
#   XSCT 40 120 40 75    east-west, long     XSCT 30 110 50 85  diagonal
#   XSCT 50 85 30 110    reversed (south-west-going)
#   TSCT 40 100          time section
# A macro of one mode and sample run holds every word: for each, a comment
# line that marks it in the run log ("# SWEEP WORD n") and the word's line,
# after the picture of the word before it.  The mode's set-up starts the
# macro, followed by the picture "RELH 700 CTFC LTM" (a colour fill with a
# label request), and comes again after each word that sets up a mode or a
# page (the word list's kinds cross-section, time-section, plan and page),
# so that every word draws in the sweep's mode, as the line after a
# different picture, and the words after a set-up as its first line.  (The
# set-up before every word would draw the section's position labels each
# time: five times the run time.)
# Many words share one program start; when a run ends before the end mark
# (a crash, a time-out, or a word that ends the macro: OPEN, ANIM, a
# refused section set-up), the last word it started is named and the macro
# runs again from the word after it.  A run that ends by a signal, by a
# time-out, with a sanitizer report, with a status other than 0 and 3, or
# with status 3 and not exactly one line on standard error is a finding:
# the word, the mode, the sample run and the word's line are printed (with
# standard error and the end of the run log), and the sweep fails.
#
# A line that ends without failing must have drawn something: after each
# word's line the macro saves the picture ("SAVS ZZSWn"; a line that failed
# leaves none, the program refuses to save it).  The picture a word saved
# must differ from the picture saved before it (the word before it, or the
# first picture), unless the guide's reference says the word keeps the
# picture before it (a setting, a pause) or the word has no example there;
# and, for a word the reference says draws a picture, it must draw more
# than the bare picture of its mode: in plan view the bare map (saved by
# "MAP" at the start of the macro), in a section or time section the bare
# frame its set-up draws (saved after it), the label lines and the colour
# bar along the bottom edge left out (tools/pictink's "frame": a section's
# set-up draws no bar, every display does).  A word after a repeated
# set-up is compared with the bare picture only.  Such a line is a
# finding: "status 0 and drew nothing".
# The sanitizer build's runs are tuned for the sweep (SWEEP_ASAN, added
# after the caller's ASAN_OPTIONS): a quarantine of freed memory of 16 MB,
# allocation stacks of 5 frames in a report and no filling of new memory
# take about 40% off a run and keep every report (a report's word and line
# are named; the word alone, run again, gives the full stacks).  Leaks are
# checked at the end of every run of one sample run per mode, the two
# sample runs taking turns from mode to mode, so that every word is
# leak-checked in each sample run and each mode once; the other runs leave
# the leak check out (about 15% of a run).
# SWEEP_BULK_BUILD names a build of the same sources without the sanitizers
# (test.sh's optimised build) and SWEEP_SANITIZED_PARTS=N (default 1: all)
# the part of the 14 runs of a mode and sample run made with BUILD: those
# whose place (mode by mode, the two sample runs in turn, from 1), plus
# the rotation R, is a multiple of N, each leak-checked; the others run
# the bulk build's program and are checked for crashes, hangs and statuses
# alike.  R is ZV_ROTATION, by default the number of commits of the
# checkout: successive commits sweep each mode and sample run under the
# sanitizers in turn, and a run of one commit is repeated as it was.  The
# bulk build is used only when its program is at least as new as BUILD's.
# The runs go JOBS at a time (default 2), each in a program folder of its own.
# SWEEP_WORDS (an extended regular expression) keeps only the words it
# matches, SWEEP_MODES (one too, of the mode names below) only the modes it
# matches; SWEEP_PER_WORD and SWEEP_MIN_TIME set the time limit of a run
# (seconds for each word it holds, default 4, and at least, default 60).
# SWEEP_SHARD=I/N sweeps the I-th of N shares of the modes only (ctest runs
# the N shares as tests of their own, side by side): the modes are cut, in
# the order above, into N runs of modes as even as they go (the share of
# mode n, from 1, is the whole part of (n - 1) N / 7, plus one), so the N
# shares together sweep every mode once; each mode keeps its place, and
# with it its part of the sanitizer and leak rotation.  A share that
# sweeps nothing fails.
# The time section of the convective run (one hour) is refused at its
# set-up, naming the hours it lacks: that refusal is checked, and the mode
# has no words to run on that sample run.
# SWEEP_SEAM=1 sweeps, instead of the sample runs and their modes, the
# analytic global run (qdxwrite global: 1-degree columns from 0E, eleven
# pressure levels) in three cross sections across its seam at 0E: along a
# row across it (XSCT 51.5 10 51.5 -10), along a row west of it, from its
# last columns (XSCT 51.5 -5 51.5 -20), and north-south on it (XSCT 30 0
# 60 0).  The run lacks most of the sample runs' fields, so most words end
# 3 with their reason; besides what every sweep finds, a line that ends
# 3 saying only "nothing was done (status n)" (no reason given) is a
# finding there.
# SWEEP_VERDICTS=1 prints besides, for every program run, the words it
# ran and its status, and for every picture comparison its word and the
# pixels it found ("VERDICT ..." lines): two versions of the sweep are
# compared by these lines.
# It ends "sweep-words: N findings in R runs (W words x M modes x S sample
# runs) in T s".
set -u
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: scripts/sweep-words.sh BUILD [JOBS]   (BUILD: the build folder holding zorvantix and tools/)" >&2
  exit 2
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
JOBS=${2:-2}
# Seconds a run may take for each word line it holds, and at least.
PER_WORD=${SWEEP_PER_WORD:-4}
MIN_TIME=${SWEEP_MIN_TIME:-60}
for t in zorvantix tools/wordlist tools/qdxwrite tools/pictink; do
  if [ ! -x "$BUILD/$t" ]; then
    echo "sweep-words: $BUILD has no $t" >&2
    exit 2
  fi
done
PARTS=${SWEEP_SANITIZED_PARTS:-1}
case "$PARTS" in ''|*[!0-9]*|0) PARTS=1 ;; esac
BULK=""
if [ "$PARTS" -gt 1 ] && [ -n "${SWEEP_BULK_BUILD:-}" ]; then
  if [ -x "$SWEEP_BULK_BUILD/zorvantix" ] && [ ! "$BUILD/zorvantix" -nt "$SWEEP_BULK_BUILD/zorvantix" ]; then
    BULK=$(cd "$SWEEP_BULK_BUILD" && pwd)
  else
    echo "sweep-words: every run with $BUILD ($SWEEP_BULK_BUILD has no program, or an older one)"
  fi
fi
[ -z "$BULK" ] && PARTS=1
# The picture comparisons are made by the bulk build's pictink when there
# is one (the sanitizers add nothing to what it checks, and take time).
PICTINK=$BUILD/tools/pictink
[ -n "$BULK" ] && [ -x "$BULK/tools/pictink" ] && PICTINK=$BULK/tools/pictink
. "$ROOT/scripts/share.sh"
share_of "${SWEEP_SHARD:-}" sweep-words SWEEP_SHARD
ROTATION=${ZV_ROTATION:-$(git -C "$ROOT" rev-list --count HEAD 2>/dev/null || echo 0)}
case "$ROTATION" in ''|*[!0-9]*) ROTATION=0 ;; esac
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export ZV_KIT_HEADLESS=1

# Added to the caller's ASAN_OPTIONS in each run (see above).
SWEEP_ASAN=${SWEEP_ASAN-quarantine_size_mb=16:malloc_context_size=5:max_malloc_fill_size=0}
# A caller that turns the leak check off (detect_leaks=0) keeps it off.
LEAKS_OFF=0
case ":${ASAN_OPTIONS:-}:" in *:detect_leaks=0:*|*:detect_leaks=false:*) LEAKS_OFF=1 ;; esac
# The modes: name, set-up line.
MODES="plan	PLAN
xsct-north-south	XSCT 30 100 50 100
xsct-east-west-short	XSCT 40 98 40 94
xsct-east-west-long	XSCT 40 120 40 75
xsct-diagonal	XSCT 30 110 50 85
xsct-reversed	XSCT 50 85 30 110
tsct	TSCT 40 100"
# The picture before the first word of a run.
PRIOR='RELH 700 CTFC LTM'
RUNS="26121200.SYN 26121200.CNV"
SEAM=${SWEEP_SEAM:-0}
if [ "$SEAM" = 1 ]; then
  MODES="xsct-seam-row	XSCT 51.5 10 51.5 -10
xsct-seam-west	XSCT 51.5 -5 51.5 -20
xsct-seam-north-south	XSCT 30 0 60 0"
  RUNS="26121200.GLB"
  # the global run holds no moisture: the picture before the first word
  # is its temperature
  PRIOR='TEMP 700 CTFC LTM'
fi
nruns=$(printf '%s\n' $RUNS | wc -l)

# One word a line: WORD, a tab, its line.  The operands of each word are
# those of its row in the guide's reference (every word has one).
# The words that animate the lines after them (a macro line ANIM makes the
# rest of the macro its frames) come last.
ANIMATE='^(ANIM|ANMA|ANFA)$'
"$BUILD/tools/wordlist" > "$WORK/kinds"
awk '{print $2}' "$WORK/kinds" | awk '!seen[$0]++' | grep -E -- "${SWEEP_WORDS:-.}" > "$WORK/all"
{ grep -vE "$ANIMATE" "$WORK/all"; grep -E "$ANIMATE" "$WORK/all"; } > "$WORK/words"
awk -F' [|] ' '/^[|] /{ w = $1; sub(/^[|] /, "", w); print w "\t" $3 }' "$ROOT"/docs/guide/*.txt > "$WORK/operands"
# A third field 1 marks the words that set up a mode or a page (the kinds
# cross-section, time-section, plan and page): the set-up comes again after
# them.
awk -F'\t' 'FILENAME == ARGV[1] { split($0, f, " "); if (f[1] ~ /^(cross-section|time-section|plan|page)$/) moves[f[2]] = 1; next }
  FILENAME == ARGV[2] { if (!($1 in ops)) ops[$1] = $2; next }
  {
    w = $1; line = w
    gsub(/#/, "1", line); sub(/[*]$/, "", line)
    if (ops[w] == "a level") line = line " 500"
    else if (ops[w] == "the level in the word") line = line "500"
    print w "\t" line "\t" (w in moves ? 1 : 0)
  }' "$WORK/kinds" "$WORK/operands" "$WORK/words" > "$WORK/lines"
nwords=$(wc -l < "$WORK/lines")
# The sample run the guide's examples are written for: a word the guide
# says draws a picture is judged against the bare map or frame on it only
# (on the other run its field may be legitimately empty, e.g. a constant
# zero where that run has no instability).
GUIDE_SAMPLE=26121200.SYN
# The words whose setting the lines after them keep (as the guide check's
# list has them).
KEEPS_STATE='FULG|4PNL|WIN[1-4]|SLVL|SLYR|LAYR|LY[+-].*|SFHR|FHOR|SFHS|FHRS|SVLV|SVLY|RSLV|RSLY|LNW.*|CISV|CNUM|CNSM|KSMO|PPLS|PMNS|STOF|STON|TINC|AREA|POPT|CSTMGRID|VTMP|LV[+-].*|FH[+-].*'
# What the guide's reference says a word's example does: "keep" (keeps the
# picture before it, or no example the sample can run: not judged), "draw"
# (draws a picture), "other".
awk -F' [|] ' '/^[|] /{ w = $1; sub(/^[|] /, "", w); if (w in seen) next; seen[w] = 1
    o = $5; k = "other"
    if ($4 == "-" || o ~ /^keeps the picture before it/ || o ~ /^draws the map alone/ || o == "") k = "keep"
    else if (o ~ /^draws a picture/) k = "draw"
    print w "\t" k }' "$ROOT"/docs/guide/*.txt > "$WORK/outcomes"
# The modes swept, each after its place in the list: those SWEEP_MODES
# keeps, of this share.
printf '%s\n' "$MODES" | awk '{ print NR "\t" $0 }' | grep -E -- "^[0-9]+	(${SWEEP_MODES:-.*})	" |
  awk -F'\t' -v i="$SHARD_I" -v k="$SHARD_N" -v m="$(printf '%s\n' "$MODES" | wc -l)" 'int(($1 - 1) * k / m) == i - 1' > "$WORK/modes"
nmodes=$(wc -l < "$WORK/modes")
if [ "$SHARD_N" -gt 1 ]; then
  echo "sweep-words: share $SHARD_I of $SHARD_N (SWEEP_SHARD): the modes $(cut -f2 "$WORK/modes" | tr '\n' ' ')"
fi
if [ "$nmodes" -eq 0 ] || [ "$nwords" -eq 0 ]; then
  echo "sweep-words: nothing to sweep ($nwords words, $nmodes modes)" >&2
  exit 1
fi

# The program folder every run copies: the shipped files, the two sample
# runs and the program.
base=$WORK/base
mkdir -p "$base"
cp -R "$ROOT/program/." "$base/"
if [ "$SEAM" = 1 ]; then
  "$BUILD/tools/qdxwrite" global "$base" >/dev/null || exit 1
else
  "$ROOT/scripts/make-sample.sh" "$BUILD" "$base" >/dev/null || exit 1
fi
"$ROOT/scripts/link-program.sh" "$BUILD" "$base"
# the folder of the runs outside the sanitized part
if [ -n "$BULK" ]; then
  cp -R "$base" "$WORK/base-bulk"
  "$ROOT/scripts/link-program.sh" "$BULK" "$WORK/base-bulk"
fi

# The macro of one mode from word FROM on (1-based) to MACROS/ZZSWEEP.CMD.
write_macro() {  # dir setup from
  awk -F'\t' -v setup="$2" -v from="$3" -v prior="$PRIOR" '
    BEGIN { print "EMAC"; print setup
      if (setup == "PLAN") print "MAP"
      print "SAVS ZZSWBARE"; print prior; print "SAVS ZZSW" (from - 1) }
    NR >= from {
      print "# SWEEP WORD " NR
      if (again) print setup
      print $2
      print "SAVS ZZSW" NR
      again = $3
    }
    END { print "# SWEEP END" }' "$WORK/lines" > "$1/MACROS/ZZSWEEP.CMD"
}

# Whether the run in DIR reached the macro's end mark.
ended() {  # dir
  awk '$1 == "#" && $2 == "SWEEP" && $3 == "END" { e = 1 } END { exit !e }' "$1/ZORVANTIX.LOG" 2>/dev/null
}

# The findings of the words FROM to LAST of the run in DIR whose line ended
# without failing (it saved its picture) and drew nothing (see above); the
# pictures are removed.  The comparisons a word needs (its picture against
# the one before it, whole, unless the word keeps the picture before it or
# follows a repeated set-up; and against the bare map or frame, below the
# label lines and the colour bar, for a word that draws a picture, on the
# guide's sample run) are listed first and made by one pictink process,
# which reads each picture once.  The bare-picture judgement is made in
# every mode, plan view, the cross sections and the time section: a
# picture with no value to draw ends with status 3 and its reason there as
# in plan view (a column field such as DCAPE, PWATER or LFTDX500 is drawn
# in a section as its value in each column, from the parcel of each level
# where a parcel is lifted).  It holds until a word of the run sets a
# level, an hour, a layer, an area or a contour setting that the lines
# after it keep by design
# (KEEPS_STATE: a field drawn after "SLVL 1000" or "CNUM 3" may rightly
# show nothing beyond the map); a field the run log calls constant ("A
# CONSTANT FIELD": no contour, its value said) is no finding.
drew_nothing() {  # dir from last mode-name setup sample
  local dir=$1 from=$2 last=$3
  local shots=$dir/PRTFIL
  [ "$last" -ge "$from" ] || { rm -f "$shots"/ZZSW[0-9]*.PNG; return; }
  ls "$shots" > "$dir/shots.list" 2>/dev/null
  # the words whose field was constant, from the run log's word marks
  awk '$1 == "#" && $2 == "SWEEP" && $3 == "WORD" { n = $4 }
       /[(]A CONSTANT FIELD[)]/ && n != "" { print "CONSTANT " n }' "$dir/ZORVANTIX.LOG" 2>/dev/null >> "$dir/shots.list"
  awk -F'\t' -v from="$from" -v last="$last" -v shots="$shots" -v keeps="^($KEEPS_STATE)\$" \
      -v onsample="$([ "$6" = "$GUIDE_SAMPLE" ] && echo 1 || echo 0)" '
    FILENAME == ARGV[1] { kind[$1] = $2; next }
    FILENAME == ARGV[2] { have[$0] = 1; next }
    FNR == 1 { before = "ZZSW" (from - 1) ".PNG"; again = 0; kept = 0 }
    FNR >= from && FNR <= last {
      pic = "ZZSW" FNR ".PNG"
      split($2, item, /[ \/&]+/)
      if (item[1] ~ keeps) kept = 1
      if (pic in have) {
        k = ($1 in kind) ? kind[$1] : "keep"
        if (k != "keep" && again == 0 && (before in have))
          print FNR "\tprev\t" $1 "\t" $2 "\t" shots "/" pic "\t" shots "/" before "\tall"
        if (k == "draw" && onsample && !kept && ("ZZSWBARE.PNG" in have) && !(("CONSTANT " FNR) in have))
          print FNR "\tbare\t" $1 "\t" $2 "\t" shots "/" pic "\t" shots "/ZZSWBARE.PNG\tframe"
      }
      before = pic
      again = $3
    }' "$WORK/outcomes" "$dir/shots.list" "$WORK/lines" > "$dir/compare.list"
  if [ -s "$dir/compare.list" ]; then
    cut -f5- "$dir/compare.list" | "$PICTINK" - > "$dir/compare.ink"
    if [ "${SWEEP_VERDICTS:-0}" = 1 ]; then
      paste "$dir/compare.list" "$dir/compare.ink" |
        awk -F'\t' -v key="$4.$6" '{ print "VERDICT " key " " $1 " " $2 " " $3 " ink=" $NF }' >> "$WORK/verdict.$4.$6"
    fi
    # A word is named once: drew nothing new against the picture before it,
    # or else nothing beyond the bare map or frame.
    paste "$dir/compare.list" "$dir/compare.ink" | awk -F'\t' -v mode="$4" -v setup="$5" -v sample="$6" -v what="$([ "$5" = PLAN ] && echo map || echo frame)" '
      $NF != "0" { next }
      $2 == "prev" { named[$1] = 1
        printf "sweep-words: word %s, mode %s (%s), %s, line \"%s\": status 0 and drew nothing (its picture is the one before it)\n", $3, mode, setup, sample, $4 }
      $2 == "bare" && !($1 in named) {
        printf "sweep-words: word %s, mode %s (%s), %s, line \"%s\": status 0 and drew nothing (the bare %s)\n", $3, mode, setup, sample, $4, what }'
  fi
  rm -f "$shots"/ZZSW[0-9]*.PNG "$dir/shots.list" "$dir/compare.list" "$dir/compare.ink"
}

# Runs one mode and sample run to the end of the word list, resuming
# after a run that stopped early; writes its findings to $WORK/found.KEY and
# its run count to $WORK/runs.KEY.
sweep_one() {  # mode-name setup sample leaks(1: leak-checked) folder-to-copy
  local name=$1 setup=$2 sample=$3 leaks=$4 from_base=${5:-$base}
  [ "$LEAKS_OFF" -eq 1 ] && leaks=0
  local key="$name.$sample"
  local dir=$WORK/run.$key
  local from=1 runs=0 st last limit lastline what who
  rm -rf "$dir"
  cp -R "$from_base" "$dir"
  : > "$WORK/found.$key"
  while [ "$from" -le "$nwords" ]; do
    write_macro "$dir" "$setup" "$from"
    rm -f "$dir/ZORVANTIX.LOG"
    limit=$(( (nwords - from + 1) * PER_WORD ))
    [ "$limit" -lt "$MIN_TIME" ] && limit=$MIN_TIME
    (cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}${SWEEP_ASAN:+$SWEEP_ASAN:}detect_leaks=$leaks" \
       exec timeout -k 10 "$limit" ./zorvantix "$sample" 'ZZSWEEP.' >"$dir/out" 2>"$dir/err")
    st=$?
    runs=$((runs + 1))
    # The set-up's own note of an end off the file's grid (a mode's section
    # reaching past a regional run's edge) is said on standard error of every
    # run of the mode; it is judged with the set-up, not with the words.
    grep -v 'CROSS SECTION: THE END AT .* IS OFF THE GRID - ITS DATA RUN FROM' "$dir/err" > "$dir/err.words" || true
    mv "$dir/err.words" "$dir/err"
    # The last word the run started, and its line.
    # (the run log writes a macro line's words in columns)
    last=$(awk '$1 == "#" && $2 == "SWEEP" && $3 == "WORD" { n = $4 } END { print n }' "$dir/ZORVANTIX.LOG" 2>/dev/null)
    lastline=$([ -n "$last" ] && sed -n "${last}p" "$WORK/lines" | cut -f2)
    what=""
    who="word $([ -n "$last" ] && sed -n "${last}p" "$WORK/lines" | cut -f1)"
    if [ "$st" -eq 124 ] || [ "$st" -eq 137 ]; then
      what="no end within $limit s (hangs)"
    elif [ "$st" -gt 128 ]; then
      what="ended by signal $((st - 128))"
    elif grep -q 'ERROR: LeakSanitizer' "$dir/err"; then
      # Leaks are reported as the program ends: one of the words the run
      # held left them (SWEEP_WORDS running a part of them finds which).
      who="words $from to $last ($(sed -n "${from}p" "$WORK/lines" | cut -f1) to $(sed -n "${last}p" "$WORK/lines" | cut -f1))"
      what="leak report at the end of the run: $(grep -m1 'ERROR: LeakSanitizer' "$dir/err" | cut -c1-200)"
    elif grep -q 'Sanitizer\|runtime error:' "$dir/err"; then
      what="sanitizer report: $(grep -m1 'ERROR: \|runtime error:' "$dir/err" | cut -c1-200)"
    elif [ "$st" -ne 0 ] && [ "$st" -ne 3 ]; then
      what="status $st: $(head -1 "$dir/err" | cut -c1-200)"
    elif [ "$st" -eq 3 ] && [ "$(wc -l < "$dir/err")" -ne 1 ]; then
      what="status 3 with $(wc -l < "$dir/err") lines on standard error"
    elif [ "$st" -eq 0 ] && [ -s "$dir/err" ]; then
      what="status 0 with standard error: $(head -1 "$dir/err" | cut -c1-200)"
    elif [ "$SEAM" = 1 ] && [ "$st" -eq 3 ] && grep -q 'nothing was done (status [0-9]*)' "$dir/err"; then
      what="status 3 with no reason: $(head -1 "$dir/err" | cut -c1-200)"
    fi
    if [ -z "$last" ] && [ "$name" = tsct ] && [ "$sample" = 26121200.CNV ] && [ "$st" -eq 3 ] &&
       [ "$(wc -l < "$dir/err")" -eq 1 ] && grep -q 'TIME SECTION: HOURS .* NOT IN THE FILE' "$dir/err"; then
      # A run of one hour (the convective run once held only hour 0): its
      # time section is refused (status 3, the hours it lacks named), as it
      # should be; no word of the mode can run on it.
      break
    fi
    if [ -z "$last" ]; then
      # Not even the first word started: the whole sweep of this key fails.
      printf 'sweep-words: %s, %s: no word started (%s)\n' "$name" "$sample" \
        "${what:-status $st}" >> "$WORK/found.$key"
      break
    fi
    if [ -n "$what" ]; then
      printf 'sweep-words: %s, mode %s (%s), %s, line "%s": %s\n' \
        "$who" "$name" "$setup" "$sample" "$lastline" "$what" \
        >> "$WORK/found.$key"
      cp "$dir/err" "$WORK/err.$key.$last" 2>/dev/null
      tail -5 "$dir/ZORVANTIX.LOG" > "$WORK/log.$key.$last" 2>/dev/null
    fi
    [ "${SWEEP_VERDICTS:-0}" = 1 ] && echo "VERDICT $key run from $from to ${last:-none}: status $st${what:+, $what}" >> "$WORK/verdict.$key"
    drew_nothing "$dir" "$from" "${last:-0}" "$name" "$setup" "$sample" >> "$WORK/found.$key"
    ended "$dir" && break
    from=$((last + 1))
  done
  echo "$runs" > "$WORK/runs.$key"
  rm -rf "$dir"
}
export -f sweep_one write_macro ended drew_nothing
export WORK base nwords SEAM PRIOR PER_WORD MIN_TIME SWEEP_ASAN LEAKS_OFF BUILD PICTINK GUIDE_SAMPLE KEEPS_STATE

start=$(date +%s)
if [ -n "$BULK" ]; then
  echo "sweep-words: runs p with (p + $ROTATION) % $PARTS = 0 with $BUILD, leak-checked (ZV_ROTATION=$ROTATION SWEEP_SANITIZED_PARTS=$PARTS), the others with $BULK"
fi
# Mode n (counting every mode, whichever SWEEP_MODES keeps) checks leaks
# on the first sample run when n is odd, on the second when it is even;
# with a bulk build, the runs of the sanitized part are leak-checked and
# the others run the bulk build.  The sanitized part goes first: its runs
# take longest.
while IFS='	' read -r n name setup; do
  i=0
  for sample in $RUNS; do
    i=$((i + 1))
    p=$(( (n - 1) * 2 + i ))
    if [ -z "$BULK" ]; then
      printf '1\t%s\t%s\t%s\t%s\t%s\n' "$name" "$setup" "$sample" "$(( (n + i) % 2 == 0 ? 1 : 0 ))" "$base"
    elif [ $(( (p + ROTATION) % PARTS )) -eq 0 ]; then
      printf '0\t%s\t%s\t%s\t1\t%s\n' "$name" "$setup" "$sample" "$base"
    else
      printf '1\t%s\t%s\t%s\t0\t%s\n' "$name" "$setup" "$sample" "$WORK/base-bulk"
    fi
  done
done < "$WORK/modes" | sort -s -t'	' -k1,1n | cut -f2- |
  xargs -d '\n' -P "$JOBS" -I{} bash -c 'IFS="	" read -r a b c d e <<< "$1"; sweep_one "$a" "$b" "$c" "$d" "$e"' _ {}

cat "$WORK"/found.* 2>/dev/null | sort
[ "${SWEEP_VERDICTS:-0}" = 1 ] && cat "$WORK"/verdict.* 2>/dev/null | sort -s -k2,2
for f in "$WORK"/err.*; do
  [ -f "$f" ] || continue
  echo "--- standard error of ${f#"$WORK"/err.}:"
  head -40 "$f"
  echo "--- the end of its run log:"
  cat "$WORK/log.${f#"$WORK"/err.}" 2>/dev/null
done
found=$(cat "$WORK"/found.* 2>/dev/null | wc -l)
runs=$(cat "$WORK"/runs.* 2>/dev/null | awk '{ n += $1 } END { print n + 0 }')
echo "sweep-words: $found findings in $runs runs ($nwords words x $nmodes modes x $nruns sample runs) in $(( $(date +%s) - start )) s"
[ "$found" -eq 0 ]
