#!/usr/bin/env python3
"""Extracts the serialized payloads of user DATA submessages from a classic pcap captured on lo.

Usage: extract_payloads.py capture.pcap outdir [--topic NAME=PREFIX ...] [--max N]

Writer GUIDs are mapped to topic and type names through the SEDP publication announcements in the same capture;
only the first writer seen on each selected topic is kept. At most N payloads of each kind are kept. Each payload (encapsulation header included) is written to outdir/<prefix>_<kind>_<sn>.bin, kind being "data"
for a DATA with serialized data and "key" for a key-only DATA (dispose/unregister). A line per file goes to
outdir/<prefix>.index: file name, writer GUID, sequence number, status info (if inline QoS carried one).
"""
import os
import struct
import sys

SEDP_PUB_WRITER = 0x000003C2
PID_SENTINEL, PID_PAD = 0x0001, 0x0000
PID_TOPIC_NAME, PID_TYPE_NAME, PID_ENDPOINT_GUID, PID_STATUS_INFO = 0x0005, 0x0007, 0x005A, 0x0071


def udp_payloads(path):
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack_from("<I", data, 0)[0]
    endian = "<" if magic == 0xA1B2C3D4 else ">"
    linktype = struct.unpack_from(endian + "I", data, 20)[0]
    if linktype != 1:
        raise SystemExit("expected Ethernet link type, got %d" % linktype)
    pos = 24
    while pos + 16 <= len(data):
        _, _, caplen, _ = struct.unpack_from(endian + "IIII", data, pos)
        frame = data[pos + 16: pos + 16 + caplen]
        pos += 16 + caplen
        if len(frame) < 14 + 20 or struct.unpack_from(">H", frame, 12)[0] != 0x0800:
            continue
        ip = frame[14:]
        ihl = (ip[0] & 0x0F) * 4
        if ip[9] != 17 or struct.unpack_from(">H", ip, 6)[0] & 0x3FFF:
            continue  # not UDP, or an IPv4 fragment (payloads here are kept small enough not to fragment)
        total = struct.unpack_from(">H", ip, 2)[0]
        udp = ip[ihl:total]
        yield udp[8:]


def parameter_list(buf, little):
    e = "<" if little else ">"
    pos, out = 0, {}
    while pos + 4 <= len(buf):
        pid, length = struct.unpack_from(e + "HH", buf, pos)
        pos += 4
        if pid == PID_SENTINEL:
            break
        out.setdefault(pid & 0x3FFF, buf[pos:pos + length])
        pos += length
    return out, pos


def submessages(msg):
    if len(msg) < 20 or msg[:4] != b"RTPS":
        return
    prefix = msg[8:20]
    pos = 20
    while pos + 4 <= len(msg):
        sid, flags = msg[pos], msg[pos + 1]
        e = "<" if flags & 1 else ">"
        length = struct.unpack_from(e + "H", msg, pos + 2)[0]
        body = msg[pos + 4: pos + 4 + length] if length else msg[pos + 4:]
        yield prefix, sid, flags, e, body
        if length == 0:
            return
        pos += 4 + length


def data_submessages(path):
    for msg in udp_payloads(path):
        for prefix, sid, flags, e, body in submessages(msg):
            if sid != 0x15 or len(body) < 20:
                continue
            to_qos = struct.unpack_from(e + "H", body, 2)[0]
            writer = struct.unpack_from(">I", body, 8)[0]
            high, low = struct.unpack_from(e + "iI", body, 12)
            pos = 4 + to_qos
            status = None
            if flags & 0x02:
                qos, used = parameter_list(body[pos:], flags & 1)
                if PID_STATUS_INFO in qos:
                    status = struct.unpack_from(">I", qos[PID_STATUS_INFO], 0)[0]
                pos += used
            yield prefix, writer, (high << 32) | low, flags, status, body[pos:]


def main():
    args = sys.argv[1:]
    pcap, outdir = args[0], args[1]
    prefixes, limit = {}, None
    i = 2
    while i < len(args):
        if args[i] == "--topic":
            name, prefix = args[i + 1].split("=", 1)
            prefixes[name] = prefix
            i += 2
        elif args[i] == "--max":
            limit = int(args[i + 1])
            i += 2
        else:
            raise SystemExit("unknown argument " + args[i])
    writers = {}
    for prefix, writer, _, flags, _, payload in data_submessages(pcap):
        if writer != SEDP_PUB_WRITER or not flags & 0x04 or len(payload) < 4:
            continue
        little = payload[1] in (0x03,)
        plist, _ = parameter_list(payload[4:], little)
        if PID_ENDPOINT_GUID in plist and PID_TOPIC_NAME in plist:
            guid = plist[PID_ENDPOINT_GUID][:16]
            topic = cdr_string(plist[PID_TOPIC_NAME], little)
            type_name = cdr_string(plist.get(PID_TYPE_NAME, b"\0\0\0\0"), little)
            writers[guid] = (topic, type_name)
    os.makedirs(outdir, exist_ok=True)
    counts, indexes, chosen, seen = {}, {}, {}, set()
    for prefix, writer, sn, flags, status, payload in data_submessages(pcap):
        if writer & 0xC0:
            continue  # built-in endpoint
        guid = prefix + struct.pack(">I", writer)
        topic, type_name = writers.get(guid, ("unknown", "unknown"))
        if topic not in prefixes:
            continue
        name = prefixes[topic]
        if chosen.setdefault(name, guid) != guid or (guid, sn) in seen:
            continue  # one writer per topic; reliable retransmissions are written once
        seen.add((guid, sn))
        kind = "data" if flags & 0x04 else "key" if flags & 0x08 else None
        if kind is None:
            continue
        if limit is not None and counts.get((name, kind), 0) >= limit:
            continue
        counts[(name, kind)] = counts.get((name, kind), 0) + 1
        fname = "%s_%s_%d.bin" % (name, kind, sn)
        with open(os.path.join(outdir, fname), "wb") as f:
            f.write(payload)
        line = "%s %s %d %s %s" % (fname, guid.hex(), sn, type_name,
                                    "status=%d" % status if status is not None else "")
        indexes.setdefault(name, []).append(line.rstrip())
    for name, lines in indexes.items():
        with open(os.path.join(outdir, name + ".index"), "w") as f:
            f.write("\n".join(lines) + "\n")
    print(counts)


def cdr_string(buf, little):
    n = struct.unpack_from("<I" if little else ">I", buf, 0)[0]
    return buf[4:4 + n].rstrip(b"\0").decode()


if __name__ == "__main__":
    main()
