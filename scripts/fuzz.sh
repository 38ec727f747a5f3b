#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with ASan and UBSan) in build-fuzz
# and runs each for SECONDS (default 10) on its seed corpus in fuzz/corpus, all
# of them at once.
# New inputs go to build-fuzz/corpus/<operation>, kept between runs; a
# finding is left as build-fuzz/crash-*, leak-* or timeout-* and fails the run.
#
#   scripts/fuzz.sh [SECONDS] [OPERATION...]
#
# To fuzz for long, e.g. an hour per operation on all cores:
#   scripts/fuzz.sh 3600
#   build-fuzz/fuzz-RegistrarPago -jobs=8 -workers=8 -max_total_time=3600 \
#       build-fuzz/corpus/RegistrarPago fuzz/corpus/RegistrarPago
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIVUDER_FUZZ=ON -DZIVUDER_TESTS=OFF -DZIVUDER_BENCHMARKS=OFF -DZIVUDER_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

operations=("$@")
if [ ${#operations[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do operations+=("$(basename "$d")"); done
fi
# The targets run side by side, one process each; their reports follow in order.
run() {
  local op=$1
  mkdir -p "build-fuzz/corpus/$op"
  # -timeout: a call that does not return within 10 s is a finding.
  (cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "./fuzz-$op" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "corpus/$op" "../fuzz/corpus/$op") >"build-fuzz/fuzz-$op.log" 2>&1
}
declare -A pids
for op in "${operations[@]}"; do
  run "$op" &
  pids[$op]=$!
done
status=0
for op in "${operations[@]}"; do
  log="build-fuzz/fuzz-$op.log"
  if wait "${pids[$op]}"; then
    echo "fuzz-$op: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions, no finding"
  else
    grep -v '^zivuder: ' "$log" | tail -40 >&2
    echo "fuzz-$op: finding, see $log" >&2
    status=1
  fi
done
exit "$status"
