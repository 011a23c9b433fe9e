#!/bin/sh
# ./test.sh: install what is missing, build, run all tests (under AddressSanitizer
# and UBSan, once).  Compiler warnings are errors here: the test build and an
# optimised build of the program (whose optimiser finds warnings of its own)
# both use -DZV_WERROR=ON.
# ./test.sh ARGS...: the same builds, then only the tests ctest's ARGS choose
# (e.g. ./test.sh -R thermo, ./test.sh -R 'guide|words'); a filter that
# chooses no test fails.
set -e
ROOT=$(cd "$(dirname "$0")" && pwd)
"$ROOT/scripts/setup.sh"
# eccodes: reference values for the GRIB2 tests (grib_get_data, grib_set) and
# the reference decoder of the GRIB2 benchmark.  The program never links it;
# without it those tests skip and the benchmark is left out.
# clang and llvm: the compiler of the sanitizer build and the symbolizer of
# its reports (without them GCC builds it, in about twice the time).
# lld: the linker of both builds (the system's linker otherwise, slower).
EXTRA=""
for p in libeccodes-tools libeccodes-dev clang llvm lld; do
  dpkg -s "$p" >/dev/null 2>&1 || EXTRA="$EXTRA $p"
done
# They are installed as setup.sh installs (never removing a package); the
# tests that need them skip without them, or fail under CI.
if [ -n "$EXTRA" ]; then
  "$ROOT/scripts/apt-install.sh" test.sh $EXTRA || echo "test.sh: the tests that need$EXTRA skip (or fail under CI)" >&2
fi
JOBS=$(nproc 2>/dev/null || echo 2)
# A little more work than processors: a build waits on its links and the
# disk, a test on the files, window servers and programs it starts, and on
# two processors those waits left a fifth of the processor time unused.
BUILD_JOBS=$((JOBS + 1))
# ctest counts places, two for a test that works all the time and one for a
# shard of the window tests, which mostly waits (tests/CMakeLists.txt): as
# many busy tests as processors plus two, and window shards beside them.
TEST_JOBS=$((2 * (JOBS + 2)))
# The compiler cache sees paths relative to this clone and no working
# folder in what it hashes, so a clone in another folder (CI's) is served
# from what an earlier build of the same sources left in the cache.
# The test programs use a precompiled header of the test framework; the
# cache keeps what is compiled with it when told not to mind its time stamps.
CCACHE_BASEDIR="$ROOT"
CCACHE_NOHASHDIR=1
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
# Both builds compile each library and test program in batches of sources
# (a unity build: the headers a batch shares are read once) and link with
# lld when it is there; the benchmarks are built only when asked
# (ZV_BENCH=1 ./test.sh builds them in the optimised build).
# docs/TESTING.md gives what each step takes.
UNITY="-DZV_UNITY=ON -DZV_FAST_LINK=ON"
# Build times of each step, so that a slow step is seen in CI's log.
step() {
  t0=$(date +%s)
  "$@"
  echo "test.sh: '$*' took $(( $(date +%s) - t0 )) s"
}
# The program and every test under the sanitizers (the benchmarks, when
# asked, are built in the optimised build below, where their figures mean
# something).
# Clang compiles the sanitizer build in about half the time GCC takes (GCC's
# UBSan instrumentation nearly doubles its compile time); GCC still compiles
# the optimised build below, so both compilers' warnings guard the code.
SANCC=""
if command -v clang++ >/dev/null 2>&1 && command -v clang >/dev/null 2>&1; then
  SANCC="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
fi
cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja $SANCC -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_PCH=ON -DZV_BENCH=OFF -DZV_WERROR=ON $UNITY >/dev/null
step cmake --build "$ROOT/build/asan" -j "$BUILD_JOBS"
# The optimised build, the same one ./run.sh builds (scripts/build-release.sh:
# after ./run.sh it is already made).  It finds warnings of its own; its
# program also makes the guide check's pictures and runs most of its
# examples and of the word sweep (tests/CMakeLists.txt: a rotating part of
# each runs under the sanitizers); the benchmarks compile there when asked.
step "$ROOT/scripts/build-release.sh" "$ROOT" "$BUILD_JOBS"
cd "$ROOT/build/asan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS UBSAN_OPTIONS
# Every test program runs once; a failure fails the job.  The programs that
# failed run once more after it, for their log only: the shuffled order
# differs on the second run, so a failure that comes back is a fault of the
# test or the program, one that does not is an order or timing dependence to
# be found from the seed printed above it.  Either way test.sh ends non-zero.
FIRST="$ROOT/build/asan/ctest-first.log"
SECOND="$ROOT/build/asan/ctest-second.log"
rm -f "$FIRST" "$SECOND" "$ROOT/build/asan/Testing/Temporary/LastTest.log"
# The caller's ctest arguments, if any (a filter that chooses nothing fails).
if [ $# -gt 0 ]; then set -- --no-tests=error "$@"; fi
t0=$(date +%s)
{ rc=0; ctest --output-on-failure -j "$TEST_JOBS" --timeout 300 "$@" 2>&1 || rc=$?; echo "$rc" >"$FIRST.rc"; } | tee "$FIRST"
rc=$(cat "$FIRST.rc")
echo "test.sh: 'ctest' took $(( $(date +%s) - t0 )) s"
# The skipped tests, from the full output of every test program (ctest
# keeps it in its log).  Under ZV_REQUIRE_ALL (.ci/run) a test that misses a
# tool or the shared data fails instead of skipping, so what is left here
# skipped for reasons of its own (the reason is printed beside it in the log).
cp "$ROOT/build/asan/Testing/Temporary/LastTest.log" "$ROOT/build/asan/ctest-first-full.log" 2>/dev/null || true
SKIPPED=$(grep -h -E '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$ROOT/build/asan/ctest-first-full.log" 2>/dev/null |
          sed -e 's/^\[  SKIPPED \] //' -e 's/ ([0-9]* ms)$//' | sort -u)
NSKIPPED=$(printf '%s' "$SKIPPED" | grep -c . || true)
echo "test.sh: $NSKIPPED tests skipped${SKIPPED:+:}"
if [ -n "$SKIPPED" ]; then printf '  %s\n' $SKIPPED; fi
if [ "$rc" -ne 0 ]; then
  echo "test.sh: tests failed on the first run (its output above, also in $FIRST); the failed test programs run once more:"
  { rc2=0; ctest --rerun-failed --output-on-failure --timeout 300 2>&1 || rc2=$?; echo "$rc2" >"$SECOND.rc"; } | tee "$SECOND"
  rc2=$(cat "$SECOND.rc")
  if [ "$rc2" -eq 0 ]; then
    echo "test.sh: FAILED: they passed on the second run: an order or timing dependence (see the first run's seed)"
  else
    echo "test.sh: FAILED on both runs"
  fi
  exit 1
fi
# The thread tests under ThreadSanitizer, when asked (ZV_TSAN=1).
if [ "${ZV_TSAN:-0}" != 0 ]; then
  step "$ROOT/scripts/tsan.sh"
fi
