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
# bulk build is used only when its program, or its built.stamp (left by
# scripts/build-release.sh after a complete build), is at least as new as BUILD's.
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
# finding there.  Beside it, a regional cut of the same run stored in 0-360
# longitudes (qdxwrite global ... 230 ...: half-degree columns from 230E to
# 300E, 26121200.W36) is swept in one cross section whose west end is off
# the grid (XSCT 40 135 40 100): a mode with a third field, a run's name,
# runs on that run alone.  Two runs of many hours, as the centres publish
# them, are swept in time sections over all their hours (ATIM), on the
# words that read the pressure at the ground, a parcel of each level or
# the next hour (HOUR_WORDS): a regional cut every 3 hours to 48 and every
# 6 to 72 (26121200.H31: 230E to 300E, 20N to 50N every degree) at a
# point inside it (TSCT 40 100) and on its south edge (TSCT 20 100), and
# a global run every 3 hours to 24 and every 6 to 72 (26121200.G3H, every
# 3 degrees) at 51.5N 0E, its first column.  A mode's fourth field keeps
# only the words it matches (an extended regular expression).  Both runs
# hold every field at every hour, so there a line whose run log says its
# field is not in the file at some hour ("IS NOT IN THE FILE AT HOUR") is
# a finding.
# SWEEP_VERDICTS=1 prints besides, for every program run, the words it
# ran and its status, and for every picture comparison its word and the
# pixels it found ("VERDICT ..." lines): two versions of the sweep are
# compared by these lines.
# It ends "sweep-words: N findings in R runs (W words x M modes x S sample
# runs) in T s".
# The sweep's own work starts as few processes as it can (on a slow machine
# starting one costs more than most of what it does): the word list, the
# guide's operands and outcomes are read by one awk into the shell's
# arrays; each macro is written by the shell; a program run's log is read
# by one awk (its last word mark, its end mark, its constant fields), its
# standard error by the shell; one `pictink -` makes the run's picture
# comparisons; one rm clears a folder between runs.  A program folder is
# made once for each build and copied only for a second run that needs it.
set -u
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: scripts/sweep-words.sh BUILD [JOBS]   (BUILD: the build folder holding zorvantix and tools/)" >&2
  exit 2
fi
case "$0" in */*) ROOT=${0%/*} ;; *) ROOT=. ;; esac
ROOT=$(cd "$ROOT/.." && pwd)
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
  if [ -x "$SWEEP_BULK_BUILD/zorvantix" ] &&
     { [ ! "$BUILD/zorvantix" -nt "$SWEEP_BULK_BUILD/zorvantix" ] ||
       [ ! "$BUILD/zorvantix" -nt "$SWEEP_BULK_BUILD/built.stamp" ]; }; then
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
VERDICTS=${SWEEP_VERDICTS:-0}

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
# The words of the time sections over a run's hours (see above).
HOUR_WORDS='^(PSFC|CNVT|THTA|WIND|GEOS|ISAL|INAD)$'
if [ "$SEAM" = 1 ]; then
  MODES="xsct-seam-row	XSCT 51.5 10 51.5 -10	26121200.GLB
xsct-seam-west	XSCT 51.5 -5 51.5 -20	26121200.GLB
xsct-seam-north-south	XSCT 30 0 60 0	26121200.GLB
xsct-west-edge	XSCT 40 135 40 100	26121200.W36
tsct-3-then-6-hourly	ATIM/TSCT 40 100	26121200.H31	$HOUR_WORDS
tsct-south-edge	ATIM/TSCT 20 100	26121200.H31	$HOUR_WORDS
tsct-global-hours	ATIM/TSCT 51.5 0	26121200.G3H	$HOUR_WORDS"
  RUNS="26121200.GLB 26121200.W36 26121200.H31 26121200.G3H"
  # the global run holds no moisture: the picture before the first word
  # is its temperature
  PRIOR='TEMP 700 CTFC LTM'
fi
read -r -a samples <<< "$RUNS"
nruns=${#samples[@]}

# One word a line: WORD, a tab, its line.  The operands of each word are
# those of its row in the guide's reference (every word has one).
# The words that animate the lines after them (a macro line ANIM makes the
# rest of the macro its frames) come last.
# A third field 1 marks the words that set up a mode or a page (the kinds
# cross-section, time-section, plan and page): the set-up comes again after
# them.  A fourth gives what the guide's reference says the word's example
# does: "keep" (keeps the picture before it, or no example the sample can
# run: not judged), "draw" (draws a picture), "other".
ANIMATE='^(ANIM|ANMA|ANFA)$'
"$BUILD/tools/wordlist" > "$WORK/kinds"
awk '!seen[$2]++ { print $2 }' "$WORK/kinds" | grep -E -- "${SWEEP_WORDS:-.}" > "$WORK/all"
awk -v animate="$ANIMATE" '
  FILENAME == ARGV[1] { split($0, f, " "); if (f[1] ~ /^(cross-section|time-section|plan|page)$/) moves[f[2]] = 1; next }
  FILENAME == ARGV[ARGC - 1] { if ($0 ~ animate) late[++nlate] = $0; else words[++nwords] = $0; next }
  /^[|] / {
    split($0, g, / [|] /); w = g[1]; sub(/^[|] /, "", w)
    if (w in kind) next
    ops[w] = g[3]
    o = g[5]; k = "other"
    if (g[4] == "-" || o ~ /^keeps the picture before it/ || o ~ /^draws the map alone/ || o == "") k = "keep"
    else if (o ~ /^draws a picture/) k = "draw"
    kind[w] = k
  }
  END {
    for (i = 1; i <= nlate; i++) words[++nwords] = late[i]
    for (i = 1; i <= nwords; i++) {
      w = words[i]; line = w
      gsub(/#/, "1", line); sub(/[*]$/, "", line)
      if (ops[w] == "a level") line = line " 500"
      else if (ops[w] == "the level in the word") line = line "500"
      print w "\t" line "\t" (w in moves ? 1 : 0) "\t" ((w in kind) ? kind[w] : "keep")
    }
  }' "$WORK/kinds" "$ROOT"/docs/guide/*.txt "$WORK/all" > "$WORK/lines"
# The words whose setting the lines after them keep (as the guide check's
# list has them).
KEEPS_STATE='FULG|4PNL|WIN[1-4]|SLVL|SLYR|LAYR|LY[+-].*|SFHR|FHOR|SFHS|FHRS|SVLV|SVLY|RSLV|RSLY|LNW.*|CISV|CNUM|CNSM|KSMO|PPLS|PMNS|STOF|STON|TINC|AREA|POPT|CSTMGRID|VTMP|LV[+-].*|FH[+-].*'
keeps_re="^($KEEPS_STATE)\$"
# The words from 1: WORD, LINE, AGAIN (1: the set-up comes again after
# it), KIND (the guide's outcome: keep, draw, other), KEEPS (1: a setting
# the lines after it keep: its line's first item is one of KEEPS_STATE).
WORD=() LINE=() AGAIN=() KIND=() KEEPS=()
nwords=0
while IFS='	' read -r w l a k; do
  nwords=$((nwords + 1))
  WORD[nwords]=$w LINE[nwords]=$l AGAIN[nwords]=$a KIND[nwords]=$k
  item=${l%%[ /&]*}
  if [[ $item =~ $keeps_re ]]; then KEEPS[nwords]=1; else KEEPS[nwords]=0; fi
done < "$WORK/lines"
# The sample run the guide's examples are written for: a word the guide
# says draws a picture is judged against the bare map or frame on it only
# (on the other run its field may be legitimately empty, e.g. a constant
# zero where that run has no instability).
GUIDE_SAMPLE=26121200.SYN
# The modes swept, each after its place in the list: those SWEEP_MODES
# keeps, of this share.
mode_re="^[0-9]+	(${SWEEP_MODES:-.*})	"
nall=0
while IFS= read -r m; do nall=$((nall + 1)); done <<< "$MODES"
MODE_N=() MODE_NAME=() MODE_SETUP=() MODE_RUN=() MODE_WORDS=()
nmodes=0 n=0 names=""
while IFS='	' read -r name setup only words; do
  n=$((n + 1))
  [[ "$n	$name	$setup" =~ $mode_re ]] || continue
  [ $(( (n - 1) * SHARD_N / nall )) -eq $((SHARD_I - 1)) ] || continue
  nmodes=$((nmodes + 1))
  MODE_N[nmodes]=$n MODE_NAME[nmodes]=$name MODE_SETUP[nmodes]=$setup MODE_RUN[nmodes]=$only
  MODE_WORDS[nmodes]=$words
  names="$names$name "
done <<< "$MODES"
if [ "$SHARD_N" -gt 1 ]; then
  echo "sweep-words: share $SHARD_I of $SHARD_N (SWEEP_SHARD): the modes $names"
fi
if [ "$nmodes" -eq 0 ] || [ "$nwords" -eq 0 ]; then
  echo "sweep-words: nothing to sweep ($nwords words, $nmodes modes)" >&2
  exit 1
fi

# The runs of the sweep, one a mode and sample run: with a bulk build, the
# runs of the sanitized part first (their runs take longest).
# Mode n (counting every mode, whichever SWEEP_MODES keeps) checks leaks
# on the first sample run when n is odd, on the second when it is even;
# with a bulk build, the runs of the sanitized part are leak-checked and
# the others run the bulk build.
# A time section computes each word at every hour and level of its column,
# so under the sanitizers its words take about ten times as long as in a
# cross section: with a bulk build, the sanitized run of such a mode takes
# every STRIDE-th word only (which ones turns with the rotation, so that
# STRIDE successive commits take them all), and the bulk build runs the
# rest of that mode and sample run alongside.  Every word still runs in
# every mode each time; it keeps CI's longest share within its budget
# whichever mode the rotation puts under the sanitizers.
declare -A SANITIZED_STRIDE=([tsct]=4)
JOB_NAME=() JOB_SETUP=() JOB_SAMPLE=() JOB_LEAKS=() JOB_BULK=() JOB_WORDS=() JOB_PICK=()
njobs=0
for pass in 0 1; do
  for ((j = 1; j <= nmodes; j++)); do
    n=${MODE_N[j]} i=0
    for sample in "${samples[@]}"; do
      i=$((i + 1))
      [ -z "${MODE_RUN[j]}" ] || [ "${MODE_RUN[j]}" = "$sample" ] || continue
      p=$(( (n - 1) * 2 + i ))
      stride=${SANITIZED_STRIDE[${MODE_NAME[j]}]-} pick=""
      if [ -z "$BULK" ]; then
        [ "$pass" -eq 1 ] || continue
        leaks=$(( (n + i) % 2 == 0 ? 1 : 0 )) bulk=0
      elif [ $(( (p + ROTATION) % PARTS )) -eq 0 ]; then
        if [ "$pass" -eq 0 ]; then
          leaks=1 bulk=0
          [ -z "$stride" ] || pick="$stride $((ROTATION % stride)) in"
        else
          # the words of a slow mode the sanitized run leaves to the bulk
          [ -n "$stride" ] || continue
          leaks=0 bulk=1 pick="$stride $((ROTATION % stride)) out"
        fi
      else
        [ "$pass" -eq 1 ] || continue
        leaks=0 bulk=1
      fi
      njobs=$((njobs + 1))
      JOB_NAME[njobs]=${MODE_NAME[j]} JOB_SETUP[njobs]=${MODE_SETUP[j]} JOB_SAMPLE[njobs]=$sample
      JOB_LEAKS[njobs]=$leaks JOB_BULK[njobs]=$bulk JOB_WORDS[njobs]=${MODE_WORDS[j]} JOB_PICK[njobs]=$pick
    done
  done
done

# The program folder of the runs with BUILD: the shipped files, the sample
# runs and the program; and the same folder linked to the bulk build for
# the others.  The last run of each folder runs in it, the others in
# copies made as they start.
base=$WORK/base
mkdir -p "$base"
cp -R "$ROOT/program/." "$base/"
if [ "$SEAM" = 1 ]; then
  "$BUILD/tools/qdxwrite" global "$base" 20 230 141 61 0.5 W36 24 6 >/dev/null || exit 1
  "$BUILD/tools/qdxwrite" global "$base" 20 230 71 31 1.0 H31 48 3 72 6 >/dev/null || exit 1
  "$BUILD/tools/qdxwrite" global "$base" -90 0 120 61 3.0 G3H 24 3 72 6 >/dev/null || exit 1
  "$BUILD/tools/qdxwrite" global "$base" >/dev/null || exit 1
else
  "$ROOT/scripts/make-sample.sh" "$BUILD" "$base" >/dev/null || exit 1
fi
"$ROOT/scripts/link-program.sh" "$BUILD" "$base"
uses=(0 0)
for ((j = 1; j <= njobs; j++)); do uses[JOB_BULK[j]]=$((uses[JOB_BULK[j]] + 1)); done
FOLDER=("$base" "$WORK/base-bulk")
if [ "${uses[1]}" -gt 0 ]; then
  if [ "${uses[0]}" -gt 0 ]; then
    cp -R "$base" "$WORK/base-bulk"
  else
    FOLDER[1]=$base
  fi
  "$ROOT/scripts/link-program.sh" "$BULK" "${FOLDER[1]}"
fi

# Writes the macro of the key's mode from word FROM on (1-based) to
# MACROS/ZZSWEEP.CMD: the set-up, the bare map or frame, the picture
# before the first word, then each word after its mark, the set-up again
# after a word that moves.  HEAD and CHUNK (a word's mark, line and
# picture, with the set-up before it in AGAINCHUNK) are made once a key.
write_macro() {  # from
  local from=$1
  {
    printf '%s%s\n' "$HEAD" "SAVS ZZSW$((from - 1))"
    printf '%s' "${CHUNK[from]}" "${NEXTCHUNK[@]:from + 1}"
    printf '# SWEEP END\n'
  } > MACROS/ZZSWEEP.CMD
}

# The findings of the words FROM to LAST of the run whose line ended
# without failing (it saved its picture) and drew nothing (see above).
# The comparisons a word needs (its picture against the one before it,
# whole, unless the word keeps the picture before it or follows a repeated
# set-up; and against the bare map or frame, below the label lines and the
# colour bar, for a word that draws a picture, on the guide's sample run)
# are listed first and made by one pictink process, which reads each
# picture once.  The bare-picture judgement is made in every mode, plan
# view, the cross sections and the time section: a picture with no value
# to draw ends with status 3 and its reason there as in plan view (a
# column field such as PWATER or LFTDX500 is drawn in a section as its
# value in each column, from the parcel of each level where a parcel is
# lifted; DCAPE and the 0 C to -30 C levels are refused there by name).  It holds until a word of the run sets a level, an hour, a
# layer, an area or a contour setting that the lines after it keep by
# design (KEEPS_STATE: a field drawn after "SLVL 1000" or "CNUM 3" may
# rightly show nothing beyond the map); a field the run log calls constant
# ("A CONSTANT FIELD": no contour, its value said) is no finding.
# CONSTANT holds the words the run log calls constant.
drew_nothing() {  # from last
  local from=$1 last=$2 n pic before again=0 kept=0 nc=0 i
  [ "$last" -ge "$from" ] || return 0
  local shots=$PWD/PRTFIL
  local cmp_n=() cmp_what=() list=""
  before=ZZSW$((from - 1)).PNG
  for ((n = from; n <= last; n++)); do
    [ -n "${CHUNK[n]}" ] || continue  # not a word of the mode
    pic=ZZSW$n.PNG
    [ "${KEEPS[n]}" = 1 ] && kept=1
    if [ -e "PRTFIL/$pic" ]; then
      if [ "${KIND[n]}" != keep ] && [ "$again" = 0 ] && [ -e "PRTFIL/$before" ]; then
        nc=$((nc + 1)) cmp_n[nc]=$n cmp_what[nc]=prev
        list+="$shots/$pic	$shots/$before	all"$'\n'
      fi
      if [ "${KIND[n]}" = draw ] && [ "$onsample" = 1 ] && [ "$kept" = 0 ] && [ -e PRTFIL/ZZSWBARE.PNG ] &&
         [ -z "${CONSTANT[$n]+x}" ]; then
        nc=$((nc + 1)) cmp_n[nc]=$n cmp_what[nc]=bare
        list+="$shots/$pic	$shots/ZZSWBARE.PNG	frame"$'\n'
      fi
    fi
    before=$pic
    again=${AGAIN[n]}
  done
  [ "$nc" -gt 0 ] || return 0
  printf '%s' "$list" > compare.list
  "$PICTINK" - < compare.list > compare.ink
  local ink=()
  mapfile -t ink < compare.ink
  local named=() what=frame
  [ "$setup" = PLAN ] && what=map
  for ((i = 1; i <= nc; i++)); do
    n=${cmp_n[i]}
    [ "$VERDICTS" = 1 ] &&
      echo "VERDICT $name.$sample $n ${cmp_what[i]} ${WORD[n]} ink=${ink[i - 1]-}" >> "$WORK/verdict.$name.$sample"
    # A word is named once: drew nothing new against the picture before
    # it, or else nothing beyond the bare map or frame.
    [ "${ink[i - 1]-}" = 0 ] || continue
    if [ "${cmp_what[i]}" = prev ]; then
      named[n]=1
      printf 'sweep-words: word %s, mode %s (%s), %s, line "%s": status 0 and drew nothing (its picture is the one before it)\n' \
        "${WORD[n]}" "$name" "$setup" "$sample" "${LINE[n]}"
    elif [ -z "${named[n]-}" ]; then
      printf 'sweep-words: word %s, mode %s (%s), %s, line "%s": status 0 and drew nothing (the bare %s)\n' \
        "${WORD[n]}" "$name" "$setup" "$sample" "${LINE[n]}" "$what"
    fi
  done
}

# The first 200 bytes of a line, as REPLY.
first200() {
  local LC_ALL=C
  REPLY=${1:0:200}
}

# Runs one mode and sample run to the end of the word list, resuming
# after a run that stopped early, in the folder DIR (made, and removed at
# the end); writes its findings to $WORK/found.KEY and its run count to
# $WORK/runs.KEY.
sweep_one() {  # mode-name setup sample leaks(1: leak-checked) folder words(regex: the mode's words; "": all) pick("STRIDE OFFSET in|out": the words n with (n + OFFSET) % STRIDE = 0, or the others; "": all)
  local name=$1 setup=$2 sample=$3 leaks=$4 dir=$5 only_words=${6:-} pick=${7:-}
  [ "$LEAKS_OFF" -eq 1 ] && leaks=0
  local key="$name.$sample"
  local p_stride=0 p_off=0 p_side=""
  [ -z "$pick" ] || { read -r p_stride p_off p_side <<< "$pick"; key+=".$p_side"; }
  local from=1 runs=0 st last limit lastline what who ended n
  local err=() errall=() logsays=() l onsample=0 leak_line sanitizer_line ERROR_line first
  local -A CONSTANT=() HOLE=()
  [ "$sample" = "$GUIDE_SAMPLE" ] && onsample=1
  cd "$dir" || return
  # the macro's pieces
  HEAD="EMAC
$setup
"
  [ "$setup" = PLAN ] && HEAD+="MAP
"
  HEAD+="SAVS ZZSWBARE
$PRIOR
"
  CHUNK=() NEXTCHUNK=()
  local again_before=0 in_pick
  for ((n = 1; n <= nwords; n++)); do
    in_pick=1
    if [ "$p_stride" -gt 0 ]; then
      [ $(( (n + p_off) % p_stride )) -eq 0 ] || in_pick=0
      [ "$p_side" = in ] || in_pick=$((1 - in_pick))
    fi
    if [ "$in_pick" = 0 ] || { [ -n "$only_words" ] && ! [[ ${WORD[n]} =~ $only_words ]]; }; then
      CHUNK[n]="" NEXTCHUNK[n]=""
      continue
    fi
    CHUNK[n]="# SWEEP WORD $n
${LINE[n]}
SAVS ZZSW$n
"
    # the set-up again after the word before it in this run that moves
    local again_now=$again_before
    again_before=${AGAIN[n]}
    if [ "$again_now" = 1 ]; then
      NEXTCHUNK[n]="# SWEEP WORD $n
$setup
${LINE[n]}
SAVS ZZSW$n
"
    else
      NEXTCHUNK[n]=${CHUNK[n]}
    fi
  done
  : > "$WORK/found.$key"
  while :; do
    while [ "$from" -le "$nwords" ] && [ -z "${CHUNK[from]}" ]; do from=$((from + 1)); done
    [ "$from" -le "$nwords" ] || break
    write_macro "$from"
    # the log and the pictures of the run before
    rm -f ZORVANTIX.LOG PRTFIL/ZZSW[0-9]*.PNG compare.list compare.ink logsays
    limit=$(( (nwords - from + 1) * PER_WORD ))
    [ "$limit" -lt "$MIN_TIME" ] && limit=$MIN_TIME
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}${SWEEP_ASAN:+$SWEEP_ASAN:}detect_leaks=$leaks" \
      timeout -k 10 "$limit" ./zorvantix "$sample" 'ZZSWEEP.' >out 2>err
    st=$?
    runs=$((runs + 1))
    # The set-up's own note of an end off the file's grid (a mode's section
    # reaching past a regional run's edge) is said on standard error of every
    # run of the mode; it is judged with the set-up, not with the words.  So
    # is the note of a tendency (ISAL, INAD) in a time section over every
    # hour, blank at the file's last hour by design.
    err=()
    mapfile -t errall < err
    for l in "${errall[@]}"; do
      [[ $l == *"CROSS SECTION: THE END AT "*" IS OFF THE GRID - ITS DATA RUN FROM"* ]] && continue
      [[ $l == *"TIME SECTION: "*", THE FILE'S LAST, IS LEFT BLANK: A TENDENCY NEEDS A LATER HOUR" ]] && continue
      err+=("$l")
    done
    # The last word the run started (the run log writes a macro line's
    # words in columns), whether it reached the end mark, and the words
    # whose field was constant.
    last="" ended=0
    CONSTANT=()
    if [ -f ZORVANTIX.LOG ]; then
      awk '$1 == "#" && $2 == "SWEEP" && $3 == "WORD" { n = $4 }
        $1 == "#" && $2 == "SWEEP" && $3 == "END" { e = 1 }
        /[(]A CONSTANT FIELD[)]/ && n != "" { print n }
        / IS NOT IN THE FILE AT HOUR / && n != "" { print "HOLE " n }
        END { print "LAST " n; print "END " (e ? 1 : 0) }' ZORVANTIX.LOG > logsays
      mapfile -t logsays < logsays
      for l in "${logsays[@]}"; do
        case "$l" in
          "LAST "*) last=${l#LAST } ;;
          "END "*) ended=${l#END } ;;
          "HOLE "*) HOLE[${l#HOLE }]=1 ;;
          *) CONSTANT[$l]=1 ;;
        esac
      done
    fi
    lastline="" who="word "
    if [ -n "$last" ]; then lastline=${LINE[last]-} who="word ${WORD[last]-}"; fi
    # the first line that names a leak, a sanitizer or its error
    leak_line="" sanitizer_line=0 ERROR_line=""
    for l in "${err[@]}"; do
      [ -z "$leak_line" ] && [[ $l == *"ERROR: LeakSanitizer"* ]] && leak_line=$l
      [[ $l == *Sanitizer* || $l == *"runtime error:"* ]] && sanitizer_line=1
      [ -z "$ERROR_line" ] && [[ $l == *"ERROR: "* || $l == *"runtime error:"* ]] && ERROR_line=$l
    done
    first200 "${err[0]-}"
    first=$REPLY
    what=""
    if [ "$st" -eq 124 ] || [ "$st" -eq 137 ]; then
      what="no end within $limit s (hangs)"
    elif [ "$st" -gt 128 ]; then
      what="ended by signal $((st - 128))"
    elif [ -n "$leak_line" ]; then
      # Leaks are reported as the program ends: one of the words the run
      # held left them (SWEEP_WORDS running a part of them finds which).
      who="words $from to $last (${WORD[from]} to ${WORD[last]-})"
      first200 "$leak_line"
      what="leak report at the end of the run: $REPLY"
    elif [ "$sanitizer_line" = 1 ]; then
      first200 "$ERROR_line"
      what="sanitizer report: $REPLY"
    elif [ "$st" -ne 0 ] && [ "$st" -ne 3 ]; then
      what="status $st: $first"
    elif [ "$st" -eq 3 ] && [ "${#err[@]}" -ne 1 ]; then
      what="status 3 with ${#err[@]} lines on standard error"
    elif [ "$st" -eq 0 ] && [ "${#err[@]}" -gt 0 ]; then
      what="status 0 with standard error: $first"
    elif [ "$SEAM" = 1 ] && [ "$st" -eq 3 ] && [[ ${err[0]} =~ nothing\ was\ done\ \(status\ [0-9]*\) ]]; then
      what="status 3 with no reason: $first"
    fi
    if [ -z "$last" ] && [ "$name" = tsct ] && [ "$sample" = 26121200.CNV ] && [ "$st" -eq 3 ] &&
       [ "${#err[@]}" -eq 1 ] && [[ ${err[0]} == *"TIME SECTION: HOURS "*" NOT IN THE FILE"* ]]; then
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
      if [ "${#err[@]}" -gt 0 ]; then printf '%s\n' "${err[@]}"; fi > "$WORK/err.$key.$last"
      tail -5 ZORVANTIX.LOG > "$WORK/log.$key.$last" 2>/dev/null
    fi
    [ "$VERDICTS" = 1 ] && echo "VERDICT $key run from $from to ${last:-none}: status $st${what:+, $what}" >> "$WORK/verdict.$key"
    drew_nothing "$from" "$last" >> "$WORK/found.$key"
    # A run of the mode's words that holds every field at every hour: a
    # field said missing at an hour is a finding.
    if [ -n "$only_words" ]; then
      for n in "${!HOLE[@]}"; do
        printf 'sweep-words: word %s, mode %s (%s), %s, line "%s": a field said missing at an hour the run holds\n' \
          "${WORD[n]}" "$name" "$setup" "$sample" "${LINE[n]}" >> "$WORK/found.$key"
        grep -m 3 ' IS NOT IN THE FILE AT HOUR ' ZORVANTIX.LOG > "$WORK/err.$key.hole$n"
      done
    fi
    [ "$ended" = 1 ] && break
    from=$((last + 1))
  done
  echo "$runs" > "$WORK/runs.$key"
  cd "$WORK" && rm -rf "$dir"
}

printf -v start '%(%s)T' -1
if [ -n "$BULK" ]; then
  echo "sweep-words: runs p with (p + $ROTATION) % $PARTS = 0 with $BUILD, leak-checked (ZV_ROTATION=$ROTATION SWEEP_SANITIZED_PARTS=$PARTS), the others with $BULK"
fi
# The runs go JOBS at a time, in their order, each in a folder of its own:
# a copy of its build's folder, or the folder itself for the last run that
# needs it.
running=0
for ((j = 1; j <= njobs; j++)); do
  b=${JOB_BULK[j]}
  uses[b]=$((uses[b] - 1))
  dir=${FOLDER[b]}
  if [ "${uses[b]}" -gt 0 ]; then
    dir=$WORK/run.$j.${JOB_NAME[j]}.${JOB_SAMPLE[j]}
    cp -R "${FOLDER[b]}" "$dir"
  fi
  if [ "$running" -ge "$JOBS" ]; then
    wait -n
    running=$((running - 1))
  fi
  sweep_one "${JOB_NAME[j]}" "${JOB_SETUP[j]}" "${JOB_SAMPLE[j]}" "${JOB_LEAKS[j]}" "$dir" "${JOB_WORDS[j]}" "${JOB_PICK[j]}" &
  running=$((running + 1))
done
wait

shopt -s nullglob
found_files=("$WORK"/found.*)
found=0
if [ "${#found_files[@]}" -gt 0 ]; then
  sort "${found_files[@]}" > "$WORK/findings"
  mapfile -t findings < "$WORK/findings"
  found=${#findings[@]}
  [ "$found" -gt 0 ] && printf '%s\n' "${findings[@]}"
fi
verdict_files=("$WORK"/verdict.*)
[ "$VERDICTS" = 1 ] && [ "${#verdict_files[@]}" -gt 0 ] && sort -s -k2,2 "${verdict_files[@]}"
for f in "$WORK"/err.*; do
  echo "--- standard error of ${f#"$WORK"/err.}:"
  head -40 "$f"
  echo "--- the end of its run log:"
  cat "$WORK/log.${f#"$WORK"/err.}" 2>/dev/null
done
runs=0
for f in "$WORK"/runs.*; do
  read -r r < "$f" && runs=$((runs + r))
done
printf -v now '%(%s)T' -1
echo "sweep-words: $found findings in $runs runs ($nwords words x $nmodes modes x $nruns sample runs) in $(( now - start )) s"
[ "$found" -eq 0 ]
