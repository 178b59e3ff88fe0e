#!/usr/bin/env python3
"""Writes the seed corpora of the capture fuzzers from the recorded captures in ../capture, plus hand-made RTPS
messages for what the recorded peers never send (DATA_BATCH, DATA_SESSION, big-endian submessages).

Usage: python3 tests/data/fuzz/make-capture-seeds.py
  Ipv4UdpDecoderFuzzer/  inputs of length-prefixed Ethernet frames: single frames of each kind of message and the
                         fragments of one datagram together, and the same with VLAN tags or another EtherType
  RtpsMessageFuzzer/     UDP payloads: the first message of each distinct submessage layout, and the hand-made ones
  PassivePipelineFuzzer/ inputs of length-prefixed UDP payloads: every RTPS message of a capture in order, and a
                         writer's announcement followed by its batch
  PcapFileFuzzer/        whole pcap files: the first records of a capture and those of ddsperf's data writer, the
                         same under other link types and with a truncated or an oversized last record
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.path.join(HERE, '..', 'capture')


def frames(path):
    with open(path, 'rb') as f:
        data = f.read()
    magic = struct.unpack('<I', data[:4])[0]
    assert magic == 0xa1b2c3d4, 'little-endian microsecond pcap expected'
    position = 24
    while position + 16 <= len(data):
        _, _, caplen, _ = struct.unpack('<IIII', data[position:position + 16])
        yield data[position + 16:position + 16 + caplen]
        position += 16 + caplen


def records(path):
    """(record header, frame) of every record of a classic pcap file, and the file header."""
    with open(path, 'rb') as f:
        data = f.read()
    position, result = 24, []
    while position + 16 <= len(data):
        caplen = struct.unpack('<IIII', data[position:position + 16])[2]
        result.append((data[position:position + 16], data[position + 16:position + 16 + caplen]))
        position += 16 + caplen
    return data[:24], result


def pcap_seeds():
    """Small whole files for PcapFileFuzzer."""
    header, keyed = records(os.path.join(CAPTURES, 'ddsperf_keyedseq.pcap'))
    writer = bytes.fromhex('00000b02')
    chosen = b''.join(h + f for i, (h, f) in enumerate(keyed) if i < 4 or (f[42:46] == b'RTPS' and writer in f[62:]))
    with_link = lambda link: header[:20] + struct.pack('<I', link) + chosen
    oversized = struct.pack('<IIII', 0, 0, 300000, 300000) + bytes(64)
    _, fragments = records(os.path.join(CAPTURES, 'ddsperf_ipfragments.pcap'))
    return {
        'keyedseq_writer': header + chosen,
        'keyedseq_raw_ip': with_link(101),
        'keyedseq_linux_cooked': with_link(113),
        'keyedseq_truncated': (header + chosen)[:-10],
        'keyedseq_oversized': header + chosen + oversized,
        'ipfragments_first': header + b''.join(h + f for h, f in fragments[:8]),
    }


def udp_payloads(path):
    """(frames that carried it, UDP payload) for each UDP datagram, fragmented ones put back together in order."""
    pending = {}
    for frame in frames(path):
        ip = frame[14:]
        if len(ip) < 20 or ip[9] != 17:
            continue
        header_length = (ip[0] & 0x0f) * 4
        total = struct.unpack('>H', ip[2:4])[0]
        ident = struct.unpack('>H', ip[4:6])[0]
        flags = struct.unpack('>H', ip[6:8])[0]
        data = ip[header_length:total]
        more, offset = flags & 0x2000, (flags & 0x1fff) * 8
        if more or offset:
            held = pending.setdefault(ident, [])
            held.append(frame)
            if more:
                continue
            whole = b''.join(f[14 + header_length:14 + struct.unpack('>H', f[16:18])[0]] for f in held)
            del pending[ident]
            yield held, whole[8:]
        else:
            yield [frame], data[8:]


def tagged(frame, tag_types):
    """The frame with VLAN tags of those types (outermost first) before its EtherType."""
    return frame[:12] + b''.join(struct.pack('>HH', t, 100 + i) for i, t in enumerate(tag_types)) + frame[12:]


def vlan_seeds():
    """Frames of switch mirror ports for Ipv4UdpDecoderFuzzer: 802.1Q and QinQ tags, and EtherTypes not IPv4."""
    keyed = [f for f in frames(os.path.join(CAPTURES, 'ddsperf_keyedseq.pcap')) if f[42:46] == b'RTPS']
    fragmented = next(fl for fl, _ in udp_payloads(os.path.join(CAPTURES, 'ddsperf_ipfragments.pcap')) if len(fl) > 1)
    return {
        'vlan_dot1q': prefixed([tagged(keyed[0], [0x8100])]),
        'vlan_qinq_fragments': prefixed([tagged(f, [0x88a8, 0x8100]) for f in fragmented]),
        'not_ipv4': prefixed([keyed[1][:12] + b'\x86\xdd' + keyed[1][14:],
                              tagged(keyed[2][:12] + b'\x08\x06' + keyed[2][14:42], [0x8100])]),
    }


def layout(payload):
    """The submessage ids and flags of an RTPS message, as its signature."""
    signature, position = [], 20
    while position + 4 <= len(payload):
        sid, flags = payload[position], payload[position + 1]
        n = struct.unpack('<H' if flags & 1 else '>H', payload[position + 2:position + 4])[0]
        signature.append((sid, flags))
        if n == 0 and sid not in (1, 9):
            break
        position += 4 + n
    return tuple(signature)


def prefixed(frame_list):
    return b''.join(struct.pack('<H', len(f)) + f for f in frame_list)


def submessage(sid, flags, body, little):
    return bytes([sid, flags | (1 if little else 0)]) + struct.pack('<H' if little else '>H', len(body)) + body


def batch(little, sid, inline_qos):
    e = '<' if little else '>'
    body = struct.pack(e + 'HH', 0, 16) + bytes.fromhex('00000000' '00001102')
    body += struct.pack(e + 'IIIIII', 0, 40, 0, 41, 2, 3)
    if inline_qos:
        body += struct.pack(e + 'HH', 0x0070, 16) + bytes(16) + struct.pack(e + 'HH', 1, 0)
    sample_info = bytes(8)
    body += struct.pack(e + 'I', len(sample_info)) + sample_info
    body += bytes.fromhex('0001 0000'.replace(' ', '')) + bytes(range(24))
    return submessage(sid, 2 if inline_qos else 0, body, little)


def data(little, sn):
    e = '<' if little else '>'
    body = struct.pack(e + 'HH', 0, 16) + bytes.fromhex('00000000' '00000c02') + struct.pack(e + 'II', 0, sn)
    body += struct.pack(e + 'HH', 0x0071, 4) + bytes(4) + struct.pack(e + 'HH', 1, 0)
    body += bytes.fromhex('00000000') + bytes(range(16))
    return submessage(0x15, 0x06, body, little)


def info_ts(little, seconds, fraction):
    return submessage(0x09, 0, struct.pack(('<' if little else '>') + 'iI', seconds, fraction), little)


def cdr_string(text, little):
    raw = text.encode() + b'\0'
    return struct.pack('<I' if little else '>I', len(raw)) + raw + bytes(-len(raw) % 4)


def announcement(little, entity, topic, type_name):
    """A publication announcement (SEDP Data(w)) of writer `entity` of the header's participant."""
    e = '<' if little else '>'
    parameters = b''
    for pid, value in ((0x0005, cdr_string(topic, little)), (0x0007, cdr_string(type_name, little)),
                       (0x005a, HEADER[8:20] + struct.pack('>I', entity))):
        parameters += struct.pack(e + 'HH', pid, len(value)) + value
    parameters += struct.pack(e + 'HH', 1, 0)
    body = struct.pack(e + 'HH', 0, 16) + bytes.fromhex('000003c7' '000003c2') + struct.pack(e + 'II', 0, 1)
    body += (b'\x00\x03' if little else b'\x00\x02') + bytes(2) + parameters
    return submessage(0x15, 0x04, body, little)


HEADER = b'RTPS' + bytes([2, 3, 1, 1]) + bytes.fromhex('0101aabbccdd000102030405')
HAND_MADE = {
    'batch_le': HEADER + info_ts(True, 1, 0x80000000) + batch(True, 0x18, False),
    'session_be_inline_qos': HEADER + batch(False, 0x14, True),
    'data_be_two_timestamps': HEADER + info_ts(False, 5, 0) + data(False, 1) + info_ts(False, 6, 0) + data(False, 2),
    'ping': b'RTPS' + bytes([2, 1, 1, 1]) + b'NDDSPING' + bytes(4),
}


def main():
    frame_dir = os.path.join(HERE, 'Ipv4UdpDecoderFuzzer')
    message_dir = os.path.join(HERE, 'RtpsMessageFuzzer')
    os.makedirs(frame_dir, exist_ok=True)
    os.makedirs(message_dir, exist_ok=True)
    for capture in ('ddsperf_keyedseq', 'ddsperf_ipfragments', 'ddsperf_datafrag'):
        seen = set()
        fragmented_written = False
        for frame_list, payload in udp_payloads(os.path.join(CAPTURES, capture + '.pcap')):
            if len(frame_list) > 1 and not fragmented_written:
                with open(os.path.join(frame_dir, capture + '_fragments.bin'), 'wb') as f:
                    f.write(prefixed(frame_list))
                fragmented_written = True
            if not payload.startswith(b'RTPS'):
                continue
            signature = layout(payload)
            if signature in seen or len(seen) >= 8:
                continue
            name = '%s_%d' % (capture, len(seen))
            seen.add(signature)
            with open(os.path.join(message_dir, name + '.bin'), 'wb') as f:
                f.write(payload)
            if len(frame_list) == 1 and len(seen) <= 3:
                with open(os.path.join(frame_dir, name + '.bin'), 'wb') as f:
                    f.write(prefixed(frame_list))
    for name, contents in vlan_seeds().items():
        with open(os.path.join(frame_dir, name + '.bin'), 'wb') as f:
            f.write(contents)
    for name, payload in HAND_MADE.items():
        with open(os.path.join(message_dir, name + '.bin'), 'wb') as f:
            f.write(payload)
    file_dir = os.path.join(HERE, 'PcapFileFuzzer')
    os.makedirs(file_dir, exist_ok=True)
    for name, contents in pcap_seeds().items():
        with open(os.path.join(file_dir, name + '.pcap'), 'wb') as f:
            f.write(contents)

    pipeline_dir = os.path.join(HERE, 'PassivePipelineFuzzer')
    os.makedirs(pipeline_dir, exist_ok=True)
    for capture in ('ddsperf_keyedseq', 'ddsperf_ipfragments'):
        payloads = [p for _, p in udp_payloads(os.path.join(CAPTURES, capture + '.pcap')) if p.startswith(b'RTPS')]
        with open(os.path.join(pipeline_dir, capture + '.bin'), 'wb') as f:
            f.write(prefixed(payloads))
    for little in (True, False):
        messages = [HEADER + announcement(little, 0x00001102, 'T', 'KeyedSeq') + batch(little, 0x18, False),
                    HAND_MADE['batch_le']]
        with open(os.path.join(pipeline_dir, 'announced_batch_%s.bin' % ('le' if little else 'be')), 'wb') as f:
            f.write(prefixed(messages))


if __name__ == '__main__':
    main()
