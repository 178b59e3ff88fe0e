#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the installed-library host, and the live
# tests inside a private network namespace that has only the loopback interface.
# Usage: scripts/test.sh [build-dir]   (ZENDRIX_CMAKE_ARGS adds configure options)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-dependencies.sh"
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja ${ZENDRIX_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" -LE live
if ctest -N -L live | grep -q "Total Tests: [1-9]"; then
  # Participants and live captures never run outside a private namespace. These tests depend on real peers'
  # discovery timing, so a failed one gets a second run; a fault that is really there fails both.
  unshare -n sh -c "ip link set lo up && ctest --output-on-failure -j 1 -L live --repeat until-pass:2"
fi
