/*
 * Peels a captured frame layer by layer, testing the remaining size before a header is read.
 * Decode handles the link and IPv4 layers, then passes a whole datagram straight to
 * DecodeDatagram, while a fragment goes to the shared reassembly and only the one that completes a
 * datagram continues. DecodeDatagram checks the UDP layer and builds the message. The decoded
 * headers and the payload live in one recycled record block, which shared pointers into its
 * members keep alive. Whichever function ends the decoding calls Count, so a frame is counted
 * once.
 */
#include "passive/capture/Ipv4UdpDecoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/Logger.h"
#include "platform/cdr/CdrReader.h"

namespace {

constexpr size_t ETHERNET_ADDRESSES = 12;
constexpr size_t ETHER_TYPE = 2;
constexpr size_t VLAN_TAG = 4; // the tag control word and the EtherType behind it
constexpr uint16_t ETHER_TYPE_IPV4 = 0x0800;
// 802.1Q customer tags, 802.1ad service tags, and the pre-standard QinQ outer tag that switches still send.
constexpr uint16_t VLAN_TAG_TYPES[] = {0x8100, 0x88a8, 0x9100};
// Tags that one frame may stack: QinQ has two; more is no traffic of a real network.
constexpr int MAX_VLAN_TAGS = 4;
constexpr size_t IP_FIXED_HEADER = 20;
constexpr size_t UDP_HEADER = 8;
// Room for the RTPS protocol id and version, vendor and part of the GUID prefix: shorter datagrams are not RTPS.
constexpr uint16_t SMALLEST_RTPS_DATAGRAM = 20;
constexpr char RTPS_PROTOCOL_ID[4] = {'R', 'T', 'P', 'S'};

// Big-endian, unaligned: the byte order and layout of every Internet protocol header.
platform::CdrReader HeaderReader(std::span<const uint8_t> bytes) {
    return platform::CdrReader(std::as_bytes(bytes), false, 1);
}

// Copies a header into its raw struct, whose `bytes` array sets how much is consumed. The caller
// must have checked that this many bytes remain.
template <class Raw>
Raw ReadFixed(platform::CdrReader& reader) {
    Raw raw;
    std::memcpy(raw.bytes, reader.ReadBytes(sizeof(raw.bytes)).data(), sizeof(raw.bytes));
    return raw;
}

bool IsVlanTag(uint16_t etherType) {
    return std::find(std::begin(VLAN_TAG_TYPES), std::end(VLAN_TAG_TYPES), etherType) != std::end(VLAN_TAG_TYPES);
}

} // namespace

Ipv4UdpDecoder::Outcome Ipv4UdpDecoder::Decode(const PacketHeader& frameHeader, std::span<const uint8_t> frame,
                                               std::shared_ptr<RTPSMessage>& message) {
    message.reset();
    platform::CdrReader reader = HeaderReader(frame);
    if (reader.Remaining() < ETHERNET_ADDRESSES + ETHER_TYPE) {
        ZLOG_DEBUG << "Discarding a frame of " << frame.size() << " bytes, too short for an Ethernet header";
        return Count(Outcome::Truncated);
    }
    reader.Skip(ETHERNET_ADDRESSES);
    uint16_t etherType = reader.ReadUnaligned<uint16_t>();
    // VLAN tags (one, or two for QinQ) stand between the addresses and the EtherType of what the frame carries.
    for (int tags = 0; IsVlanTag(etherType) && tags < MAX_VLAN_TAGS; ++tags) {
        if (reader.Remaining() < VLAN_TAG) {
            ZLOG_DEBUG << "Discarding a frame of " << frame.size() << " bytes, too short for its VLAN tags";
            return Count(Outcome::Truncated);
        }
        // The EtherType just read was the tag's own type, so only the two control bytes are
        // skipped before the next one: 81 00 00 64 08 00 skips 00 64 and reads 0x0800. If the tag
        // limit ends the loop, etherType still holds a tag type and the frame is counted as
        // NotIpv4.
        reader.Skip(VLAN_TAG - ETHER_TYPE);
        etherType = reader.ReadUnaligned<uint16_t>();
    }
    if (etherType != ETHER_TYPE_IPV4) {
        ZLOG_DEBUG << "Discarding a frame of EtherType 0x" << std::hex << etherType << ", not IPv4";
        return Count(Outcome::NotIpv4);
    }
    // Taken before the IPv4 header is consumed: 14 bytes without tags, 18 with one, 22 with two.
    // The data offsets below are built on it.
    const size_t linkHeader = frame.size() - reader.Remaining();
    if (reader.Remaining() < IP_FIXED_HEADER) {
        ZLOG_DEBUG << "Discarding a frame of " << frame.size() << " bytes, too short for an IPv4 header";
        return Count(Outcome::Truncated);
    }
    const osi_ip_header rawIp = ReadFixed<osi_ip_header>(reader);
    std::shared_ptr<DatagramRecords> records = TakeRecords();
    // This pointer and `ip` point at members but share ownership of the whole block, so the block
    // cannot be reused while a message or fragment still holds either of them.
    const std::shared_ptr<PacketHeader> packet(
        records, &records->packet.emplace(frameHeader.ts_sec, frameHeader.ts_usec, frameHeader.caplen,
                                          frameHeader.len, frameHeader.reception_time));
    const std::shared_ptr<IPHeader> ip(records, &records->ip.emplace(&rawIp));
    // The protocol is tested before the header's plausibility, so an implausible header of another
    // protocol counts as NotUdp, not Malformed.
    if (ip->protocol != IPHeader::UDP) {
        ZLOG_DEBUG << "Discarding non-UDP Message from " << ip->src_ip << " ip.id #" << ip->identification;
        return Count(Outcome::NotUdp);
    }
    // A total length of at least the header length also keeps dataEnd from falling below
    // dataStart, so the unsigned subtractions further down cannot wrap.
    if (ip->version != 4 || ip->header_length < IP_FIXED_HEADER || ip->total_len < ip->header_length) {
        ZLOG_DEBUG << "Discarding a malformed IPv4 header from " << ip->src_ip << " ip.id #" << ip->identification;
        return Count(Outcome::Malformed);
    }
    // Both are offsets from the start of the frame. An untagged 60-byte frame with a 20-byte
    // header and a total length of 40 gives 34 and 54: 20 bytes of datagram and 6 of padding.
    const size_t dataStart = linkHeader + ip->header_length;
    const size_t dataEnd = linkHeader + ip->total_len;
    if (dataStart > frame.size()) {
        ZLOG_DEBUG << "Discarding a truncated frame from " << ip->src_ip << " ip.id #" << ip->identification;
        return Count(Outcome::Truncated);
    }

    // A datagram cut short by the capture is let through here, with the end clamped to the frame;
    // DecodeDatagram then compares the UDP length with what is left.
    if (ip->more_fragments_flag == 0 && ip->fragment_offset == 0) {
        // Bytes behind the IPv4 total length are link-layer padding, not data.
        return DecodeDatagram(packet, ip, std::move(records),
                              frame.subspan(dataStart, std::min(dataEnd, frame.size()) - dataStart), message);
    }
    // Unlike a whole datagram, a fragment must be captured completely, since the UDP length cannot
    // be checked against a single piece.
    if (dataEnd > frame.size()) {
        ZLOG_DEBUG << "Discarding a truncated IP fragment from " << ip->src_ip << " ip.id #" << ip->identification;
        return Count(Outcome::Truncated);
    }
    // The reader stands behind the fixed 20 bytes; seeking to dataStart passes over any IPv4
    // options.
    reader.Seek(dataStart);
    const auto data = reader.ReadBytes(dataEnd - dataStart);
    const auto* first = reinterpret_cast<const uint8_t*>(data.data());
    // The fragment may wait for later frames, so it gets its own copy of the data instead of a
    // view into the caller's frame.
    auto fragment = std::make_shared<IPFragment>(packet, ip,
                                                 std::make_shared<std::vector<uint8_t>>(first, first + data.size()));
    switch (m_fragments.AddFragment(std::move(fragment))) {
    case IPFragmentsHandler::Outcome::Completed:
        break;
    case IPFragmentsHandler::Outcome::Held:
    case IPFragmentsHandler::Outcome::Duplicate:
        return Count(Outcome::FragmentHeld);
    default:
        return Count(Outcome::Malformed);
    }
    // The block taken above stays with the last fragment's headers, so the reassembled datagram
    // needs a second one for its UDP header and payload.
    const std::shared_ptr<IPCompleteMessage> complete = m_fragments.GetCompleteIPMessage();
    return DecodeDatagram(complete->packet_header, complete->ip_header, TakeRecords(),
                          *complete->payload, message);
}

// Takes the bytes behind the IPv4 header, from a single frame or from reassembly, and fills the
// UDP header and payload of `records`. `packet` and `ip` may belong to another block.
Ipv4UdpDecoder::Outcome Ipv4UdpDecoder::DecodeDatagram(const std::shared_ptr<PacketHeader>& packet,
                                                       const std::shared_ptr<IPHeader>& ip,
                                                       std::shared_ptr<DatagramRecords> records,
                                                       std::span<const uint8_t> datagram,
                                                       std::shared_ptr<RTPSMessage>& message) {
    platform::CdrReader reader = HeaderReader(datagram);
    if (reader.Remaining() < UDP_HEADER) {
        ZLOG_DEBUG << "Discarding a truncated UDP datagram from " << ip->src_ip << " ip.id #" << ip->identification;
        return Count(Outcome::Truncated);
    }
    const osi_udp_header rawUdp = ReadFixed<osi_udp_header>(reader);
    const UDPHeader& udp = records->udp.emplace(&rawUdp);
    // The UDP length includes its own 8 bytes, so the smallest accepted value, 20, leaves 12 bytes
    // of payload. That covers the four bytes compared below and keeps the subtraction of
    // UDP_HEADER from wrapping.
    if (udp.length < SMALLEST_RTPS_DATAGRAM) {
        ZLOG_DEBUG << "Discard non-RTPS Message from " << ip->src_ip;
        return Count(Outcome::NotRtps);
    }
    if (udp.length > datagram.size()) {
        ZLOG_DEBUG << "Discarding a truncated UDP datagram from " << ip->src_ip << " ip.id #" << ip->identification
                   << ": " << udp.length << " bytes claimed, " << datagram.size() << " captured";
        return Count(Outcome::Truncated);
    }
    const auto payload = reader.ReadBytes(udp.length - UDP_HEADER);
    if (std::memcmp(payload.data(), RTPS_PROTOCOL_ID, sizeof(RTPS_PROTOCOL_ID)) != 0) {
        ZLOG_DEBUG << "Discarding a non-RTPS Message from " << ip->src_ip;
        return Count(Outcome::NotRtps);
    }
    const auto* first = reinterpret_cast<const uint8_t*>(payload.data());
    records->payload.assign(first, first + payload.size());
    // Copies the reference to the block, because `records` itself is moved into the payload
    // pointer below.
    std::shared_ptr<UDPHeader> udpRecord(records, &*records->udp);
    std::vector<uint8_t>* const payloadBytes = &records->payload;
    message = std::make_shared<RTPSMessage>(packet, ip, std::move(udpRecord),
                                            std::shared_ptr<std::vector<uint8_t>>(std::move(records), payloadBytes));
    return Count(Outcome::Rtps);
}

std::shared_ptr<Ipv4UdpDecoder::DatagramRecords> Ipv4UdpDecoder::TakeRecords() {
    std::shared_ptr<DatagramRecords> records = m_records.Take();
    records->packet.reset();
    records->ip.reset();
    records->udp.reset();
    // Assigning a new vector gives the large buffer back, which clear() would not do. A smaller
    // buffer keeps its old bytes until the next assign overwrites them.
    if (records->payload.capacity() > KEPT_PAYLOAD_CAPACITY) {
        records->payload = std::vector<uint8_t>();
    }
    return records;
}

// Hands the outcome back so that a return statement can count and report in one step.
Ipv4UdpDecoder::Outcome Ipv4UdpDecoder::Count(Outcome outcome) {
    switch (outcome) {
    case Outcome::Rtps:
        ++m_counters.rtps;
        break;
    case Outcome::FragmentHeld:
        ++m_counters.fragmentsHeld;
        break;
    case Outcome::NotIpv4:
        ++m_counters.notIpv4;
        break;
    case Outcome::NotUdp:
        ++m_counters.notUdp;
        break;
    case Outcome::NotRtps:
        ++m_counters.notRtps;
        break;
    case Outcome::Truncated:
        ++m_counters.truncated;
        break;
    case Outcome::Malformed:
        ++m_counters.malformed;
        break;
    }
    return outcome;
}
