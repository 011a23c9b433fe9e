#!/bin/sh
# scripts/build-release.sh ROOT [JOBS]: configures and builds the optimised
# program in ROOT/build/release, the one configuration both ./run.sh and
# ./test.sh use: the program the README's first command builds is the one
# the tests check (the guide check's pictures, the word sweep's bulk, the
# tools the tests run).  Release, warnings as errors, each library compiled
# in batches of sources (unity), linked with lld when it is there; the
# benchmarks only when ZV_BENCH is set and not 0.
set -e
ROOT=$1
JOBS=${2:-}
BENCH=OFF
[ "${ZV_BENCH:-0}" != 0 ] && BENCH=ON
# The compiler cache sees paths relative to this clone and no working
# folder in what it hashes, so a clone in another folder is served from
# what an earlier build of the same sources left in the cache.
CCACHE_BASEDIR="$ROOT"
CCACHE_NOHASHDIR=1
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZV_TESTS=OFF -DZV_BENCH=$BENCH -DZV_WERROR=ON -DZV_UNITY=ON -DZV_FAST_LINK=ON >/dev/null
if [ -n "$JOBS" ]; then
  cmake --build "$ROOT/build/release" -j "$JOBS"
else
  cmake --build "$ROOT/build/release"
fi
# The build is whole and current now, even when it found nothing to do: the
# tests take its program and tools for a sanitizer build made before this
# moment (tests/support/child.cpp, the guide check, the word sweep).
touch "$ROOT/build/release/built.stamp"
