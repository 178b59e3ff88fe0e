#!/bin/sh
# Live capture under overload: PASSIVE_DYNAMIC_MONITORING on lo (LiveOverloadBench: ddsperf types, a listener that
# spends about 25 us per sample) while Cyclone ddsperf publishes an unthrottled reliable KeyedSeq stream to a ddsperf
# subscriber, each case in a private network namespace with nothing but lo up. One line per case: peak resident
# memory and its range over the last 10 s of the flood, samples written (the subscriber's total + lost), delivered to
# the listener, dropped as the "Captured lo" line reports them, (delivered + dropped) / written, listener calls per
# second over the run, and how long Shutdown took.
#
# Usage: bench/live_overload.sh <build dir> [library dir]
#   library dir: where another build's libZendrix-Orvanta.so is (e.g. the unchanged main build), to measure it with
#   the same program; default: the build dir's own.
# Environment: FLOOD (seconds, default 15), POOLS (default "1 4"), SIZES (default "100 1k").
set -eu

if [ "${1:-}" = "--inside" ]; then
    # One case, run inside the namespace: --inside <bench> <types> <pool> <size> <flood> <work dir>
    bench=$2 types=$3 pool=$4 size=$5 flood=$6 work=$7
    ip link set lo up
    mkdir -p "$work/log"
    "$bench" "$types" "$pool" $((flood + 4)) "$work/log" > "$work/bench.txt" 2>&1 &
    bench_pid=$!
    tries=0
    until grep -q capturing "$work/bench.txt" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 200 ] || { echo "the capture did not start" >&2; kill $bench_pid; exit 1; }
        sleep 0.05
    done
    start=$(date +%s%N)
    timeout $((flood + 15)) ddsperf -D $((flood + 3)) sub > "$work/sub.txt" 2>&1 &
    sub_pid=$!
    timeout $((flood + 15)) ddsperf -Qminmatch:1 -Qinitwait:5 -D "$flood" pub inf size "$size" > "$work/pub.txt" 2>&1 &
    pub_pid=$!
    wait $pub_pid || true
    echo "flood_ms $((($(date +%s%N) - start) / 1000000))" > "$work/flood.txt"
    wait $sub_pid || true
    wait $bench_pid
    exit 0
fi

build=$(cd "${1:?usage: $0 <build dir> [library dir]}" && pwd)
library=$(cd "${2:-$build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
types="$here/../examples/ddsperf/ddsperf_types.xml"
flood=${FLOOD:-15}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "library: $library/libZendrix-Orvanta.so, flood ${flood} s"
for pool in ${POOLS:-1 4}; do
    for size in ${SIZES:-100 1k}; do
        work="$scratch/$pool-$size"
        mkdir -p "$work"
        LD_LIBRARY_PATH="$library" unshare -n sh "$here/live_overload.sh" --inside "$build/bench/LiveOverloadBench" \
            "$types" "$pool" "$size" "$flood" "$work"
        awk -v pool="$pool" -v size="$size" -v flood="$flood" \
            -v flood_ms="$(sed -n 's/flood_ms //p' "$work/flood.txt")" \
            -v written="$(sed -n 's/.* total \([0-9]*\) lost \([0-9]*\) delta.*/\1 \2/p' "$work/sub.txt" |
                tail -1 | awk '{print $1 + $2}')" \
            -v dropped="$(sed -n 's/.*Captured lo: [0-9]* user samples, \([0-9]*\) dropped.*/\1/p' "$work"/log/*.log |
                tail -1)" '
            /^second/ { calls[$2] = $4; rss[$2] = $6; last = $2 }
            /^delivered/ { delivered = $2; peak = $6; shutdown = $8 }
            /^guard/ { guard = " (stopped by the 2 GB guard)" }
            END {
                if (dropped == "") dropped = 0
                # The flood ends about flood_ms after the capture opened: its last 10 s are those seconds.
                end = int(flood_ms / 1000); if (end > last) end = last
                low = -1; high = 0
                for (s = end - 9; s <= end; ++s) if (s in rss) {
                    if (low < 0 || rss[s] < low) low = rss[s]; if (rss[s] > high) high = rss[s]
                }
                series = ""; stalled = 0
                for (s = 1; s <= last; ++s) {
                    series = series (s > 1 ? "," : "") int(calls[s] / 1000 + 0.5)
                    if (s >= 3 && s <= end && calls[s] == 0) stalled++
                }
                ratio = written > 0 ? 100 * (delivered + dropped) / written : 0
                printf "pool %s size %s: peak RSS %.0f MB (last 10 s of flood %.0f-%.0f MB)%s; written %d, delivered %d, dropped %d, (delivered+dropped)/written %.1f%%; listener kcalls/s %s; seconds without a call during the flood %d; Shutdown %.2f s\n",
                    pool, size, peak, low, high, guard, written, delivered, dropped, ratio, series, stalled, shutdown
            }' "$work/bench.txt"
        grep -h "Capturing lo\|Captured lo" "$work"/log/*.log | sed 's/^/    /' | cut -c1-400 || true
    done
done
