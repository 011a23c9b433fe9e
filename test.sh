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
ECC=""
for p in libeccodes-tools libeccodes-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || ECC="$ECC $p"
done
if [ -n "$ECC" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $ECC || \
    { $SUDO apt-get update -q || true; DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $ECC || true; }
fi
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BENCH=ON -DZV_WERROR=ON >/dev/null
cmake --build "$ROOT/build/asan" -j "$JOBS"
cmake -S "$ROOT" -B "$ROOT/build/release-werror" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF -DZV_WERROR=ON >/dev/null
cmake --build "$ROOT/build/release-werror" -j "$JOBS"
cd "$ROOT/build/asan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$JOBS" --timeout 300
