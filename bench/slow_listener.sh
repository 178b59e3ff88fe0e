#!/bin/sh
# Runs SlowListenerBench (live monitoring with a listener slower than the stream) in a private network namespace with
# nothing but lo up, over a matrix of scenarios, and prints each one's summary line. With a second build directory
# the same program also measures that build's library (LD_LIBRARY_PATH), scenario by scenario, for before and after.
# Usage: bench/slow_listener.sh <build dir> [<reference build dir>] [-- options for every run, e.g. --seconds 15]
# SCENARIOS overrides the matrix: "mode:reliability:threads ...", e.g. SCENARIOS="static:reliable:1".
set -eu
build=$(cd "${1:?usage: $0 <build dir> [<reference build dir>] [-- options]}" && pwd)
shift
reference=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    reference=$(cd "$1" && pwd)
    shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
scenarios=${SCENARIOS:-"static:reliable:1 static:reliable:4 static:best-effort:1 static:best-effort:4 dynamic:best-effort:1 dynamic:best-effort:4"}
program="$build/bench/SlowListenerBench"
domain=70
for scenario in $scenarios; do
    mode=${scenario%%:*}
    rest=${scenario#*:}
    reliability=${rest%%:*}
    threads=${rest#*:}
    for library in $reference "$build"; do
        label=after
        [ "$library" = "$reference" ] && label=before
        [ -z "$reference" ] && label=this
        domain=$((domain + 1))
        echo "== $label: $mode $reliability, pool $threads ($library)"
        LD_LIBRARY_PATH="$library" unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$program" \
            --mode "$mode" --reliability "$reliability" --threads "$threads" --domain "$domain" "$@"
    done
done
