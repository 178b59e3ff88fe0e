#!/usr/bin/env python3
"""Copies a pcap file without the frames that carry a DATA submessage of the built-in publications writer
(entity id 00 00 03 c2), so that a reader of the copy never sees the data writers announced.

Usage: drop-publications.py IN.pcap OUT.pcap   (classic pcap, Ethernet, unfragmented IPv4/UDP frames)
"""
import struct
import sys


def announces_writers(frame):
    if len(frame) < 14 + 20 + 8 or frame[12:14] != b'\x08\x00':
        return False
    ihl = (frame[14] & 0x0f) * 4
    rtps = frame[14 + ihl + 8:]
    if rtps[:4] != b'RTPS':
        return False
    pos = 20
    while pos + 4 <= len(rtps):
        sub_id, flags = rtps[pos], rtps[pos + 1]
        length = struct.unpack('<H' if flags & 1 else '>H', rtps[pos + 2:pos + 4])[0]
        if sub_id == 0x15 and rtps[pos + 12:pos + 16] == b'\x00\x00\x03\xc2':
            return True
        if length == 0:
            break
        pos += 4 + length
    return False


def main(source, target):
    with open(source, 'rb') as f:
        data = f.read()
    out = [data[:24]]
    pos = 24
    while pos + 16 <= len(data):
        caplen = struct.unpack('<I', data[pos + 8:pos + 12])[0]
        record = data[pos:pos + 16 + caplen]
        if not announces_writers(record[16:]):
            out.append(record)
        pos += 16 + caplen
    with open(target, 'wb') as f:
        f.write(b''.join(out))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
