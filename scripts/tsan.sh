#!/bin/sh
# The thread tests under ThreadSanitizer: the row blocks of the column
# kernels (diagnostics/rowblocks.cpp) and their users, the wind partition's
# presizing threads, and the moist-adiabat table shared between threads.
# Builds them alone (test_threads, -DZV_TSAN=ON) with clang in a build folder
# of their own and runs them; a data race or other report fails the run.
#   scripts/tsan.sh [BUILD_DIR]      (default build/tsan)
# test.sh runs it when ZV_TSAN=1 is set; run it before a change to threaded
# code is done.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build/tsan"}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "tsan.sh: clang++ is needed (apt-get install clang)" >&2
  exit 2
fi
CCACHE_BASEDIR="$ROOT"
CCACHE_NOHASHDIR=1
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TSAN=ON -DZV_TESTS=ON -DZV_PCH=OFF -DZV_WERROR=ON >/dev/null
JOBS=$(nproc 2>/dev/null || echo 2)
cmake --build "$BUILD" -j "${ZV_JOBS:-$JOBS}" --target test_threads
ZV_SOURCE_DIR="$ROOT"
ZV_EXTDATA="$ROOT/../shared/extdata"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export ZV_SOURCE_DIR ZV_EXTDATA TSAN_OPTIONS
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
"$BUILD/tests/test_threads" --gtest_shuffle
echo "tsan.sh: no ThreadSanitizer report"
