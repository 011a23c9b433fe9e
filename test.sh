#!/bin/sh
# ./test.sh: install what is missing, build, run all tests (under AddressSanitizer
# and UBSan, once).  Compiler warnings are errors here: the test build and an
# optimised build of the program (whose optimiser finds warnings of its own)
# both use -DZV_WERROR=ON.
set -e
ROOT=$(cd "$(dirname "$0")" && pwd)
"$ROOT/scripts/setup.sh"
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BENCH=ON -DZV_WERROR=ON >/dev/null
cmake --build "$ROOT/build/asan" -j "$JOBS"
cmake -S "$ROOT" -B "$ROOT/build/release-werror" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF -DZV_WERROR=ON >/dev/null
cmake --build "$ROOT/build/release-werror" -j "$JOBS"
cd "$ROOT/build/asan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$JOBS" --timeout 300
