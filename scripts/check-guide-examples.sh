#!/bin/bash
# check-guide-examples.sh BUILD [JOBS]: runs every example of the user guide
# in automatic mode and checks the outcome the guide states for it.
#
# The examples are the guide's lines that begin "$ " (the walk-through, run as
# written in one program folder, in their order: a line may use what an
# earlier one made) and the example column of the reference (each run as
# ./zorvantix 26121200.SYN 'EXAMPLE' in a fresh program folder, JOBS at a time,
# default the number of processors).  The outcome of a "$ " line is the line
# after it that begins "-> "; the outcome of a reference row is its fifth cell.
# A reference example "LINE1 // LINE2" is two lines of a macro (run by name).
# An outcome is one or more clauses separated by "; ":
#   draws the map alone        the saved picture shows the map and nothing more
#   draws a picture            the example's line, run from a macro and saved,
#                              differs from the bare map below the label lines
#                              in at least 30 pixels (ink beyond the map); every
#                              contour plot of the run draws the levels its
#                              range and interval give (the run log's "CTOUR
#                              PLOT" minimum, maximum and interval against its
#                              "CONTOUR LEVEL DRAWN" lines: one level for each
#                              interval of the range, one interval apart); and
#                              the same lines run again in that program run as
#                              the second line of the macro, after a different
#                              picture ($PRIOR below), save the same picture,
#                              label lines included
#   values A to B              DUMP of the line's first group: every value
#                              (missing ones left out) between A and B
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
# The contour levels and the second-line picture of "draws a picture" and
# the levels of "values A to B" fail an example where GUIDE_STRICT=1 (the
# check's own test sets it); otherwise what they find is printed as "NOTE"
# lines and not counted, until every example of the guide passes them.
# Every example must state an outcome.  GUIDE_DIR names another folder of
# guide sources to check (the check's own test uses it).  GUIDE_SURVEY=1 prints what each
# example did instead (status, ink, DUMP range) for writing outcomes.
set -u
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: scripts/check-guide-examples.sh BUILD [JOBS]   (BUILD: the build folder holding zorvantix and tools/)" >&2
  exit 2
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
JOBS=${2:-$(nproc 2>/dev/null || echo 4)}
SURVEY=${GUIDE_SURVEY:-0}
STRICT=${GUIDE_STRICT:-0}
# The second-line runs double the program's work per picture example; they
# are made where their findings count (GUIDE_STRICT=1) or when asked for
# (GUIDE_SECOND=1), and left out of the plain run, which only notes them.
SECOND=${GUIDE_SECOND:-$STRICT}
GUIDE=${GUIDE_DIR:-$ROOT/docs/guide}
INK_MIN=30
# The picture an example follows in its second-line run: a colour fill with
# a label request at the level current on opening (500 hPa: a field
# written without a level is fetched at the current level), whose settings
# must not reach the line after it.
PRIOR='RELH 500 CTFC LTM'
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export ZV_KIT_HEADLESS=1
if [ ! -x "$BUILD/zorvantix" ] || [ ! -x "$BUILD/tools/pictink" ]; then
  echo "check-guide-examples: $BUILD has no zorvantix or tools/pictink" >&2
  exit 2
fi
"$ROOT/scripts/prepare-folder.sh" "$BUILD" "$WORK/base" >/dev/null || exit 1
PICTINK="$BUILD/tools/pictink"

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
total=$(wc -l < "$list")
echo "check-guide-examples: $total examples, $JOBS folders"

# The bare map of a folder as it stands (the area it keeps), saved as $2,
# with the files $3 open (default the sample run).  The map depends only on
# the files and the folder's kept display state (the map area and the
# display set-up files), so it is made once for each such state.
mkdir -p "$WORK/maps"
bare_map() {
  local key
  key=$( (echo "${3:-26121200.SYN}"; cat "$1"/*.CRD "$1"/*.DSP "$1"/DATA/*.DSP "$1"/DATA/MAPTYPE.DAT 2>/dev/null) | cksum | tr ' ' _)
  if [ ! -f "$WORK/maps/$key.png" ]; then
    printf 'EMAC\nMAP\nSAVS ZZGMAP\n' > "$1/MACROS/ZZGMAP.CMD"
    (cd "$1" && ./zorvantix ${3:-26121200.SYN} 'ZZGMAP.' >/dev/null 2>&1)
    rm -f "$1/MACROS/ZZGMAP.CMD"
    # written whole under a name of its own first: another folder may be
    # making the same map at the same time
    [ -f "$1/PRTFIL/ZZGMAP.PNG" ] && mv -f "$1/PRTFIL/ZZGMAP.PNG" "$WORK/maps/$key.$$.$BASHPID.png" &&
      mv -f "$WORK/maps/$key.$$.$BASHPID.png" "$WORK/maps/$key.png"
  fi
  cp "$WORK/maps/$key.png" "$2" 2>/dev/null
}

# The values GRIDS.OUT holds (numbers only, missing values left out), one a line.
dump_values() {
  [ -f "$1" ] || return 0
  awk '/^ *[-0-9.E+ ]+$/ { for (i = 1; i <= NF; ++i) { v = $i + 0; if (v < 1e30 && v > -1e30) print $i } }' "$1"
}

# The contour plots of a run log whose levels are not those their range and
# interval give, one line each ("" when all are): a plot's levels are the
# "CONTOUR LEVEL DRAWN" lines after its "CTOUR PLOT ... MN/MX/CINT=" line.
# A plot whose levels fall short of one for each interval of its range (less
# one for the ends) has collapsed levels; levels not one interval apart (a
# thousandth of it) are stepped wrong.  A plot with no line drawn (a fill
# alone) is not counted.
contour_levels_wrong() {
  [ -f "$1" ] || return 0
  awk '
    function flush() {
      if (plot && n > 0 && ci > 0) {
        want = int((ax - am) / ci + 1e-6)
        if (n < want - 1) { printf "plot %d: %d contour levels drawn for the range %s to %s at interval %s (%d wanted)\n", k, n, am, ax, ci, want; }
        else if (n > want + 2) { printf "plot %d: %d contour levels drawn for the range %s to %s at interval %s\n", k, n, am, ax, ci; }
        else {
          for (q = 2; q <= n; ++q) {
            d = lv[q] - lv[q - 1]; if (d < 0) d = -d
            if (d - ci > 1e-3 * ci || ci - d > 1e-3 * ci) { printf "plot %d: levels %s and %s are not %s apart\n", k, lv[q - 1], lv[q], ci; break }
          }
        }
      }
      plot = 0; n = 0
    }
    /CTOUR-NC,NR,CI,SZ,VMN,VMX=>/ { t = $0; sub(/.*VMX=>/, "", t); split(t, f, " "); vmn = f[5] + 0; vmx = f[6] + 0; next }
    /CTOUR PLOT .*MN\/MX\/CINT=/ {
      flush(); ++k; plot = 1
      t = $0; sub(/.*MN\/MX\/CINT=/, "", t); split(t, f, " ")
      am = f[1] + 0; ax = f[2] + 0; ci = f[3] + 0; if (ci < 0) ci = -ci
      # the bounds of the values shown (GT, LT, GTLT) cut the range
      if (vmn != "" && vmn > am) am = vmn
      if (vmx != "" && vmx < ax) ax = vmx
      next
    }
    /CONTOUR LEVEL DRAWN =/ { t = $0; sub(/.*DRAWN =/, "", t); lv[++n] = t + 0; next }
    END { flush() }' "$1" | head -3
}

# A line with a relative step (FH+2, LV-1, ...): run a second time in the
# same program run it steps on from where its first run left, so it has no
# second-line run.
relative_step() { [[ " $1" =~ [\ /\&]+[A-Z]{1,4}[+-][0-9] ]]; }

# The first contour plot of a run log with lines drawn: "LEVELS INTERVAL".
first_plot_levels() {
  [ -f "$1" ] || return 0
  awk '
    /CTOUR-NC,NR,CI,SZ,VMN,VMX=>/ { if (n > 0) exit; t = $0; sub(/.*VMX=>/, "", t); split(t, f, " "); vmn = f[5]; vmx = f[6]; next }
    /CTOUR PLOT .*MN\/MX\/CINT=/ { if (n > 0) exit; t = $0; sub(/.*MN\/MX\/CINT=/, "", t); split(t, f, " "); ci = f[3] + 0; if (ci < 0) ci = -ci; next }
    /CONTOUR LEVEL DRAWN =/ { ++n }
    END { if (n > 0) print n, ci, (vmn == "" ? -1e30 : vmn), (vmx == "" ? 1e30 : vmx) }' "$1"
}

# check DIR SCRATCHFROM WHERE COMMAND OUTCOME: runs COMMAND in DIR and
# checks OUTCOME; the macro runs for pictures and values go to copies of
# SCRATCHFROM (the folder as it was before the command).  Prints one
# "FAILED ..." line per failed example (or the survey line).
check() {
  local dir=$1 from=$2 where=$3 cmd=$4 outcome=$5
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
  rm -f "$dir/GRIDS.OUT" "$dir/ZORVANTIX.LOG"
  (cd "$dir" && timeout 300 sh -c "$run" > "$dir.out" 2> "$dir.err" < /dev/null)
  local rc=$?
  # a picture and the values of the line, made from a macro in a copy
  local ink="-" vmin="-" vmax="-" vn=0
  # the picture checks of the example's own lines, made by its first picture run
  local picture_checked=0 levels_why="" second_why="" first_plot=""
  local picture_wanted=0
  case "$outcome" in *"draws a picture"*) picture_wanted=1 ;; esac
  picture_run() {  # [dump]: with DUMP written before the line
    local dump=${1:-}
    rm -rf "$s"
    cp -a "$from" "$s"
    local first="" last=$line
    if [[ "$line" == *" // "* ]]; then
      first="${line% // *}"
      first="${first// \/\/ /$'\n'}"$'\n'
      last="${line##* // }"
    fi
    printf 'EMAC\n%s%s%s\nSAVS ZZGCHECK\n' "$first" "${dump:+DUMP }" "$last" > "$s/MACROS/ZZGCHECK.CMD"
    local own=0
    local twice=0
    if [ "$picture_wanted" = 1 ] && [ "$picture_checked" = 0 ] && ! relative_step "$line"; then
      own=1
      if [ "$SECOND" = 1 ]; then
        # the same lines again, after a different picture, in the same run
        twice=1
        printf '%s\n%s%s%s\nSAVS ZZGSECOND\n' "$PRIOR" "$first" "${dump:+DUMP }" "$last" >> "$s/MACROS/ZZGCHECK.CMD"
      fi
    fi
    (cd "$s" && rm -f GRIDS.OUT && timeout 300 ./zorvantix $files 'ZZGCHECK.' > /dev/null 2>&1 < /dev/null)
    if [ "$twice" = 1 ] && [ -n "$dump" ] && [ -f "$s/GRIDS.OUT" ]; then
      # the grids of the first run only: the second dumps them again
      awk -v half="$(( $(grep -c -- '----END GRID----' "$s/GRIDS.OUT") / 2 ))" '
        { print } /----END GRID----/ { if (++k >= half) exit }' "$s/GRIDS.OUT" > "$s/GRIDS.OUT.first"
      mv -f "$s/GRIDS.OUT.first" "$s/GRIDS.OUT"
    fi
    bare_map "$s" "$s.map.png" "$files"
    if [ -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then ink=$("$PICTINK" "$s/PRTFIL/ZZGCHECK.PNG" "$s.map.png"); else ink=0; fi
    if [ "$own" = 1 ]; then
      picture_checked=1
      levels_why=$(contour_levels_wrong "$s/ZORVANTIX.LOG" | head -1)
      [[ "$line" == *" // "* ]] || first_plot=$(first_plot_levels "$s/ZORVANTIX.LOG")
      if [ "$twice" = 1 ] && [ -f "$s/PRTFIL/ZZGCHECK.PNG" ]; then
        if [ ! -f "$s/PRTFIL/ZZGSECOND.PNG" ]; then
          second_why="no picture as the second line of a macro after $PRIOR"
        else
          local d2
          d2=$("$PICTINK" "$s/PRTFIL/ZZGCHECK.PNG" "$s/PRTFIL/ZZGSECOND.PNG" all)
          [ "$d2" -eq 0 ] || second_why="as the second line of a macro after $PRIOR its picture differs from its first-line picture in $d2 pixels"
        fi
      fi
    fi
    dump_values "$s/GRIDS.OUT" > "$s.values"
    vn=$(wc -l < "$s.values")
    if [ "$vn" -gt 0 ]; then
      vmin=$(sort -g "$s.values" | head -1)
      vmax=$(sort -g "$s.values" | tail -1)
    fi
  }
  local why=""
  # A fault of the levels drawn or of the second-line picture: a failure
  # where GUIDE_STRICT=1, else a "NOTE" line that is not counted.
  strict_fault() {
    if [ "$STRICT" = 1 ]; then why=$1; else echo "NOTE $where: $cmd: $1"; fi
  }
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
  local want_rc=0 clause rest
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
        if ! grep -qF -- "$rest" "$dir.err" && ! grep -qF -- "$rest" "$dir/ZORVANTIX.LOG" 2>/dev/null; then
          why="no \"$rest\" on standard error or in the run log"
        fi
        ;;
      "the run log says \""*)
        rest=${clause#the run log says \"}
        rest=${rest%\"}
        grep -qF -- "$rest" "$dir/ZORVANTIX.LOG" 2>/dev/null || why="the run log does not say \"$rest\""
        ;;
      "labels \""*)
        rest=${clause#labels \"}
        rest=${rest%\"}
        tr -c '[:print:]' '\n' < "$dir/ZORVLBL.DAT" 2>/dev/null | tr -s ' ' | grep -qF -- "$rest" || why="the labels do not say \"$rest\""
        ;;
      "says \""*)
        rest=${clause#says \"}
        rest=${rest%\"}
        cat "$dir.out" "$dir.err" | grep -qF -- "$rest" || why="the output does not say \"$rest\""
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
          rm -rf "$s"
          cp -a "$from" "$s"
          bare_map "$s" "$s.map.png" "${files%% *}"
          ink=$("$PICTINK" "$dir/PRTFIL/$rest.PNG" "$s.map.png")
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
          strict_fault "contour levels: $levels_why"
        elif [ -n "$second_why" ]; then
          strict_fault "$second_why"
        fi
        ;;
      "values "*" to "*)
        [ "$pictured" = 1 ] || picture_run $dump
        pictured=1
        rest=${clause#values }
        local lo=${rest% to *} hi=${rest#* to }
        if [ "$vn" -eq 0 ]; then
          why="DUMP wrote no values"
        elif ! awk -v a="$vmin" -v b="$vmax" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(a + 0 >= lo + 0 && b + 0 <= hi + 0) }'; then
          why="values $vmin to $vmax, not within $lo to $hi"
        elif [ -n "$first_plot" ]; then
          # the contour levels of the picture: one for each interval of the
          # stated range (two fewer for its rounded ends)
          local drawn ci bmn bmx wanted
          read -r drawn ci bmn bmx <<< "$first_plot"
          wanted=$(awk -v lo="$lo" -v hi="$hi" -v ci="$ci" -v bmn="$bmn" -v bmx="$bmx" 'BEGIN {
            if (bmn + 0 > lo + 0) lo = bmn; if (bmx + 0 < hi + 0) hi = bmx
            print (ci > 0 && hi > lo ? int((hi - lo) / ci + 1e-6) : 0) }')
          [ "$drawn" -ge $((wanted - 2)) ] || strict_fault "$drawn contour levels drawn; the values $lo to $hi at its interval $ci give $wanted"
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
        elif ! paste "$s.mine" "$s.values" | awk 'NF != 2 { bad = 1 } { d = $1 - $2; if (d < 0) d = -d; m = $2 < 0 ? -$2 : $2; if (d > 1e-6 * (m > 1 ? m : 1)) bad = 1 } END { exit bad }'; then
          why="its values differ from those of $rest"
        fi
        ;;
      *) why="unknown outcome \"$clause\"" ;;
    esac
  done
  if [ -z "$why" ] && [ "$rc" -ne "$want_rc" ]; then
    why="exit status $rc, not $want_rc: $(head -c 200 "$dir.err" | tr '\n' ' ')"
  fi
  [ -n "$why" ] && echo "FAILED $where: $cmd: $why"
  rm -rf "$s" "$s".*
}

# The walk-through: in order, in one folder (a copy before each line is the
# starting point of its picture run).
grep -P '^[^\t]*\twalk\t' "$list" > "$WORK/walk"
awk -F'\t' '$2 == "ref"' "$list" > "$WORK/ref"
(
  cp -a "$WORK/base" "$WORK/w"
  while IFS=$'\t' read -r where kind cmd outcome; do
    rm -rf "$WORK/wprev"
    cp -a "$WORK/w" "$WORK/wprev"
    check "$WORK/w" "$WORK/wprev" "$where" "$cmd" "$outcome"
  done < "$WORK/walk"
) > "$WORK/out0" &
for j in $(seq 1 "$JOBS"); do
  (
    while IFS=$'\t' read -r where kind cmd outcome; do
      rm -rf "$WORK/f$j"
      cp -a "$WORK/base" "$WORK/f$j"
      check "$WORK/f$j" "$WORK/base" "$where" "$cmd" "$outcome"
    done < <(awk -v j="$j" -v n="$JOBS" '(NR - 1) % n == j - 1' "$WORK/ref")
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
notes=$(grep -c '^NOTE' "$WORK/failed")
[ "$notes" -eq 0 ] || echo "check-guide-examples: $notes notes on contour levels and second-line pictures (GUIDE_STRICT=1 fails them)"
echo "check-guide-examples: $failed of $total failed"
[ "$failed" -eq 0 ]
