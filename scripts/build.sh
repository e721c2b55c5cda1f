#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin/), and
# with clang and the sanitizers into build/fuzz/ the fuzz targets (run by
# ctest for a bounded time) and the sanitizer test suites (ctest label asan).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MIROLAN_BUILD_DIR:-$root/build}"
fuzz="$build/fuzz"

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROLAN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$fuzz" --target fuzzers asan_suites --parallel "$(nproc)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MIROLAN_BUILD_TYPE:-RelWithDebInfo}" \
  -DMIROLAN_FUZZ_BIN_DIR="$fuzz/fuzz/bin" -DMIROLAN_ASAN_BUILD_DIR="$fuzz" "$@"
cmake --build "$build" --parallel "$(nproc)"
