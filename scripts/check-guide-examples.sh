#!/bin/bash
# check-guide-examples.sh BUILD [JOBS]: runs every example of the user guide
# in automatic mode and checks the outcome the guide states for it.
#
# The examples are the guide's lines that begin "$ " (the walk-through, run as
# written in one program folder, in their order: a line may use what an
# earlier one made) and the example column of the reference (each run as
# ./zorvantix 26121200.SYN 'EXAMPLE' in a fresh program folder, JOBS at a time,
# default the number of processors and at least 4: a run waits on its files
# part of the time, and beside other tests more folders get a fairer share).
# The outcome of a "$ " line is the line after it that begins "-> "; the
# outcome of a reference row is its fifth cell.
# A reference example "LINE1 // LINE2" is two lines of a macro (run by name).
# An outcome is one or more clauses separated by "; ":
#   draws the map alone        the saved picture shows the map and nothing more
#   draws a picture            the example's line, run from a macro and saved,
#                              differs from the bare map below the label lines
#                              in at least 30 pixels (ink beyond the map); every
#                              contour plot of the run draws the levels its
#                              range and interval give (the run log's "CTOUR
#                              PLOT" minimum, maximum and interval against its
#                              "CTOUR: LEVEL DRAWN" lines, and the levels it
#                              says cross too few edges to draw: one level for
#                              each interval of the range, one interval
#                              apart); and
#                              the same lines run as the second line of a
#                              macro, after a different picture, save the same
#                              picture, label lines included (see below)
#   keeps the picture before it  the line draws nothing of its own (a pause,
#                              a text screen automatic mode does not show, a
#                              setting for later lines): run as the second
#                              line of a macro after a picture, the picture
#                              saved after it is that picture, below the
#                              label lines
#   values A to B              DUMP of the line's first group: every value
#                              (missing ones left out) between A and B, and
#                              A and B the range of the values rounded out:
#                              each no further beyond the values' end than
#                              the place of its last significant digit, a
#                              tenth of the values' span or two hundredths of
#                              the end's size, whichever is most (990 to 1030
#                              for 996.1 to 1024.2, 3.92 to 4.08 for 4)
#   same values as LINE        DUMP of the line equals DUMP of LINE
#   same picture as LINE       the picture differs from that of LINE in no
#                              pixel below the label lines
#   dumps N values             DUMP of the line writes N values (thinning)
#   the run log says "TEXT"    ZORVANTIX.LOG holds TEXT
#   labels "TEXT"              the label lines of the picture (ZORVLBL.DAT)
#                              hold TEXT (blanks run together)
#   says "TEXT"                standard output or error holds TEXT
#   writes PATH                the file PATH exists afterwards
#   saves the picture NAME     PRTFIL/NAME.PNG exists and has ink beyond the map
#   fails with status N: "TEXT"  exit status N and TEXT on standard error or
#                              in the run log (every other example must end
#                              with status 0)
# The second-line run of a reference example is made in the program run of
# its first-line picture of the example before it in the same folder's list
# (its host): that macro holds the host's lines, SAVS, the example's lines,
# SAVS, so every picture example is run once as the first line of its own
# macro and once after another picture, in as many program runs as examples.
# A host is a picture example ("draws a picture") that ends with status 0
# and whose line sets no state that lines after it keep by design (the
# setting words below, a relative step); an example with no such host
# before it is run after $PRIOR in its own run, before its guest's lines.
# A line that keeps the picture before it is a guest, never a host.  The
# walk-through's lines follow $PRIOR.
# Every finding fails its example: the levels drawn, the second-line
# picture and the stated range alike.
# The one-line run of each example is made with BUILD's program (the
# sanitizer build under test.sh, leaks checked).  The macro runs that make
# the pictures and values may use another build of the same sources,
# GUIDE_PICTURE_BUILD (test.sh's optimised build: the same pictures, byte for
# byte, in a quarter of the time), when its program (or its built.stamp,
# left by scripts/build-release.sh after a complete build) is at least as new as
# BUILD's; a picture run that ends by a signal or a time-out fails its
# example.
# GUIDE_SANITIZED_PARTS=N (default 1: every example) makes the one-line
# runs of the reference examples with BUILD's program for a part of them
# only: the examples whose place in the list, plus the rotation R, is a
# multiple of N, and every example that states a refusal ("fails with
# status": the error paths, where a freed or unchecked buffer is likeliest);
# the other one-line runs use GUIDE_PICTURE_BUILD's program, whose outcome
# is checked alike (a sanitizer report needs BUILD's).  R is ZV_ROTATION,
# by default the number of commits of the checkout, so that successive
# commits run every part under the sanitizers in turn and a run of one
# commit is repeated as it was.  The walk-through's lines are chosen alike by their place in it.
# GUIDE_SHARD=I/N checks the I-th of N shares of the examples only (ctest
# runs the N shares as tests of their own, side by side): the reference
# examples whose place in the list, less one, leaves I - 1 divided by N, and
# in the first share the walk-through too.  The N shares together check
# every example once; the place, and so the sanitized part, is the same
# whichever share holds an example.  A share that holds no example fails.
# Every example must state an outcome.  GUIDE_DIR names another folder of
# guide sources to check (the check's own test uses it).  GUIDE_SURVEY=1 prints what each
# example did instead (status, ink, DUMP range) for writing outcomes.
# GUIDE_VERDICTS=1 prints besides, for every example, a line "VERDICT
# WHERE rc=.. ink=.. n=.. min=.. max=..: ok" (or the reason it failed): two
# versions of the check are compared by these lines.
set -u
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: scripts/check-guide-examples.sh BUILD [JOBS]   (BUILD: the build folder holding zorvantix and tools/)" >&2
  exit 2
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
JOBS=${2:-$(n=$(nproc 2>/dev/null || echo 4); [ "$n" -ge 4 ] && echo "$n" || echo 4)}
SURVEY=${GUIDE_SURVEY:-0}
VERDICTS=${GUIDE_VERDICTS:-0}
GUIDE=${GUIDE_DIR:-$ROOT/docs/guide}
INK_MIN=30
# The picture an example follows in its second-line run: a colour fill with
# a label request at the level current on opening (500 hPa: a field
# written without a level is fetched at the current level), whose settings
# must not reach the line after it.
PRIOR='RELH 500 CTFC LTM'
# Words that set what the lines after them keep by design (the level, layer,
# hour, map area, section, contour settings, parcel mode, page): a line
# holding one is no host for a second-line run.  Among them:
#   RSLV RSLY  set the level or layer (to the one SVLV or SVLY saved), as
#              SLVL and SLYR do
#   CNSM KSMO  the contour smoothing: a contour setting no line resets, as
#              CNUM
#   PPLS PMNS  the plus signs of the grid-value plot: on until PMNS
#   STOF STON  the statistics text of the display: off until STON
#   4PNL WIN#  the page of four panels and the panel drawn into: until 1PNL
#   FULG       every grid point shown and dumped: until NRMG
KEEPS='FULG|4PNL|WIN[1-4]|SLVL|SLYR|LAYR|LY[+-].*|SFHR|FHOR|SFHS|FHRS|SVLV|SVLY|RSLV|RSLY|LNW.*|CISV|CNUM|CNSM|KSMO|PPLS|PMNS|STOF|STON|TINC|AREA|XSCT|CROS|TSCT|TIME|PLAN|POPT|CSTMGRID|VTMP'
# Words after which a line has no second-line run after another example,
# one reason each:
#   OLAY      overlays the current picture
#   TINC      redraws the display with a new hour step
#   PLOTGC    draws over the map shown last
#   RCLR      sets the frame counter back to the one SCLR saved earlier in
#             the run: the line continues that frame, over what it shows
#   CSTMGRID  is refused after a macro's first command line
#   4PNL      sets up the page of four panels: on a page that already has
#             them (its own line run again) it draws into that page, whose
#             panel frame differs from a fresh one's in about 1350 pixels
# and a line beginning with a relative step (LV+1 alone redraws the display
# before it a level up).
REDRAWS='OLAY|TINC|PLOTGC|RCLR|CSTMGRID|4PNL'
# Between a host's lines and its guest's: back to the level the sample run
# opens at (a field written with a level makes it the current level, which
# the label lines show and a field written without one is fetched at).
RESET='SLVL 500'
# The pictures of the macro runs: the leaks of each line are found by its
# one-line run, which keeps the sanitizer's options as given.
PICTURE_ASAN="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The second-line pictures, made in their hosts' runs: KEY.png, and KEY.host
# naming the line it followed.
SECONDS_DIR=$WORK/second
mkdir -p "$SECONDS_DIR"
export ZV_KIT_HEADLESS=1
if [ ! -x "$BUILD/zorvantix" ] || [ ! -x "$BUILD/tools/pictink" ]; then
  echo "check-guide-examples: $BUILD has no zorvantix or tools/pictink" >&2
  exit 2
fi
PICBUILD=$BUILD
if [ -n "${GUIDE_PICTURE_BUILD:-}" ]; then
  if [ -x "$GUIDE_PICTURE_BUILD/zorvantix" ] && [ -x "$GUIDE_PICTURE_BUILD/tools/pictink" ] &&
     { [ ! "$BUILD/zorvantix" -nt "$GUIDE_PICTURE_BUILD/zorvantix" ] ||
       [ ! "$BUILD/zorvantix" -nt "$GUIDE_PICTURE_BUILD/built.stamp" ]; }; then
    PICBUILD=$(cd "$GUIDE_PICTURE_BUILD" && pwd)
  else
    echo "check-guide-examples: pictures made with $BUILD ($GUIDE_PICTURE_BUILD has no program or tools/pictink, or an older program)"
  fi
fi
PICTINK="$PICBUILD/tools/pictink"
PARTS=${GUIDE_SANITIZED_PARTS:-1}
[ "$PICBUILD" = "$BUILD" ] && PARTS=1
case "$PARTS" in ''|*[!0-9]*|0) PARTS=1 ;; esac
ROTATION=${ZV_ROTATION:-$(git -C "$ROOT" rev-list --count HEAD 2>/dev/null || echo 0)}
case "$ROTATION" in ''|*[!0-9]*) ROTATION=0 ;; esac
. "$ROOT/scripts/share.sh"
share_of "${GUIDE_SHARD:-}" check-guide-examples GUIDE_SHARD
# The folder is prepared by the picture build's tools (the typeset guide and
# the sample runs are the same files; the sanitizer build takes 20 s to
# typeset the guide), then its program and tools are BUILD's.
"$ROOT/scripts/prepare-folder.sh" "$PICBUILD" "$WORK/base" >/dev/null || exit 1
"$ROOT/scripts/link-program.sh" "$BUILD" "$WORK/base"
# Every example runs on the sample runs: without them (qdxwrite not built)
# no outcome can be checked, nor surveyed.
for run in 26121200.SYN 26121200.CNV; do
  if [ ! -s "$WORK/base/MODEL/$run" ]; then
    echo "check-guide-examples: no sample run $run (build $PICBUILD/tools/qdxwrite)" >&2
    exit 1
  fi
done
# The folder of the one-line runs outside the sanitized part.
if [ "$PARTS" -gt 1 ]; then
  cp -a "$WORK/base" "$WORK/base-pic"
  "$ROOT/scripts/link-program.sh" "$PICBUILD" "$WORK/base-pic"
fi
# The folder the reference examples' picture runs start from: the
# examples' own, its program that of the picture build.
cp -a "$WORK/base" "$WORK/base-picrun"
ln -sf "$PICBUILD/zorvantix" "$WORK/base-picrun/zorvantix"
# The prepared folders must draw and save the bare map with each program
# they are linked to: a folder that cannot (a sample run or set-up file not
# written whole) would fail every example for one reason, which is named
# here once, with what the program said and what the folder holds.
for probe in base base-picrun; do
  rm -rf "$WORK/probe"
  cp -a "$WORK/$probe" "$WORK/probe"
  printf 'EMAC\nMAP\nSAVS ZZGPROBE\n' > "$WORK/probe/MACROS/ZZGPROBE.CMD"
  (cd "$WORK/probe" && export ASAN_OPTIONS=$PICTURE_ASAN &&
   exec timeout 300 ./zorvantix 26121200.SYN 'ZZGPROBE.' > "$WORK/probe.out" 2>&1 < /dev/null)
  prc=$?
  if [ ! -s "$WORK/probe/PRTFIL/ZZGPROBE.PNG" ]; then
    {
      echo "check-guide-examples: the prepared folder ($probe, program $(readlink "$WORK/probe/zorvantix")) saves no map: status $prc"
      echo "--- its output:"; head -c 2000 "$WORK/probe.out"
      echo "--- its run log:"; tail -n 40 "$WORK/probe/ZORVANTIX.LOG" 2>/dev/null
      echo "--- the folder:"; (cd "$WORK/probe" && ls -lR MODEL USER 2>&1 | head -n 60)
    } >&2
    exit 1
  fi
done
rm -rf "$WORK/probe" "$WORK/probe.out"

# The examples: one record a line, fields separated by tabs:
#   where  kind(walk|ref)  shell-command  outcome
list="$WORK/examples"
for f in "$GUIDE"/*.txt; do
  awk -v src="$(basename "$f")" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function flush() { if (pending != "") { print pending "\t" outcome; pending = ""; outcome = "" } }
    /^\$ / { flush(); pending = src ":" NR "\twalk\t" substr($0, 3); next }
    /^-> / { if (pending != "") outcome = trim(substr($0, 4)); flush(); next }
    /^[|] / {
      flush()
      n = split($0, c, / [|] /)
      ex = trim(c[4]); oc = n >= 5 ? trim(c[5]) : ""
      if (ex != "-" && ex != "") print src ":" NR "\tref\t./zorvantix 26121200.SYN '"'"'" ex "'"'"'\t" oc
      next
    }
    { flush() }
    END { flush() }' "$f" >> "$list"
done
# The walk-through (in the first share), and the reference examples of this
# share, each after its place in the whole list.
: > "$WORK/walk"
[ "$SHARD_I" -eq 1 ] && grep -P '^[^\t]*\twalk\t' "$list" > "$WORK/walk"
awk -F'\t' -v i="$SHARD_I" -v k="$SHARD_N" '$2 == "ref" { ++n; if ((n - 1) % k == i - 1) print n "\t" $0 }' "$list" > "$WORK/ref"
total=$(( $(wc -l < "$WORK/walk") + $(wc -l < "$WORK/ref") ))
if [ "$SHARD_N" -gt 1 ]; then
  echo "check-guide-examples: share $SHARD_I of $SHARD_N (GUIDE_SHARD): $total of the $(wc -l < "$list") examples"
  if [ "$total" -eq 0 ]; then
    echo "check-guide-examples: share $SHARD_I of $SHARD_N holds no example" >&2
    exit 1
  fi
fi
echo "check-guide-examples: $total examples, $JOBS folders"
if [ "$PARTS" -gt 1 ]; then
  echo "check-guide-examples: one-line runs with $BUILD for the refusals and the walk-through's lines and reference examples n with (n + $ROTATION) % $PARTS = 0 (ZV_ROTATION=$ROTATION GUIDE_SANITIZED_PARTS=$PARTS), with $PICBUILD for the others"
fi

# The bare map of a scratch folder as it stands (the area it keeps), with
# the files $2 open (default the sample run): sets $map to its picture.  The
# map depends only on the files and the folder's kept display state (the
# map area and the display set-up files), so it is made once for each such
# state, in $WORK/maps under the checksum of the state.  Each folder's jobs
# keep the checksum of every state they have met, the state read by the
# shell itself, so that a state met before costs no process (a file with a
# NUL byte in it, which the shell cannot hold, is checksummed every time).
# Its run writes the folder's run log: the folder's own is read before.
mkdir -p "$WORK/maps"
declare -A MAP_KEYS=()
bare_map() {
  local dir=$1 files=${2:-26121200.SYN} f part state whole=1 key
  state=$files
  for f in "$dir"/*.CRD "$dir"/*.DSP "$dir"/DATA/*.DSP "$dir"/DATA/MAPTYPE.DAT; do
    [ -f "$f" ] || continue
    part=""
    IFS= read -r -d '' part < "$f" && whole=0
    state+=$'\n'"${f#"$dir"/}"$'\n'"$part"
  done
  if [ "$whole" = 1 ] && [ -n "${MAP_KEYS[$state]+set}" ]; then
    key=${MAP_KEYS[$state]}
  else
    key=$( (echo "$files"; cat "$dir"/*.CRD "$dir"/*.DSP "$dir"/DATA/*.DSP "$dir"/DATA/MAPTYPE.DAT 2>/dev/null) | cksum | tr ' ' _)
    [ "$whole" = 1 ] && MAP_KEYS[$state]=$key
  fi
  map=$WORK/maps/$key.png
  if [ ! -f "$map" ]; then
    printf 'EMAC\nMAP\nSAVS ZZGMAP\n' > "$dir/MACROS/ZZGMAP.CMD"
    (cd "$dir" && exec ./zorvantix $files 'ZZGMAP.' >/dev/null 2>&1)
    echo >> "$WORK/runs.$BASHPID"
    # written whole under a name of its own first: another folder may be
    # making the same map at the same time (the macro is left: the folder
    # is scratch)
    [ -f "$dir/PRTFIL/ZZGMAP.PNG" ] && mv -f "$dir/PRTFIL/ZZGMAP.PNG" "$WORK/maps/$key.$$.$BASHPID.png" &&
      mv -f "$WORK/maps/$key.$$.$BASHPID.png" "$map"
  fi
}

# A copy of folder $1 as $2 for the macro runs, its program that of the
# picture build (the folder the reference examples start from is kept so
# linked, ready to copy).
picture_copy() {
  [ -e "$2" ] && rm -rf "$2"
  if [ "$1" = "$WORK/base" ]; then
    cp -a "$WORK/base-picrun" "$2"
  else
    cp -a "$1" "$2"
    ln -sf "$PICBUILD/zorvantix" "$2/zorvantix"
  fi
}

# read_values GRIDS FIRST REPEATED OUT: the values GRIDS.OUT holds (numbers
# only, missing values left out), one a line, to OUT; with FIRST = 1 only
# those of the grids of the example's first run: the grids before the
# first one written by another line (the second line of a grid's heading
# names the line that wrote it), the first half of them where its lines ran
# again after $PRIOR (REPEATED = 1).  Sets vn to their count and, when there
# are any, vmin and vmax to the least and the greatest as "sort -g" orders
# them (text that is no number first, equal values by their text).  One
# awk does it all.
read_values() {
  local sum=$4.sum
  : > "$4"
  if [ ! -f "$1" ]; then vn=0; return 0; fi
  awk -v first="$2" -v repeated="$3" -v out="$4" '
    function before(an, av, as, bn, bv, bs) {
      if (an != bn) return an < bn
      if (an && av != bv) return av < bv
      return ("" as) < ("" bs)
    }
    function take(line,   t, k, i, v, num) {
      if (line !~ /^ *[-0-9.E+ ]+$/) return
      k = split(line, t, " ")
      for (i = 1; i <= k; ++i) {
        v = t[i] + 0
        if (!(v < 1e30 && v > -1e30)) continue
        print t[i] > out
        num = t[i] ~ /^[-+]?([0-9]|[.][0-9])/
        if (cnt++ == 0) { ln = hn = num; lv = hv = v; ls = hs = t[i]; continue }
        if (before(num, v, t[i], ln, lv, ls)) { ln = num; lv = v; ls = t[i] }
        if (before(hn, hv, hs, num, v, t[i])) { hn = num; hv = v; hs = t[i] }
      }
    }
    BEGIN { m = 0 }
    !first { take($0); next }
    { rec[++n] = $0 }
    n == 2 { if (m == 0) own = $0; else if ($0 != own) exit }
    /----END GRID----/ { for (i = 1; i <= n; ++i) keep[m, i] = rec[i]; len[m++] = n; n = 0 }
    END {
      if (first) {
        if (repeated) m = int(m / 2)
        for (g = 0; g < m; ++g) for (i = 1; i <= len[g]; ++i) take(keep[g, i])
      }
      print cnt + 0, ls, hs
    }' "$1" > "$sum"
  local n lo hi
  read -r n lo hi < "$sum"
  vn=${n:-0}
  if [ "$vn" -gt 0 ]; then vmin=$lo vmax=$hi; fi
}

# scan_log LOG OUT: whether the run log says a field was constant
# (log_constant 1 or 0) and the first of its contour plots whose levels are
# not those their range and interval give (log_levels, see
# scripts/contour-levels.awk), read by one awk.
printf '%s\n' 'index($0, "(A CONSTANT FIELD)") > 0 { print "=constant" }' > "$WORK/constant.awk"
scan_log() {
  log_constant=0 log_levels=""
  [ -f "$1" ] || return 0
  awk -f "$WORK/constant.awk" -f "$ROOT/scripts/contour-levels.awk" "$1" > "$2"
  local l
  while IFS= read -r l; do
    if [ "$l" = "=constant" ]; then log_constant=1; elif [ -z "$log_levels" ]; then log_levels=$l; fi
  done < "$2"
}

# slurp VAR FILE: the text of FILE (up to a NUL byte, if it holds one) in
# VAR, read by the shell; empty when there is no such file.
slurp() {
  local -n slurp_to=$1
  slurp_to=""
  [ -f "$2" ] && IFS= read -r -d '' slurp_to < "$2"
  return 0
}

# The label lines of a picture, as "tr -c '[:print:]' '\n' | tr -s ' '"
# gives them: every byte that is no printable character a line break, blanks
# run together; in $labels.
read_labels() {
  local LC_ALL=C parts
  labels=""
  [ -f "$1" ] || return 0
  mapfile -d '' parts < "$1"
  local IFS=$'\n'
  labels="${parts[*]}"
  labels=${labels//[^[:print:]]/$'\n'}
  while [[ "$labels" == *"  "* ]]; do labels=${labels//  / }; done
}

# A line with a relative step (FH+2, LV-1, ...): run a second time in the
# same program run it steps on from where its first run left, so it has no
# second-line run.
relative_step() { [[ " $1" =~ [\ /\&]+[A-Z]{1,4}[+-][0-9] ]]; }

# A line holding a word of $REDRAWS.
redraws_before() {
  local w
  for w in ${1//[\/&]/ }; do [[ "$w" =~ ^($REDRAWS)$ ]] && return 0; done
  return 1
}

# The lines of an example in a macro: "LINE1 // LINE2 // LINE3" sets $first
# to its lines but the last, one a line, and $last to the last.
macro_lines() {
  first="" last=$1
  if [[ "$1" == *" // "* ]]; then
    first="${1% // *}"
    first="${first// \/\/ /$'\n'}"$'\n'
    last="${1##* // }"
  fi
}

# check DIR SCRATCHFROM WHERE COMMAND OUTCOME [GUEST GUESTLINE GUESTDUMP]:
# runs COMMAND in DIR and checks OUTCOME; the macro runs for pictures and
# values go to copies of SCRATCHFROM (the folder as it was before the
# command).  GUEST names the example whose second-line run follows this one's
# lines in its first picture run (GUESTLINE its line, GUESTDUMP "dump" when
# it is run with DUMP).  Prints one "FAILED ..." line per failed example (or
# the survey line).
check() {
  local dir=$1 from=$2 where=$3 cmd=$4 outcome=$5
  local guest_key=${6:+${6//[^A-Za-z0-9.-]/_}} guest_line=${7:-} guest_dump=${8:-}
  local key=${where//[^A-Za-z0-9.-]/_}
  local s="$dir.s"
  local files="" line="" run=$cmd
  if [[ "$cmd" =~ ^\./zorvantix\ (.*)\ \'(.*)\'$ ]]; then
    files=${BASH_REMATCH[1]}
    line=${BASH_REMATCH[2]}
  fi
  # "LINE1 // LINE2": lines of a macro, run by its name
  if [[ "$line" == *" // "* ]]; then
    printf 'EMAC\n%s\n' "${line// \/\/ /$'\n'}" > "$dir/MACROS/ZZGEX.CMD"
    run="./zorvantix $files 'ZZGEX.'"
  fi
  [ -e "$dir/GRIDS.OUT" ] || [ -e "$dir/ZORVANTIX.LOG" ] && rm -f "$dir/GRIDS.OUT" "$dir/ZORVANTIX.LOG"
  # a line the shell would read as written (no quote in it, plain file
  # names) is run with no shell between
  if [[ "$run" =~ ^\./zorvantix\ ([A-Za-z0-9._/-]+(\ [A-Za-z0-9._/-]+)*)\ \'([^\']*)\'$ ]]; then
    local -a args
    read -r -a args <<< "${BASH_REMATCH[1]}"
    args+=("${BASH_REMATCH[3]}")
    (cd "$dir" && exec timeout 300 ./zorvantix "${args[@]}" > "$dir.out" 2> "$dir.err" < /dev/null)
  else
    (cd "$dir" && exec timeout 300 sh -c "$run" > "$dir.out" 2> "$dir.err" < /dev/null)
  fi
  local rc=$?
  echo >> "$WORK/runs.$BASHPID"
  # a picture and the values of the line, made from a macro in a copy
  local ink="-" vmin="-" vmax="-" vn=0
  # the picture checks of the example's own lines, made by its first picture run
  local picture_checked=0 levels_why="" second_why="" keeps_why="" picture_broke=""
  local picture_wanted=0 keeps=0
  case "$outcome" in *"draws a picture"*) picture_wanted=1 ;; esac
  case "$outcome" in *"keeps the picture before it"*) picture_wanted=1 keeps=1 ;; esac
  picture_run() {  # [dump]: with DUMP written before the line
    local dump=${1:-}
    picture_copy "$from" "$s"
    local first last
    macro_lines "$line"
    printf 'EMAC\n%s%s%s\nSAVS ZZGCHECK\n' "$first" "${dump:+DUMP }" "$last" > "$s/MACROS/ZZGCHECK.CMD"
    # The example's own picture checks are made by its first picture run,
    # which also holds the second-line run of its guest (or its own, after
    # $PRIOR, when it has no host).
    local own=0 after="" guest_last="" repeated=0
    if [ "$picture_wanted" = 1 ] && [ "$picture_checked" = 0 ]; then
      own=1
      if [ ! -f "$SECONDS_DIR/$key.host" ] && ! relative_step "$line" && ! redraws_before "$line"; then
        # no host: the same lines again after $PRIOR in this run (whose
        # picture a line that keeps it is compared with), before the
        # guest's lines, whose settings it must not follow
        after=$line
        repeated=1
        local save_prior=""
        [ "$keeps" = 1 ] && save_prior=$'SAVS ZZGPRIOR\n'
        printf '%s\n%s%s%s%s\nSAVS ZZGOWN\n' "$PRIOR" "$save_prior" "$first" "${dump:+DUMP }" "$last" >> "$s/MACROS/ZZGCHECK.CMD"
      fi
      if [ -n "$guest_key" ]; then
        after=$guest_line
        macro_lines "$guest_line"
        guest_last="${guest_dump:+DUMP }$last"
        printf '%s\n%s%s\nSAVS ZZGSECOND\n' "$RESET" "$first" "$guest_last" >> "$s/MACROS/ZZGCHECK.CMD"
        macro_lines "$line"
      fi
    fi
    [ -e "$s/GRIDS.OUT" ] && rm -f "$s/GRIDS.OUT"
    (cd "$s" && export ASAN_OPTIONS=$PICTURE_ASAN && exec timeout 300 ./zorvantix $files 'ZZGCHECK.' > /dev/null 2>&1 < /dev/null)
    local prc=$?
    echo >> "$WORK/runs.$BASHPID"
    [ "$prc" -ge 124 ] && [ -z "$picture_broke" ] &&
      picture_broke="its picture run (a macro holding its lines) ended with status $prc: a crash or a hang"
    # the values (of the example's first run only, when other lines ran
    # after it) and the run log, read before the bare map's run writes a
    # log of its own
    local firstonly=0
    [ -n "$after" ] && firstonly=1
    read_values "$s/GRIDS.OUT" "$firstonly" "$repeated" "$s.values"
    scan_log "$s/ZORVANTIX.LOG" "$s.scan"
    bare_map "$s" "$files"
    # a field of one value says so on the line under the label lines: that
    # line is no drawing of its own
    local rows=""
    [ "$log_constant" = 1 ] && rows=note
    # The pictures are compared by one pictink process: the ink beyond the
    # map, and for the example's own picture checks the second-line picture
    # against the one it follows or against the first-line picture.
    local compare="" inks=() pairs=""
    if [ -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then compare="$s/PRTFIL/ZZGCHECK.PNG"$'\t'"$map${rows:+$'\t'$rows}"$'\n'; else ink=0; fi
    if [ "$own" = 1 ]; then
      picture_checked=1
      levels_why=$log_levels
      if [ -n "$guest_key" ]; then
        if [ -f "$s/PRTFIL/ZZGSECOND.PNG" ]; then
          cp "$s/PRTFIL/ZZGSECOND.PNG" "$SECONDS_DIR/$guest_key.png"
        fi
        # the picture the guest follows (a guest that keeps it saves it
        # again): the example's own again when it ran after $PRIOR
        local followed="$s/PRTFIL/ZZGCHECK.PNG"
        [ "$repeated" = 1 ] && followed="$s/PRTFIL/ZZGOWN.PNG"
        [ -f "$followed" ] && cp "$followed" "$SECONDS_DIR/$guest_key.before.png"
        printf '%s\n' "$line" > "$SECONDS_DIR/$guest_key.host"
      fi
      local second="" before="" shown=""
      if [ -f "$SECONDS_DIR/$key.host" ]; then
        second="$SECONDS_DIR/$key.png"
        IFS= read -r before < "$SECONDS_DIR/$key.host"
        shown="$SECONDS_DIR/$key.before.png"
      elif [ "$repeated" = 1 ]; then
        second="$s/PRTFIL/ZZGOWN.PNG"
        before=$PRIOR
        shown="$s/PRTFIL/ZZGPRIOR.PNG"
      fi
      if [ "$keeps" = 1 ]; then
        # a line that draws nothing of its own leaves the picture before it
        if [ -z "$before" ]; then
          keeps_why="no run after another picture (it has no host)"
        elif [ ! -f "$second" ] || [ ! -f "$shown" ]; then
          keeps_why="no picture as the second line of a macro after $before"
        else
          compare+="$second"$'\t'"$shown"$'\n'
          pairs=keeps
        fi
      elif [ -n "$before" ] && [ -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then
        if [ ! -f "$second" ]; then
          second_why="no picture as the second line of a macro after $before"
        else
          compare+="$s/PRTFIL/ZZGCHECK.PNG"$'\t'"$second"$'\tall\n'
          pairs=second
        fi
      fi
    fi
    if [ -n "$compare" ]; then
      printf '%s' "$compare" > "$s.compare"
      "$PICTINK" - < "$s.compare" > "$s.ink"
      mapfile -t inks < "$s.ink"
      local i=0
      # (a picture that cannot be read counts -1)
      if [ -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then ink=${inks[0]:-}; i=1; fi
      if [ "$pairs" = keeps ]; then
        local dk=${inks[$i]:-}
        [ "$dk" -eq 0 ] || keeps_why="as the second line of a macro after $before it changes that picture in $dk pixels below the label lines"
      elif [ "$pairs" = second ]; then
        local d2=${inks[$i]:-}
        [ "$d2" -eq 0 ] || second_why="as the second line of a macro after $before its picture differs from its first-line picture in $d2 pixels"
      fi
    fi
  }
  local why=""
  if [ "$SURVEY" = 1 ]; then
    if [ -n "$line" ]; then
      picture_run dump
      local vals="n=$vn min=$vmin max=$vmax"
      picture_run
      echo "SURVEY $where rc=$rc ink=$ink $vals | $cmd | err=$(head -c 160 "$dir.err" | tr '\n' ' ')"
      rm -rf "$s" "$s".*
      return
    fi
    echo "SURVEY $where rc=$rc ink=$ink n=$vn min=$vmin max=$vmax | $cmd | err=$(head -c 160 "$dir.err" | tr '\n' ' ')"
    rm -rf "$s" "$s".*
    return
  fi
  [ -z "$outcome" ] && why="no outcome stated"
  local want_rc=0 clause rest errtext logtext outtext labels map
  local pictured=0 dump=""
  case "$outcome" in *"values "* | *"values") dump=dump ;; esac
  while [ -n "$outcome" ] && [ -z "$why" ]; do
    clause=${outcome%%; *}
    if [ "$clause" = "$outcome" ]; then outcome=""; else outcome=${outcome#*; }; fi
    case "$clause" in
      "fails with status "*)
        rest=${clause#fails with status }
        want_rc=${rest%%:*}
        rest=${rest#*: \"}
        rest=${rest%\"}
        slurp errtext "$dir.err"
        slurp logtext "$dir/ZORVANTIX.LOG"
        if [[ "$errtext" != *"$rest"* ]] && [[ "$logtext" != *"$rest"* ]]; then
          why="no \"$rest\" on standard error or in the run log"
        fi
        ;;
      "the run log says \""*)
        rest=${clause#the run log says \"}
        rest=${rest%\"}
        slurp logtext "$dir/ZORVANTIX.LOG"
        [[ "$logtext" == *"$rest"* ]] || why="the run log does not say \"$rest\""
        ;;
      "labels \""*)
        rest=${clause#labels \"}
        rest=${rest%\"}
        read_labels "$dir/ZORVLBL.DAT"
        [[ "$labels" == *"$rest"* ]] || why="the labels do not say \"$rest\""
        ;;
      "says \""*)
        rest=${clause#says \"}
        rest=${rest%\"}
        slurp outtext "$dir.out"
        slurp errtext "$dir.err"
        [[ "$outtext$errtext" == *"$rest"* ]] || why="the output does not say \"$rest\""
        ;;
      "writes "*)
        rest=${clause#writes }
        [ -e "$dir/$rest" ] || why="no file $rest"
        ;;
      "saves the picture "*)
        rest=${clause#saves the picture }
        if [ ! -f "$dir/PRTFIL/$rest.PNG" ]; then
          why="no picture PRTFIL/$rest.PNG"
        else
          picture_copy "$from" "$s"
          bare_map "$s" "${files%% *}"
          ink=$("$PICTINK" "$dir/PRTFIL/$rest.PNG" "$map")
          [ "$ink" -ge "$INK_MIN" ] || why="picture $rest has $ink pixels beyond the map"
        fi
        ;;
      "draws the map alone")
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        if [ ! -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then why="no picture was saved"; elif [ "$ink" -ge "$INK_MIN" ]; then why="the picture has $ink pixels beyond the map"; fi
        ;;
      "draws a picture")
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        if [ "$ink" -lt "$INK_MIN" ]; then
          why="the picture has $ink pixels beyond the map"
        elif [ -n "$levels_why" ]; then
          why="contour levels: $levels_why"
        elif [ -n "$second_why" ]; then
          why=$second_why
        fi
        ;;
      "keeps the picture before it")
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        [ -z "$keeps_why" ] || why=$keeps_why
        ;;
      "values "*" to "*)
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        rest=${clause#values }
        local lo=${rest% to *} hi=${rest#* to }
        local inside=0
        if [ "$vn" -gt 0 ]; then
          # status 1: the values reach beyond the stated range; 2: the
          # range is wider than their range rounded
          awk -v a="$vmin" -v b="$vmax" -v lo="$lo" -v hi="$hi" '
            # the place of the last significant digit of a number as written
            function unit(t,   m, e, u) {
              sub(/^[-+]/, "", t); e = 0
              if (match(t, /[eE][-+]?[0-9]+$/)) { e = substr(t, RSTART + 1) + 0; t = substr(t, 1, RSTART - 1) }
              if (index(t, ".")) { m = t; sub(/^[^.]*\./, "", m); u = 10 ^ -length(m) }
              else { u = 1; while (length(t) > 1 && substr(t, length(t)) == "0") { t = substr(t, 1, length(t) - 1); u *= 10 } }
              return u * 10 ^ e
            }
            BEGIN {
              if (!(a + 0 >= lo + 0 && b + 0 <= hi + 0)) exit 1
              # a value far from zero may be stated to two parts in a hundred
              span = b - a; tenth = span / 10
              ml = (a < 0 ? -a : a) / 50; mh = (b < 0 ? -b : b) / 50
              tl = unit(lo); if (tl < tenth) tl = tenth; if (tl < ml) tl = ml
              th = unit(hi); if (th < tenth) th = tenth; if (th < mh) th = mh
              exit (a - lo <= tl * 1.000001 && hi - b <= th * 1.000001) ? 0 : 2
            }'
          inside=$?
        fi
        if [ "$vn" -eq 0 ]; then
          why="DUMP wrote no values"
        elif [ "$inside" = 1 ]; then
          why="values $vmin to $vmax, not within $lo to $hi"
        elif [ "$inside" != 0 ]; then
          why="values $vmin to $vmax: the stated $lo to $hi is wider than their range rounded"
        fi
        ;;
      "same picture as "*)
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        rest=${clause#same picture as }
        if [ ! -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then
          why="no picture was saved"
        else
          cp "$s/PRTFIL/ZZGCHECK.PNG" "$s.mine.png"
          local keep2=$line
          line=$rest
          picture_run $dump
          line=$keep2
          if [ ! -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then
            why="no picture was saved for $rest"
          else
            local d
            d=$("$PICTINK" "$s.mine.png" "$s/PRTFIL/ZZGCHECK.PNG")
            [ "$d" -eq 0 ] || why="its picture differs from that of $rest in $d pixels"
          fi
        fi
        ;;
      "dumps "*" values")
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        rest=${clause#dumps }
        rest=${rest% values}
        [ "$vn" -eq "$rest" ] || why="DUMP wrote $vn values, not $rest"
        ;;
      "same values as "*)
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        rest=${clause#same values as }
        cp "$s.values" "$s.mine"
        local keep=$line
        line=$rest
        picture_run dump
        line=$keep
        if [ "$vn" -eq 0 ]; then
          why="DUMP of $rest wrote no values"
        elif ! awk '
            # the two lists line by line, as paste joins them
            FILENAME == ARGV[1] { a[++na] = $0; next }
            { b[++nb] = $0 }
            END {
              n = na > nb ? na : nb
              for (i = 1; i <= n; ++i) {
                if (i > na || i > nb) { bad = 1; continue }
                x = split(a[i] "\t" b[i], f)
                if (x != 2) bad = 1
                d = f[1] - f[2]; if (d < 0) d = -d; m = f[2] < 0 ? -f[2] : f[2]; if (d > 1e-6 * (m > 1 ? m : 1)) bad = 1
              }
              exit bad
            }' "$s.mine" "$s.values"; then
          why="its values differ from those of $rest"
        fi
        ;;
      *) why="unknown outcome \"$clause\"" ;;
    esac
  done
  [ -z "$why" ] && [ -n "$picture_broke" ] && why=$picture_broke
  if [ -z "$why" ] && [ "$rc" -ne "$want_rc" ]; then
    why="exit status $rc, not $want_rc: $(head -c 200 "$dir.err" | tr '\n' ' ')"
  fi
  [ -n "$why" ] && echo "FAILED $where: $cmd: $why"
  [ "$VERDICTS" = 1 ] && echo "VERDICT $where rc=$rc ink=$ink n=$vn min=$vmin max=$vmax: ${why:-ok}"
  # (the scratch folder and files go with the folder, before the next
  # example: one rm)
  return 0
}

# The walk-through: in order, in one folder (a copy before each line is the
# starting point of its picture run).
(
  [ -s "$WORK/walk" ] || exit 0
  cp -a "$WORK/base" "$WORK/w"
  i=0 linked=$BUILD
  while IFS=$'\t' read -r where kind cmd outcome; do
    i=$((i + 1))
    # Its one-line runs as the reference examples': the refusals and a
    # rotating part under BUILD's program, the others with the picture
    # build's (the folder, and what each line leaves in it, is one).
    want=$BUILD
    if [ "$PARTS" -gt 1 ] && [ $(( (i + ROTATION) % PARTS )) -ne 0 ] && [[ "$outcome" != *"fails with status"* ]]; then
      want=$PICBUILD
    fi
    [ "$want" = "$linked" ] || ln -sf "$want/zorvantix" "$WORK/w/zorvantix"
    linked=$want
    rm -rf "$WORK/wprev" "$WORK/w.s" "$WORK/w.s".*
    cp -a "$WORK/w" "$WORK/wprev"
    check "$WORK/w" "$WORK/wprev" "$where" "$cmd" "$outcome"
  done < "$WORK/walk"
) > "$WORK/out0" &
# Each folder's list, with the guest of each host (fields 5 to 7: the
# guest's place, line and "dump" when it is run with DUMP; "-" for none).
pair_guests() {
  awk -F'\t' -v keeps="^($KEEPS)\$" -v redraws="^($REDRAWS)\$" '
    function line_of(c) { return c ~ /^\.\/zorvantix [^ ]+ \x27.*\x27$/ ? substr(c, index(c, "\x27") + 1, length(c) - index(c, "\x27") - 1) : "" }
    function files_of(c) { sub(/^\.\/zorvantix /, "", c); sub(/ \x27.*$/, "", c); return c }
    function has_word(l, re,   t, n, i) {
      n = split(l, t, /[ \/&]+/)
      for (i = 1; i <= n; ++i) if (t[i] ~ re) return 1
      return 0
    }
    function keeps_state(l,   t, n, i) {
      if ((" " l) ~ /[ \/&]+[A-Z][A-Z]?[A-Z]?[A-Z]?[+-][0-9]/) return 1
      n = split(l, t, /[ \/&]+/)
      for (i = 1; i <= n; ++i) if (t[i] ~ keeps) return 1
      return 0
    }
    { w[NR] = $1; k[NR] = $2; c[NR] = $3; o[NR] = $4; l[NR] = line_of($3); f[NR] = files_of($3)
      pic = index($4, "draws a picture") > 0 && index($4, "fails with status") == 0 && l[NR] != ""
      # a line that draws nothing of its own is a guest (its picture is
      # the one before it), never a host
      keeper = index($4, "keeps the picture before it") > 0 && index($4, "fails with status") == 0 && l[NR] != ""
      g[NR] = "-"
      # a picture line that begins with a relative step (LV+1) is said to
      # redraw the display shown before it a level on; a step said to keep
      # the picture before it (FH+1: it draws nothing) is a guest as any
      step_first = l[NR] ~ /^[A-Z][A-Z]?[A-Z]?[A-Z]?[+-][0-9]/ && !keeper
      if ((pic || keeper) && open && l[open] != l[NR] && f[open] == f[NR] && !has_word(l[NR], redraws) && !step_first) { g[open] = NR; open = 0 }
      if (pic && !keeper && !keeps_state(l[NR])) open = NR
    }
    END {
      for (i = 1; i <= NR; ++i) {
        # (no field is empty: read joins the tabs around an empty one)
        oc = o[i] == "" ? "-" : o[i]
        if (g[i] == "-") { print w[i] "\t" k[i] "\t" c[i] "\t" oc "\t-\t-\t-"; continue }
        j = g[i]
        print w[i] "\t" k[i] "\t" c[i] "\t" oc "\t" w[j] "\t" l[j] "\t" (o[j] ~ /values( |$)/ ? "dump" : "-")
      }
    }'
}
for j in $(seq 1 "$JOBS"); do
  (
    while IFS=$'\t' read -r n where kind cmd outcome gwhere gline gdump; do
      [ -e "$WORK/f$j" ] && rm -rf "$WORK/f$j" "$WORK/f$j.s" "$WORK/f$j.s".*
      if [ "$PARTS" -gt 1 ] && [ $(( (n + ROTATION) % PARTS )) -ne 0 ] && [[ "$outcome" != *"fails with status"* ]]; then
        cp -a "$WORK/base-pic" "$WORK/f$j"
      else
        cp -a "$WORK/base" "$WORK/f$j"
      fi
      [ "$gwhere" = - ] && gwhere="" && gline=""
      [ "$gdump" = - ] && gdump=""
      [ "$outcome" = - ] && outcome=""
      check "$WORK/f$j" "$WORK/base" "$where" "$cmd" "$outcome" "$gwhere" "$gline" "$gdump"
    done < <(awk -v j="$j" -v n="$JOBS" '(NR - 1) % n == j - 1' "$WORK/ref" > "$WORK/ref.$j"
             cut -f2- "$WORK/ref.$j" | pair_guests | paste <(cut -f1 "$WORK/ref.$j") -)
  ) > "$WORK/out$j" &
done
wait
cat "$WORK"/out[0-9]* > "$WORK/failed"
if [ "$SURVEY" = 1 ]; then
  sort -t: -k1,1 -k2,2n "$WORK/failed"
  exit 0
fi
failed=$(grep -c '^FAILED' "$WORK/failed")
sort -t: -k1,1 -k2,2n "$WORK/failed"
echo "check-guide-examples: $(cat "$WORK"/runs.* 2>/dev/null | wc -l) program runs"
echo "check-guide-examples: $failed of $total failed"
[ "$failed" -eq 0 ]
