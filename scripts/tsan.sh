#!/usr/bin/env bash
# Builds the engine's unit tests (public class, passive engine and its capture layer, active engine) with clang and
# ThreadSanitizer in a tree of their own and runs them: a data race, a lock-order inversion or a misused lock fails
# the run.
# Usage: scripts/tsan.sh [build-dir]   (ZENDRIX_TSAN_JOBS sets the build's and the run's parallelism)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
jobs=${ZENDRIX_TSAN_JOBS:-$(nproc)}
"$root/scripts/install-dependencies.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DZENDRIX_BUILD_FUZZ=OFF -DZENDRIX_BUILD_BENCH=OFF -DZENDRIX_BUILD_PYTHON=OFF
cmake --build "$build" -j "$jobs" \
  --target zendrix_api_tests zendrix_capture_tests zendrix_passive_tests zendrix_active_tests
cd "$build"
# Every report fails its test; the second stack of a lock-order report says where the other order was taken. The
# suppressions are reports about uninstrumented libraries, each with its reason.
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt"
# The other test programs are not built in this tree; their placeholders carry no label.
ctest --output-on-failure -j "$jobs" -L unit
