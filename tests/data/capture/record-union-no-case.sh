#!/bin/sh
# Records union_no_case.pcap: a Cyclone DDS C peer (union_peer/) writes three upeer::Holder samples whose union
# selects a case, no case (discriminator 0) and another case, to a Cyclone reader, on the loopback interface of a
# private network namespace; the Cyclone reader's lines go to union_no_case.cyclone-reader.txt.
# Needs root, cyclonedds-dev (idlc, libddsc), gcc and tcpdump; CI needs none of them, it replays the committed files.
# Usage (from any directory): unshare -n sh tests/data/capture/record-union-no-case.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ "$(ip -o link show | cut -d: -f2 | tr -d " \n")" = "lo" ] || { echo "run me inside 'unshare -n'" >&2; exit 1; }
ip link set lo up
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && idlc -l c "$here/union_peer/UnionPeer.idl" && gcc -O1 -o union_peer "$here/union_peer/union_peer.c" UnionPeer.c -I. -lddsc)

pcap=$here/union_no_case.pcap
rm -f "$pcap"
timeout 20 tcpdump -i lo -U -s 65535 -w "$pcap" udp 2>/dev/null &
dump=$!
sleep 1
timeout 15 "$work/union_peer" sub 3 > "$here/union_no_case.cyclone-reader.txt" &
sub=$!
timeout 15 "$work/union_peer" pub 3
wait $sub || true
sleep 1
kill $dump; wait $dump || true
