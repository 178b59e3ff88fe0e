#!/bin/sh
# Runs ActiveMonitoringBench in a private network namespace with nothing but lo up (it starts DDS participants).
# Usage: bench/active_monitoring.sh <build dir> [options of ActiveMonitoringBench, e.g. --seconds 60 --only reliable]
set -eu
build=$(cd "${1:?usage: $0 <build dir> [options]}" && pwd)
shift
exec unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$build/bench/ActiveMonitoringBench" "$@"
