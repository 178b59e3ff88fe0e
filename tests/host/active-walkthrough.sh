#!/bin/sh
# The README's walk-throughs of the active modes, run with the example hosts as a user runs them: the C++ host built
# against the installed library, then the Python one against the installed module. For each: a static monitor and a
# dynamic monitor each receive the five samples an injector sends, the dynamic one after a discovery sample, and the
# error for a short writer name lists the valid names.
# Starts DDS participants: runs only where nothing but lo is up (exit 77, skipped, elsewhere).
# Usage: active-walkthrough.sh EXAMPLES_DIR CPP_HOST PYTHON PYTHON_PACKAGE_DIR
set -u
examples=$1 cpp_host=$2 python=$3 package=$4

others=$(ip -o link show up | awk -F': ' '{print $2}' | sed 's/@.*//' | grep -v '^lo$')
if [ -n "$others" ]; then
    echo "skipped: live DDS tests run only in a private network namespace with nothing but lo up:" \
        "unshare -n sh -c 'ip link set lo up && cd build && ctest -L live --output-on-failure'"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The user samples as the host prints them, in order: seq 1 to 3 with the JSON's baggage, 4 and 5 from flat maps.
expect_samples() { # name output
    samples=$(grep '^sample DDSPerfRDataKS' "$2" | sed 's/^sample DDSPerfRDataKS: //')
    [ "$(printf '%s\n' "$samples" | wc -l)" -eq 5 ] || fail "$1: five samples expected, got: $samples"
    for seq in 1 2 3 4 5; do
        printf '%s\n' "$samples" | grep -q "seq[\"=:]* *$seq\b" || fail "$1: no sample with seq $seq in: $samples"
    done
}

# monitor_with_injector name config-folder command...: a monitor for 8 s, the injector started a second later.
run_pair() {
    name=$1 folder=$2
    shift 2
    timeout 30 "$@" "$examples/active/$folder" monitor 8 >"$work/$name.monitor" 2>"$work/$name.monitor.err" &
    monitor=$!
    sleep 1
    timeout 30 "$@" "$examples/active/inject" inject Pub::KSWriter >"$work/$name.inject" 2>&1 ||
        fail "$name: the injector failed: $(cat "$work/$name.inject")"
    wait $monitor || fail "$name: the monitor failed: $(cat "$work/$name.monitor.err")"
    grep -qx 'injected 5 samples through Pub::KSWriter' "$work/$name.inject" ||
        fail "$name: injector output: $(cat "$work/$name.inject")"
    expect_samples "$name" "$work/$name.monitor"
}

walk() { # language command...
    language=$1
    shift
    run_pair "$language static" static "$@"
    run_pair "$language dynamic" dynamic "$@"
    first=$(head -n 1 "$work/$language dynamic.monitor")
    case $first in
    "discovered DataWriterEndpointDiscovery: "*topic_name*DDSPerfRDataKS*) ;;
    *) fail "$language dynamic: the first line is not the writer's discovery sample: $first" ;;
    esac
    [ "$(grep -c '^discovered' "$work/$language dynamic.monitor")" -eq 1 ] || fail "$language dynamic: one discovery sample expected"

    timeout 30 "$@" "$examples/active/inject" inject KSWriter >"$work/short" 2>&1 && fail "$language: a short writer name was accepted"
    grep -q "No DataWriter with Name = KSWriter was not found.*one of Pub::KSWriter" "$work/short" ||
        fail "$language: short writer name: $(cat "$work/short")"
}

walk "C++" "$cpp_host"
PYTHONPATH=$package
export PYTHONPATH
walk Python "$python" "$examples/python/active_host.py"

if [ $failures -eq 0 ]; then
    echo "the active walk-throughs print what the README says"
fi
[ $failures -eq 0 ]
