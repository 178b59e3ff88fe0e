#!/bin/sh
# Records the capture fixtures from real Cyclone DDS peers (ddsperf) on the loopback interface of a private network
# namespace, and writes tshark's reading of each next to it (<name>.expected, see expected-from-tshark.py).
# Needs root, cyclonedds-tools, tcpdump and tshark; CI needs none of them, it replays the committed files.
# Usage (from any directory): unshare -n sh tests/data/capture/record-fixtures.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ "$(ip -o link show | cut -d: -f2 | tr -d " \n")" = "lo" ] || { echo "run me inside 'unshare -n'" >&2; exit 1; }
ip link set lo up
# A 1500-byte MTU makes large datagrams travel as IPv4 fragments, as on an Ethernet link.
ip link set lo mtu 1500

# record NAME SECONDS PUBLISHER-ARGUMENTS...
record() {
  name=$1; seconds=$2; shift 2
  pcap=$here/$name.pcap
  rm -f "$pcap"
  timeout $((seconds + 8)) tcpdump -i lo -U -s 65535 -w "$pcap" udp 2>/dev/null &
  dump=$!
  sleep 1
  timeout $((seconds + 5)) ddsperf -i 0 -D $((seconds + 1)) -Qminmatch:1 -Qinitwait:5 sub >/dev/null 2>&1 &
  sub=$!
  timeout $((seconds + 5)) ddsperf -i 0 -D "$seconds" -Qminmatch:1 -Qinitwait:5 "$@" >/dev/null 2>&1 &
  pub=$!
  wait $pub || true
  wait $sub || true
  sleep 1
  kill $dump; wait $dump || true
  python3 "$here/expected-from-tshark.py" "$pcap" > "$here/$name.expected"
}

# Discovery and small keyed samples (KeyedSeq, 100 bytes of baggage), reliable.
record ddsperf_keyedseq 1 pub 5Hz size 100
# One sample in one 4 kB UDP datagram: three IPv4 fragments per datagram.
export CYCLONEDDS_URI='<General><MaxMessageSize>65000B</MaxMessageSize><FragmentSize>62000B</FragmentSize></General>'
record ddsperf_ipfragments 1 pub 2Hz size 4000
unset CYCLONEDDS_URI
# Messages of at most 1400 bytes: an 8 kB sample travels as DATA_FRAG submessages, one datagram each.
export CYCLONEDDS_URI='<General><FragmentSize>1300B</FragmentSize><MaxMessageSize>1400B</MaxMessageSize></General>'
record ddsperf_datafrag 1 pub 2Hz size 8000
unset CYCLONEDDS_URI
# Cyclone DDS's own limits: a 100 kB sample travels as DATA_FRAG submessages in 14 kB datagrams, each of them in
# IPv4 fragments.
record ddsperf_datafrag100k 1 pub 1Hz size 100000
