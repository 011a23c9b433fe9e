#!/bin/sh
# vs_grads.sh BUILD [RUNS]: start-to-picture wall time of ZORVANTIX against
# GrADS (Debian package `grads`, used only as a reference) for the same
# 500 hPa height contour map, 800 x 600 pixels, drawn from the same analytic
# field (tools/fieldpair writes it as a QDX file and as a GrADS data set).
#
# Two grids over the same area (140W-50W, 15N-65N): 91 x 51 at 1 degree and
# 361 x 201 at 0.25 degree.  For each: one untimed run of each program (it
# must produce its picture), then RUNS runs of each in turn (default 7),
# ZORVANTIX and GrADS alternating; prints the median of each and the ratio
# ZORVANTIX / GrADS, and the same of the processor time (user + system, when
# /usr/bin/time is there).  ZORVANTIX runs in automatic mode, headless, with the
# macro "HGHT 500" + "SAVS"; GrADS runs as `grads -blc`.
#
# BUILD is a build folder with zorvantix and tools/fieldpair (a Release build
# for figures worth quoting).  Exits 0 with a message when grads is absent.
# GRIDS, when set, replaces the two grids: "NX NY STEP" triples separated by
# commas (GRIDS="3600 1801 0.1" bench/vs_grads.sh BUILD: the 0.1-degree
# globe; a grid of 359 degrees or more goes round the earth from 90S 0E).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: bench/vs_grads.sh BUILD [RUNS]" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
RUNS=${2:-7}
if ! command -v grads >/dev/null 2>&1; then
  echo "vs_grads: grads is not installed (Debian package grads); skipped"
  exit 0
fi
for f in "$BUILD/zorvantix" "$BUILD/tools/fieldpair"; do
  if [ ! -x "$f" ]; then
    echo "vs_grads: $f not built" >&2
    exit 2
  fi
done
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# Wall time of one run in seconds (its output thrown away) on standard
# output.  With python3, the run functions start the program under $TIMEDBY,
# which takes the program's own wall time (from its start to its end, the
# timer's start-up left out) and its processor time (user + system, the
# operating system's accounting of the finished process, in microseconds),
# and the processor time is appended to the file CPUFILE.
TIMEDBY=
if command -v python3 >/dev/null 2>&1; then
  cat > "$TMP/timed.py" <<'PYEOF'
import os, sys, time
out = sys.argv[1]
# posix_spawn: the child runs nothing of this timer before the program
# starts (a fork would count the copy of the timer's memory to the child)
prog = sys.argv[2]
if os.sep not in prog:
    for d in os.environ.get("PATH", "").split(os.pathsep):
        if os.access(os.path.join(d, prog), os.X_OK):
            prog = os.path.join(d, prog)
            break
t0 = time.monotonic()
pid = os.posix_spawn(prog, sys.argv[2:], os.environ)
_, status, ru = os.wait4(pid, 0)
t1 = time.monotonic()
with open(out, "w") as f:
    f.write("%.6f %.6f\n" % (t1 - t0, ru.ru_utime + ru.ru_stime))
sys.exit(os.waitstatus_to_exitcode(status) if status else 0)
PYEOF
  TIMEDBY="python3 $TMP/timed.py $TMP/cpu.one"
fi
walltime() {
  rm -f "$TMP/cpu.one"
  s=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  e=$(date +%s%N)
  if [ -s "$TMP/cpu.one" ]; then
    awk '{printf "%.4f\n", $2}' "$TMP/cpu.one" >> "$CPUFILE"
    awk '{printf "%.4f\n", $1}' "$TMP/cpu.one"
  else
    echo "$s $e" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}'
  fi
}
median() {
  sort -n "$1" | awk '{t[NR]=$1} END {print (NR%2)?t[(NR+1)/2]:(t[NR/2]+t[NR/2+1])/2}'
}

# One program folder per grid: the default folder with a window whose
# picture area is 800 x 600 (settings lines 100-102: not maximised, width,
# height; the command bar and the status bar take 52 pixels).
prepare() {
  dir=$1
  mkdir -p "$dir"
  cp -R "$ROOT/program/." "$dir/"
  ln -sf "$BUILD/zorvantix" "$dir/zorvantix"
  sed -i '100s/.*/0/;101s/.*/   800/;102s/.*/   652/' "$dir/USER/ZORVCFG.DAT"
  printf 'HGHT 500\nSAVS Z500\n' > "$dir/MACROS/Z500.CMD"
  cat > "$dir/grads/plot.gs" <<'EOF'
'open z500.ctl'
'set mpdset mres'
'set gxout contour'
'set cint 50'
'd z'
'draw title 500 hPa height'
'printim z500.png x800 y600 white'
'quit'
EOF
}

zv_run() { (cd "$1" && ZV_KIT_HEADLESS=1 exec $TIMEDBY ./zorvantix 26121200.LL3 Z500.); }
grads_run() { (cd "$1/grads" && exec $TIMEDBY grads -blc "run plot.gs"); }

status=0
GRIDS=${GRIDS:-91 51 1,361 201 0.25}
OLDIFS=$IFS
IFS=,
set -- $GRIDS
IFS=$OLDIFS
for grid in "$@"; do
  set -- $grid
  label="$1 x $2 ($3 degree)"
  dir="$TMP/g$1"
  mkdir -p "$dir"
  "$BUILD/tools/fieldpair" "$1" "$2" "$3" "$dir" >/dev/null
  prepare "$dir"
  rm -f "$dir/PRTFIL/Z500.PNG" "$dir/grads/z500.png"
  zv_run "$dir" >/dev/null 2>&1 || true
  grads_run "$dir" >/dev/null 2>&1 || true
  if [ ! -s "$dir/grads/z500.png" ]; then
    echo "vs_grads: $label: GrADS made no picture; skipped"
    status=1
    continue
  fi
  if [ ! -s "$dir/PRTFIL/Z500.PNG" ]; then
    why=$(grep -i -m1 -e 'OUT OF RANGE' -e 'ERROR' -e 'UNABLE' "$dir/ZORVANTIX.LOG" 2>/dev/null | sed 's/^ *//')
    echo "vs_grads: $label: ZORVANTIX made no picture (${why:-see its run log}); not measured"
    status=1
    continue
  fi
  : > "$dir/t.zv"
  : > "$dir/t.gr"
  : > "$dir/c.zv"
  : > "$dir/c.gr"
  i=0
  while [ $i -lt "$RUNS" ]; do
    CPUFILE="$dir/c.zv" walltime zv_run "$dir" >> "$dir/t.zv"
    CPUFILE="$dir/c.gr" walltime grads_run "$dir" >> "$dir/t.gr"
    i=$((i + 1))
  done
  mz=$(median "$dir/t.zv")
  mg=$(median "$dir/t.gr")
  echo "$label: ZORVANTIX median $mz s, GrADS median $mg s over $RUNS runs each; ratio $(echo "$mz $mg" | awk '{printf "%.2f", $1 / $2}')"
  if [ -s "$dir/c.zv" ] && [ -s "$dir/c.gr" ]; then
    cz=$(median "$dir/c.zv")
    cg=$(median "$dir/c.gr")
    echo "$label: processor time (user + system) ZORVANTIX median $cz s, GrADS median $cg s; ratio $(echo "$cz $cg" | awk '{printf "%.2f", $1 / $2}')"
  fi
done
exit $status
