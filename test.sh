#!/bin/sh
# ./test.sh: install what is missing, build, run all tests (under AddressSanitizer
# and UBSan, once).  Compiler warnings are errors here: the test build and an
# optimised build of the program (whose optimiser finds warnings of its own)
# both use -DZV_WERROR=ON.
set -e
ROOT=$(cd "$(dirname "$0")" && pwd)
"$ROOT/scripts/setup.sh"
# eccodes: reference values for the GRIB2 tests (grib_get_data, grib_set) and
# the reference decoder of the GRIB2 benchmark.  The program never links it;
# without it those tests skip and the benchmark is left out.
# clang and llvm: the compiler of the sanitizer build and the symbolizer of
# its reports (without them GCC builds it, in about twice the time).
EXTRA=""
for p in libeccodes-tools libeccodes-dev clang llvm; do
  dpkg -s "$p" >/dev/null 2>&1 || EXTRA="$EXTRA $p"
done
if [ -n "$EXTRA" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $EXTRA || \
    { $SUDO apt-get update -q || true; DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $EXTRA || true; }
fi
JOBS=$(nproc 2>/dev/null || echo 2)
# The compiler cache sees paths relative to this clone and no working
# folder in what it hashes, so a clone in another folder (CI's) is served
# from what an earlier build of the same sources left in the cache.
# The test programs use a precompiled header of the test framework; the
# cache keeps what is compiled with it when told not to mind its time stamps.
CCACHE_BASEDIR="$ROOT"
CCACHE_NOHASHDIR=1
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
# Build times of each step, so that a slow step is seen in CI's log.
step() {
  t0=$(date +%s)
  "$@"
  echo "test.sh: '$*' took $(( $(date +%s) - t0 )) s"
}
# The program and every test under the sanitizers (the benchmarks are built
# in the optimised build below, where their figures mean something).
# Clang compiles the sanitizer build in about half the time GCC takes (GCC's
# UBSan instrumentation nearly doubles its compile time); GCC still compiles
# the optimised build below, so both compilers' warnings guard the code.
SANCC=""
if command -v clang++ >/dev/null 2>&1 && command -v clang >/dev/null 2>&1; then
  SANCC="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
fi
cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja $SANCC -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_PCH=ON -DZV_BENCH=OFF -DZV_WERROR=ON >/dev/null
step cmake --build "$ROOT/build/asan" -j "$JOBS"
# The optimised build finds warnings of its own; the benchmarks compile there.
cmake -S "$ROOT" -B "$ROOT/build/release-werror" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF -DZV_BENCH=ON -DZV_WERROR=ON >/dev/null
step cmake --build "$ROOT/build/release-werror" -j "$JOBS"
cd "$ROOT/build/asan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS UBSAN_OPTIONS
# A failed test program runs once more (its output stays in the log): the
# shuffled order differs on the second run, so a failure that comes back is
# a fault of the test or the program, one that does not is an order or timing
# dependence to be found from the seed printed above it.
step ctest --output-on-failure -j "$JOBS" --timeout 300 --repeat until-pass:2
