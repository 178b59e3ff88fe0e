#!/usr/bin/env bash
# Builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer; runs the unit tests and each fuzzer for a
# bounded time over its seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
"$root/scripts/install-dependencies.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZENDRIX_SANITIZE=ON -DZENDRIX_BUILD_FUZZ=ON -DZENDRIX_BUILD_BENCH=OFF -DZENDRIX_BUILD_PYTHON=OFF
cmake --build "$build" -j "$(nproc)"
cd "$build"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$(nproc)" -L unit
for fuzzer in fuzz/*Fuzzer; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$root/tests/data/fuzz/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzzing $name for ${ZENDRIX_FUZZ_SECONDS:-30} s"
  if ! "$fuzzer" -max_total_time="${ZENDRIX_FUZZ_SECONDS:-30}" -rss_limit_mb=2048 "$work" > "$work.log" 2>&1; then
    tail -n 60 "$work.log"
    exit 1
  fi
  tail -n 1 "$work.log"
  rm -f "$work.log"
  rm -rf "$work"
done
