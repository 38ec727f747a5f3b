#!/usr/bin/env bash
# Builds and runs every test: the Linux build and the demo's story, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency
# tests under ThreadSanitizer, each operation's fuzz target for a short fixed
# time on its seed corpus, and the Windows DLL's tests under Wine. Exits
# non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== Linux build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIVUDER_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
scripts/check-exports.sh build/libzivuder.so
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== The demo's story (the README's first command)"
scripts/demo.sh

echo "== Linux tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIVUDER_WERROR=ON -DZIVUDER_SANITIZE=ON -DZIVUDER_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Concurrency tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIVUDER_WERROR=ON -DZIVUDER_SANITIZE_THREAD=ON -DZIVUDER_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target zivuder-tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R Concurrent

echo "== Fuzz targets, ${ZIVUDER_FUZZ_SECONDS:=10} s each on their seed corpus"
scripts/fuzz.sh "$ZIVUDER_FUZZ_SECONDS"

echo "== Windows DLL: build, export check, tests under Wine"
bash scripts/test-win32.sh
echo "all tests passed"
