#!/usr/bin/env bash
# Configures and builds everything into build/ (programs in build/bin/), and
# with clang and the sanitizers into build/fuzz/ the fuzz targets (run by
# ctest for a bounded time) and the sanitizer test suites (ctest label asan),
# and into build/tsan/ the thread-sanitizer suites (ctest label tsan).
# With --client first, builds only what ./run.sh starts (target "client":
# the program folder, devserver, the pictures and the sounds): no tests,
# benchmarks, fuzz targets or sanitizer tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MIROLAN_BUILD_DIR:-$root/build}"
fuzz="$build/fuzz"
tsan="$build/tsan"
client_only=false
if [[ "${1:-}" == "--client" ]]; then
  client_only=true
  shift
fi

export CCACHE_BASEDIR="$root"
# The compilers fault their heaps in a page at a time; with glibc's malloc on
# transparent huge pages (nothing changes where the kernel has them off) a
# compile takes about a sixth less time (CONTRIBUTING.md, "Build time").
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
if ! $client_only; then
  cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROLAN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$fuzz" --target fuzzers asan_suites --parallel "$(nproc)"
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROLAN_TSAN=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$tsan" --target tsan_suites --parallel "$(nproc)"
fi

# clang for both trees: it compiles this code base about a sixth faster
# than GCC 12 (CONTRIBUTING.md, "Build time"); MIROLAN_CC/MIROLAN_CXX choose
# another compiler.
# Warnings are errors in both the client's build (./run.sh) and the whole
# one (./test.sh): with one set of compile flags the second build reuses
# every object of the first. An argument -DMIROLAN_WERROR=OFF, after this
# one, still turns it off.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${MIROLAN_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_C_COMPILER="${MIROLAN_CC:-clang}" -DCMAKE_CXX_COMPILER="${MIROLAN_CXX:-clang++}" \
  -DMIROLAN_FUZZ_BIN_DIR="$fuzz/fuzz/bin" -DMIROLAN_ASAN_BUILD_DIR="$fuzz" -DMIROLAN_TSAN_BUILD_DIR="$tsan" \
  -DMIROLAN_WERROR=ON "$@"
if $client_only; then
  cmake --build "$build" --target client --parallel "$(nproc)"
else
  cmake --build "$build" --parallel "$(nproc)"
fi
