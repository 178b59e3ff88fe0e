// Decoding captured Ethernet frames down to RTPS messages: what is kept, and why every other frame is dropped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "passive/capture/Ipv4UdpDecoder.h"
#include "support/CapturedLog.h"
#include "support/capture/CaptureBytes.h"

namespace {

using Outcome = Ipv4UdpDecoder::Outcome;

// Both length arguments are the size of the bytes handed over, so a frame shortened by Cut looks
// like a short frame whose header agrees with it, and the decoder has to find the shortfall from
// the lengths inside the frame.
PacketHeader Packet(const Bytes& frame, int64_t microseconds = 5) {
    return PacketHeader(1700000000, microseconds, static_cast<uint32_t>(frame.size()),
                        static_cast<uint32_t>(frame.size()), std::chrono::system_clock::now());
}

// Size must be at least 4, because a smaller resize would cut into the magic. The filler makes no
// meaningful RTPS content; the outcomes expected here depend on the magic and the length.
Bytes RtpsPayload(size_t size) {
    Bytes payload{'R', 'T', 'P', 'S'};
    payload.resize(size, 0x5a);
    return payload;
}

Bytes UdpFrame(const Bytes& payload, Ipv4Fields ip = {}) { return EthernetFrame(ip, UdpDatagram(payload)); }

// Size has to be below the current length, since resize would otherwise append zeros and lengthen
// the frame. Length fields inside the frame keep their old values, which is what makes the result
// truncated.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// A complete UDP datagram still follows the IP header, so the protocol field is the one thing that
// can get the frame dropped.
Bytes WithProtocol(uint8_t protocol) {
    Ipv4Fields ip;
    ip.protocol = protocol;
    return UdpFrame(RtpsPayload(40), ip);
}

// The high four bits are the IP version, the low four the header length in 4-byte words. 0x44
// claims 16 bytes, below the minimum of 20; 0x4f claims 60, so the header would end at byte 74 of
// a frame cut to 60; 0x65 claims version 6.
Bytes WithHeaderLength(uint8_t versionAndLength) {
    Ipv4Fields ip;
    ip.versionAndLength = versionAndLength;
    return UdpFrame(RtpsPayload(40), ip);
}

Bytes WithTotalLength(int totalLength) {
    Ipv4Fields ip;
    ip.totalLength = totalLength;
    return UdpFrame(RtpsPayload(40), ip);
}

// The claimed length is independent of the payload: 400 reaches past the end of the IP datagram,
// while 4 does not even cover the 8-byte UDP header.
Bytes WithUdpLength(const Bytes& payload, int udpLength) { return EthernetFrame({}, UdpDatagram(payload, 1, 2, udpLength)); }

// The padding lies behind the IP datagram and no length field counts it. A decoder that took the
// payload size from the frame would report 22 instead of 12 for the row with 10 bytes of padding.
Bytes Padded(Bytes frame, size_t padding) {
    frame.insert(frame.end(), padding, 0xff);
    return frame;
}

// The frame with VLAN tags of those tag types (outermost first) before its EtherType, VLAN ids 100, 101, ...
Bytes Tagged(Bytes frame, const std::vector<uint16_t>& tagTypes) {
    Bytes tags;
    uint16_t vlan = 100;
    for (const uint16_t type : tagTypes) {
        // A tag is four bytes, high byte first: the tag type, then a zero byte and the VLAN id.
        // One byte is enough for the id, as five tags reach no further than 104.
        tags.insert(tags.end(),
                    {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0x00, static_cast<uint8_t>(vlan++)});
    }
    // Offset 12 is just behind the two 6-byte MAC addresses. The frame's own EtherType moves back
    // by 4 bytes per tag, so with two tags it is found at offset 20.
    frame.insert(frame.begin() + 12, tags.begin(), tags.end());
    return frame;
}

// Apply this before Tagged: on a tagged frame, bytes 12 and 13 hold the outermost tag type, and
// the inner EtherType would stay as it was. The IPv4 bytes behind it are left alone, so the
// EtherType alone decides the outcome.
Bytes WithEtherType(Bytes frame, uint16_t etherType) {
    frame[12] = static_cast<uint8_t>(etherType >> 8);
    frame[13] = static_cast<uint8_t>(etherType);
    return frame;
}

struct FrameCase {
    const char* name;
    Bytes frame;
    Outcome outcome;
    // Rows for dropped frames put 0 here, and the value is not compared, because no message
    // exists.
    size_t payloadSize; // of the kept RTPS message
};

class FrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, FrameIsKeptOrDroppedForItsReason) {
    const FrameCase& c = GetParam();
    // Declared before the decoder that is constructed with it, and therefore destroyed after it.
    IPFragmentsHandler fragments;
    Ipv4UdpDecoder decoder(fragments);
    std::shared_ptr<RTPSMessage> message;
    EXPECT_EQ(decoder.Decode(Packet(c.frame), c.frame, message), c.outcome);
    // Checked in both directions: a kept frame must produce a message, and a dropped one must
    // leave the pointer null.
    EXPECT_EQ(message != nullptr, c.outcome == Outcome::Rtps);
    if (message) {
        EXPECT_EQ(message->payload->size(), c.payloadSize);
        EXPECT_EQ(std::string(message->payload->begin(), message->payload->begin() + 4), "RTPS");
    }
}

// With 14 bytes of Ethernet, 20 of IP and 8 of UDP header, a 40-byte payload makes an 82-byte
// frame. A cut to 33 ends one byte before the IP header does, 40 leaves 6 bytes of UDP header, and
// 70 lacks 12 payload bytes. One tag shifts everything by 4, so 37 is again one byte short of the
// IP header's end, and 16 stops right before the inner EtherType. Row names become test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTest,
    testing::Values(
        FrameCase{"RtpsDatagram", UdpFrame(RtpsPayload(40)), Outcome::Rtps, 40},
        FrameCase{"SmallestRtpsDatagram", UdpFrame(RtpsPayload(12)), Outcome::Rtps, 12},
        FrameCase{"UdpLengthNineteen", UdpFrame(RtpsPayload(11)), Outcome::NotRtps, 0},
        FrameCase{"OtherMagic", UdpFrame(Bytes{'R', 'T', 'P', 'X', 1, 2, 3, 4, 5, 6, 7, 8}), Outcome::NotRtps, 0},
        FrameCase{"OneByteWakeUp", UdpFrame(Bytes{0}), Outcome::NotRtps, 0},
        FrameCase{"Tcp", WithProtocol(6), Outcome::NotUdp, 0}, FrameCase{"Icmp", WithProtocol(1), Outcome::NotUdp, 0},
        FrameCase{"ShorterThanIpHeader", Cut(UdpFrame(RtpsPayload(40)), 33), Outcome::Truncated, 0},
        FrameCase{"EmptyFrame", Bytes{}, Outcome::Truncated, 0},
        FrameCase{"ShorterThanUdpHeader", Cut(UdpFrame(RtpsPayload(40)), 40), Outcome::Truncated, 0},
        FrameCase{"ShorterThanUdpLengthClaims", Cut(UdpFrame(RtpsPayload(40)), 70), Outcome::Truncated, 0},
        FrameCase{"UdpLengthBeyondIpTotalLength", WithUdpLength(RtpsPayload(40), 400), Outcome::Truncated, 0},
        FrameCase{"UdpLengthBelowHeader", WithUdpLength(RtpsPayload(40), 4), Outcome::NotRtps, 0},
        FrameCase{"IpHeaderLengthBelowTwenty", WithHeaderLength(0x44), Outcome::Malformed, 0},
        FrameCase{"IpOptionsBeyondTheFrame", Cut(WithHeaderLength(0x4f), 60), Outcome::Truncated, 0},
        FrameCase{"TotalLengthBelowHeaderLength", WithTotalLength(10), Outcome::Malformed, 0},
        FrameCase{"EthernetPaddingIsNotData", Padded(UdpFrame(RtpsPayload(12)), 10), Outcome::Rtps, 12},
        FrameCase{"OneVlanTag", Tagged(UdpFrame(RtpsPayload(40)), {0x8100}), Outcome::Rtps, 40},
        FrameCase{"QinQTags", Tagged(UdpFrame(RtpsPayload(40)), {0x88a8, 0x8100}), Outcome::Rtps, 40},
        FrameCase{"PreStandardQinQTags", Tagged(UdpFrame(RtpsPayload(40)), {0x9100, 0x8100}), Outcome::Rtps, 40},
        FrameCase{"TaggedPaddedFrame", Padded(Tagged(UdpFrame(RtpsPayload(12)), {0x8100}), 6), Outcome::Rtps, 12},
        FrameCase{"Ipv6", WithEtherType(UdpFrame(RtpsPayload(40)), 0x86dd), Outcome::NotIpv4, 0},
        FrameCase{"Arp", Cut(WithEtherType(UdpFrame(RtpsPayload(40)), 0x0806), 42), Outcome::NotIpv4, 0},
        FrameCase{"TaggedIpv6", Tagged(WithEtherType(UdpFrame(RtpsPayload(40)), 0x86dd), {0x8100}), Outcome::NotIpv4,
                  0},
        FrameCase{"FiveTags", Tagged(UdpFrame(RtpsPayload(40)), {0x8100, 0x8100, 0x8100, 0x8100, 0x8100}),
                  Outcome::NotIpv4, 0},
        FrameCase{"CutInsideItsTag", Cut(Tagged(UdpFrame(RtpsPayload(40)), {0x8100}), 16), Outcome::Truncated, 0},
        FrameCase{"TaggedShorterThanIpHeader", Cut(Tagged(UdpFrame(RtpsPayload(40)), {0x8100}), 37), Outcome::Truncated,
                  0},
        FrameCase{"ShorterThanEthernetHeader", Bytes(13, 0), Outcome::Truncated, 0},
        FrameCase{"IpVersionSix", WithHeaderLength(0x65), Outcome::Malformed, 0}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(Ipv4UdpDecoderTest, KeptMessageCarriesTheFrameHeaders) {
    Ipv4Fields ip;
    ip.src = {192, 168, 7, 9};
    ip.identification = 0x0102;
    // The two ports differ so that swapped source and destination would show.
    const Bytes frame = EthernetFrame(ip, UdpDatagram(RtpsPayload(30), 7400, 7411));
    IPFragmentsHandler fragments;
    Ipv4UdpDecoder decoder(fragments);
    std::shared_ptr<RTPSMessage> message;
    ASSERT_EQ(decoder.Decode(Packet(frame, 77), frame, message), Outcome::Rtps);
    EXPECT_EQ(message->packet_header->ts_usec, 77);
    EXPECT_EQ(message->packet_header->caplen, frame.size());
    EXPECT_EQ(message->ip_header->src_ip, "192.168.7.9");
    EXPECT_EQ(message->ip_header->identification, 0x0102);
    EXPECT_EQ(message->udp_header->src_port, 7400);
    EXPECT_EQ(message->udp_header->dst_port, 7411);
    // 30 payload bytes plus the 8-byte UDP header.
    EXPECT_EQ(message->udp_header->length, 38);
    EXPECT_EQ(message->udp_header->crc, 0xdead) << "checksums are kept as found, never checked";
}

TEST(Ipv4UdpDecoderTest, MessageStillHeldIsNeverOverwrittenByLaterFrames) {
    // Records of decoded frames are reused once released: one that a stage still holds must stay as it was.
    Ipv4Fields heldIp;
    heldIp.src = {10, 0, 0, 1};
    const Bytes heldPayload = RtpsPayload(64);
    const Bytes heldFrame = EthernetFrame(heldIp, UdpDatagram(heldPayload, 7400, 7411));
    IPFragmentsHandler fragments;
    Ipv4UdpDecoder decoder(fragments);
    std::shared_ptr<RTPSMessage> held;
    ASSERT_EQ(decoder.Decode(Packet(heldFrame, 1), heldFrame, held), Outcome::Rtps);

    Ipv4Fields otherIp;
    otherIp.src = {10, 9, 9, 9};
    Bytes otherPayload = RtpsPayload(3000);
    // Position 10 lies within the first 64 bytes, so the held payload would differ even if just
    // its contents, and not its size, were overwritten.
    otherPayload[10] = 0x11;
    const Bytes otherFrame = EthernetFrame(otherIp, UdpDatagram(otherPayload, 1, 2));
    for (int i = 0; i < 5000; ++i) {
        // Declared inside the loop so that each message is released before the next frame is
        // decoded, which gives the decoder records to reuse while the held one stays in use.
        std::shared_ptr<RTPSMessage> message;
        ASSERT_EQ(decoder.Decode(Packet(otherFrame), otherFrame, message), Outcome::Rtps);
        ASSERT_EQ(*message->payload, otherPayload);
    }
    EXPECT_EQ(*held->payload, heldPayload);
    EXPECT_EQ(held->ip_header->src_ip, "10.0.0.1");
    EXPECT_EQ(held->udp_header->src_port, 7400);
    EXPECT_EQ(held->packet_header->ts_usec, 1);
}

TEST(Ipv4UdpDecoderTest, FragmentedDatagramYieldsOneMessageOnItsCompletingFrame) {
    const Bytes payload = RtpsPayload(4000);
    Ipv4Fields ip;
    ip.identification = 0x5151;
    // The datagram is 4008 bytes with its UDP header, which splits into 1480, 1480 and 1048 bytes
    // at offsets 0, 1480 and 2960.
    const std::vector<Bytes> frames = FragmentFrames(ip, UdpDatagram(payload), 1480);
    ASSERT_EQ(frames.size(), 3u);
    IPFragmentsHandler fragments;
    Ipv4UdpDecoder decoder(fragments);
    std::shared_ptr<RTPSMessage> message;
    EXPECT_EQ(decoder.Decode(Packet(frames[0]), frames[0], message), Outcome::FragmentHeld);
    EXPECT_EQ(decoder.Decode(Packet(frames[1]), frames[1], message), Outcome::FragmentHeld);
    ASSERT_EQ(decoder.Decode(Packet(frames[2], 99), frames[2], message), Outcome::Rtps);
    EXPECT_EQ(*message->payload, payload);
    EXPECT_EQ(message->packet_header->ts_usec, 99) << "the headers are the completing fragment's";
    // In bytes, although the IP header on the wire counts offsets in units of 8, where this one is
    // 370.
    EXPECT_EQ(message->ip_header->fragment_offset, 2960);
    // The length covers the whole datagram and comes from the UDP header, which travels in the
    // first fragment, unlike the packet and IP headers checked above.
    EXPECT_EQ(message->udp_header->length, 4008);
    // The completing fragment counts as an RTPS message and not as held, so three frames give 2
    // and 1.
    EXPECT_EQ(decoder.Statistics().fragmentsHeld, 2u);
    EXPECT_EQ(decoder.Statistics().rtps, 1u);
}

TEST(Ipv4UdpDecoderTest, TruncatedFragmentIsNotHeld) {
    Ipv4Fields ip;
    const std::vector<Bytes> frames = FragmentFrames(ip, UdpDatagram(RtpsPayload(4000)), 1480);
    IPFragmentsHandler fragments;
    Ipv4UdpDecoder decoder(fragments);
    std::shared_ptr<RTPSMessage> message;
    // The first fragment carries 1480 data bytes, 1514 with its headers, so a cut to 1000
    // contradicts its IP total length. Holding it would leave a hole in the datagram.
    const Bytes cut = Cut(frames[0], 1000);
    EXPECT_EQ(decoder.Decode(Packet(cut), cut, message), Outcome::Truncated);
    EXPECT_EQ(fragments.HeldDatagrams(), 0u);
}

TEST(Ipv4UdpDecoderTest, DropsAreLoggedWithTheSource) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    IPFragmentsHandler fragments;
    Ipv4UdpDecoder decoder(fragments);
    std::shared_ptr<RTPSMessage> message;
    const std::pair<Bytes, Outcome> drops[] = {
        {WithProtocol(6), Outcome::NotUdp},
        {UdpFrame(RtpsPayload(11)), Outcome::NotRtps},
        {UdpFrame(Bytes{'X', 'T', 'P', 'S', 0, 0, 0, 0, 0, 0, 0, 0}), Outcome::NotRtps},
        {Tagged(WithEtherType(UdpFrame(RtpsPayload(40)), 0x86dd), {0x8100}), Outcome::NotIpv4},
    };
    for (const auto& [frame, outcome] : drops) {
        EXPECT_EQ(decoder.Decode(Packet(frame), frame, message), outcome);
    }
    EXPECT_EQ(log.Count("debug", "Discarding non-UDP Message from 10.0.0.1 ip.id #4660"), 1u);
    // The two NotRtps drops are logged in different words, one \"Discard\" and one \"Discarding
    // a\", so each text is found once although the counter below reaches 2.
    EXPECT_EQ(log.Count("debug", "Discard non-RTPS Message from 10.0.0.1"), 1u);
    EXPECT_EQ(log.Count("debug", "Discarding a non-RTPS Message from 10.0.0.1"), 1u);
    // The type reported is the one behind the VLAN tag, not the tag's own 0x8100.
    EXPECT_EQ(log.Count("debug", "Discarding a frame of EtherType 0x86dd, not IPv4"), 1u);
    const Ipv4UdpDecoder::Counters& counters = decoder.Statistics();
    EXPECT_EQ(counters.notIpv4, 1u);
    EXPECT_EQ(counters.notUdp, 1u);
    EXPECT_EQ(counters.notRtps, 2u);
}

} // namespace
