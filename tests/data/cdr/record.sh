#!/bin/sh
# Records the payload fixtures of this folder from real peers on loopback, inside a private network namespace.
#   tests/data/cdr/record.sh            (as root; needs cyclonedds-tools, cyclonedds-dev, tcpdump, python3, gcc)
# ddsperf (Cyclone DDS 0.10.2) writes KeyedSeq, Keyed256, Struct256 and CPUStats in XCDR1; the C peer in peer/
# writes the values listed in recorded-values.txt as XCDR2 and XCDR1. Payloads land in recorded/, fuzzer seeds in
# ../fuzz/CdrDecoderFuzzer/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${IN_NAMESPACE:-}" != 1 ]; then
  exec unshare -n env IN_NAMESPACE=1 sh -c "ip link set lo up && sh '$here/record.sh'"
fi
[ "$(ip -o link show up | grep -vc ': lo:')" = 0 ] || { echo "interfaces other than lo are up" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && idlc -l c "$here/peer/PeerTypes.idl" && gcc -O1 -o peer "$here/peer/peer.c" PeerTypes.c -I. -lddsc)

# session NAME PUB-COMMAND SUB-COMMAND: capture one publisher/subscriber pair into $work/NAME.pcap
session() {
  tcpdump -i lo -U -w "$work/$1.pcap" udp 2>/dev/null & tp=$!
  sleep 1
  sh -c "$3" > "$work/$1.sub.log" 2>&1 & sp=$!
  sh -c "$2" > "$work/$1.pub.log" 2>&1 & pp=$!
  wait $pp || echo "$1: publisher exited with $?" >&2
  wait $sp || echo "$1: subscriber exited with $?" >&2
  sleep 1
  kill $tp; wait $tp || true
}

perf_pub="timeout 20 ddsperf -i 7 -D 6 -Qminmatch:1 -Qinitwait:5"
perf_sub="timeout 20 ddsperf -i 7 -D 8"
session ks "$perf_pub pub 5Hz size 100" "$perf_sub sub"
session k256 "$perf_pub -T K256 pub 5Hz" "$perf_sub -T K256 sub"
# at 2 kHz the publisher's receive thread shows in its CPUStats, so that the sequence of structures is not empty
session s256 "$perf_pub -c -T S256 pub 2kHz" "$perf_sub -c -T S256 sub"
session xcdr2 "timeout 20 $work/peer pub 7 xcdr2" "timeout 20 $work/peer sub 7 xcdr2"
session xcdr1 "timeout 20 $work/peer pub 7 xcdr1" "timeout 20 $work/peer sub 7 xcdr1"

out="$here/recorded"
rm -rf "$out"
mkdir -p "$out"
x="python3 $here/extract_payloads.py"
$x "$work/ks.pcap" "$out" --topic DDSPerfRDataKS=KeyedSeq --max 3
$x "$work/k256.pcap" "$out" --topic DDSPerfRDataK256=Keyed256 --max 2
$x "$work/s256.pcap" "$out" --topic DDSPerfRDataS256=Struct256 --topic DDSPerfCPUStats=CPUStats --max 2
$x "$work/xcdr2.pcap" "$out" --topic AppendableTopic=Appendable2 --topic MutableTopic=Mutable2 --topic FinalTopic=Final2 --topic PlainTopic=Plain2
$x "$work/xcdr1.pcap" "$out" --topic AppendableTopic=Appendable1 --topic MutableTopic=Mutable1 --topic FinalTopic=Final1 --topic PlainTopic=Plain1
cat "$work"/*.pub.log

# Seed corpus of the CDR decoder fuzzer: each recorded payload behind the selector byte of its type (the order of
# Types() in fuzz/CdrDecoderFuzzer.cpp; +9 reads it as a key-only payload).
seeds="$here/../fuzz/CdrDecoderFuzzer"
rm -rf "$seeds"
mkdir -p "$seeds"
python3 - "$out" "$seeds" <<'PY'
import os, sys
out, seeds = sys.argv[1], sys.argv[2]
order = ["KeyedSeq", "Keyed256", "Struct256", "CPUStats", "Appendable2", "Mutable2", "Final2", "Plain"]
for name in sorted(os.listdir(out)):
    if not name.endswith(".bin"):
        continue
    prefix = name.split("_")[0]
    selector = order.index("Plain" if prefix.startswith("Plain") else prefix)
    if "_key_" in name:
        selector += 9
    with open(os.path.join(out, name), "rb") as f, open(os.path.join(seeds, name), "wb") as g:
        g.write(bytes([selector]) + f.read())
PY
