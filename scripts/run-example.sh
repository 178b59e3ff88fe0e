#!/usr/bin/env bash
# Builds the library and runs its main job on a shipped example.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-dependencies.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target zendrix_example
"$build/examples/zendrix_example" "$root/examples"
