#!/usr/bin/env python3
"""Writes tshark's reading of a capture file as the expected values that the capture tests compare with.

Usage: expected-from-tshark.py FILE.pcap > FILE.expected

Output, one record per line, fields "key=value" separated by blanks:
  udp_frames N                           frames that carry UDP (whole datagrams or fragments)
  message frame=.. ts=SEC.USEC src=.. sport=.. ipid=0x.. udplen=.. version=M.m vendor=0x.... prefix=24 hex digits
                                         one per RTPS message, in file order (a fragmented datagram appears at the
                                         frame that completed it)
  submessage id=0x.. flags=0x.. octets=N [reader=0x........ writer=0x........ sn=N]
             [encap=0x.... encap_at=OFFSET] [topic=NAME type=NAME]
                                         the message's submessages in order; entity ids and sequence numbers for
                                         DATA (0x15) and DATA_FRAG (0x16); encap_at is the offset of the serialized
                                         payload's encapsulation identifier from the submessage's first byte; topic and
                                         type names of the publications and subscriptions announcers' DATA.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET


def fields(element, name):
    return [f for f in element.iter('field') if f.get('name') == name]


def first(element, name):
    found = fields(element, name)
    return found[0] if found else None


def main(path):
    pdml = subprocess.run(['tshark', '-r', path, '-o', 'ip.defragment:TRUE', '-T', 'pdml'],
                          check=True, capture_output=True).stdout
    root = ET.fromstring(pdml)
    udp_frames = 0
    lines = []
    for packet in root.iter('packet'):
        protos = {p.get('name'): p for p in packet.findall('proto')}
        if 'udp' not in protos and not ('ip' in protos and first(protos['ip'], 'ip.proto') is not None
                                        and first(protos['ip'], 'ip.proto').get('show') == '17'):
            continue
        udp_frames += 1
        rtps = protos.get('rtps')
        if rtps is None:
            continue
        frame = protos['frame']
        epoch = first(frame, 'frame.time_epoch').get('show')
        sec, _, frac = epoch.partition('.')
        usec = (frac + '000000')[:6]
        ip = protos['ip']
        udp = protos['udp']
        version = '%s.%s' % (first(rtps, 'rtps.version.major').get('show'),
                             first(rtps, 'rtps.version.minor').get('show'))
        lines.append('message frame=%s ts=%s.%s src=%s sport=%s ipid=%s udplen=%s version=%s vendor=%s prefix=%s' % (
            first(frame, 'frame.number').get('show'), sec, usec, first(ip, 'ip.src').get('show'),
            first(udp, 'udp.srcport').get('show'), first(ip, 'ip.id').get('show'),
            first(udp, 'udp.length').get('show'), version, first(rtps, 'rtps.vendorId').get('show'),
            first(rtps, 'rtps.guidPrefix.src').get('value')))
        for sm in rtps.findall('field'):
            if sm.get('name') != 'rtps.sm.id':
                continue
            smid = int(sm.get('show'), 16)
            line = 'submessage id=0x%02x flags=%s octets=%s' % (
                smid, first(sm, 'rtps.sm.flags').get('show'), first(sm, 'rtps.sm.octetsToNextHeader').get('show'))
            if smid in (0x15, 0x16):
                line += ' reader=%s writer=%s sn=%s' % (first(sm, 'rtps.sm.rdEntityId').get('show'),
                                                        first(sm, 'rtps.sm.wrEntityId').get('show'),
                                                        first(sm, 'rtps.sm.seqNumber').get('show'))
            encap = first(sm, 'rtps.param.serialize.encap_kind')
            if smid == 0x15 and encap is not None:
                line += ' encap=%s encap_at=%d' % (encap.get('show'), int(encap.get('pos')) - int(sm.get('pos')))
            topic = first(sm, 'rtps.param.topicName')
            type_name = first(sm, 'rtps.param.typeName')
            announcer = smid == 0x15 and first(sm, 'rtps.sm.wrEntityId').get('show') in ('0x000003c2', '0x000004c2')
            if announcer and topic is not None and type_name is not None:
                line += ' topic=%s type=%s' % (topic.get('show'), type_name.get('show'))
            lines.append(line)
    print('# tshark\'s reading of %s (expected-from-tshark.py)' % path.rsplit('/', 1)[-1])
    print('udp_frames %d' % udp_frames)
    for line in lines:
        print(line)


if __name__ == '__main__':
    main(sys.argv[1])
