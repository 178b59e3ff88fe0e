// The header records of a captured frame, decoded from the bytes as they lie in the frame.
#include <gtest/gtest.h>

#include "passive/capture/IPHeader.h"
#include "passive/capture/UDPHeader.h"

namespace {

osi_ip_header IpHeaderBytes(uint8_t first, uint16_t flagsAndOffset, uint8_t protocol, std::array<uint8_t, 4> src) {
    return osi_ip_header{{first, 0x10, 0x01, 0x2c, 0xbe, 0xef, static_cast<uint8_t>(flagsAndOffset >> 8),
                          static_cast<uint8_t>(flagsAndOffset), 0x40, protocol, 0x12, 0x34, src[0], src[1], src[2],
                          src[3], 0, 0, 0, 0}};
}

struct IpCase {
    const char* name;
    uint8_t first;
    uint16_t flags;
    uint8_t protocol;
    std::array<uint8_t, 4> src;
    uint8_t version;
    uint32_t headerLength;
    uint8_t reserved, dontFragment, moreFragments;
    uint16_t fragmentOffset;
    int32_t decodedProtocol;
    const char* srcText;
};

class IpHeaderTest : public testing::TestWithParam<IpCase> {};

TEST_P(IpHeaderTest, FieldsAreReadAsTheHeaderHoldsThem) {
    const IpCase& c = GetParam();
    const osi_ip_header bytes = IpHeaderBytes(c.first, c.flags, c.protocol, c.src);
    const IPHeader header(&bytes);
    EXPECT_EQ(header.version, c.version);
    EXPECT_EQ(header.header_length, c.headerLength);
    EXPECT_EQ(header.tos, 0x10);
    EXPECT_EQ(header.total_len, 300);
    EXPECT_EQ(header.identification, 0xbeef);
    EXPECT_EQ(header.reserved_flag, c.reserved);
    EXPECT_EQ(header.dont_fragment_flag, c.dontFragment);
    EXPECT_EQ(header.more_fragments_flag, c.moreFragments);
    EXPECT_EQ(header.fragment_offset, c.fragmentOffset);
    EXPECT_EQ(header.ttl, 64);
    EXPECT_EQ(header.protocol, c.decodedProtocol);
    EXPECT_EQ(header.crc, 0x1234);
    EXPECT_EQ(header.src_ip, c.srcText);
    EXPECT_EQ(header.dst_ip, "0.0.0.0");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, IpHeaderTest,
    testing::Values(IpCase{"MoreFragments", 0x45, 0x2000, 17, {10, 0, 0, 255}, 4, 20, 0, 0, 1, 0, IPHeader::UDP,
                           "10.0.0.255"},
                    IpCase{"DontFragment", 0x45, 0x4000, 6, {127, 0, 0, 1}, 4, 20, 0, 1, 0, 0, IPHeader::OTHER,
                           "127.0.0.1"},
                    IpCase{"LargestOffset", 0x4F, 0x1FFF, 1, {0, 0, 0, 0}, 4, 60, 0, 0, 0, 65528, IPHeader::OTHER,
                           "0.0.0.0"},
                    IpCase{"ReservedOnly", 0x45, 0x8000, 17, {192, 168, 1, 2}, 4, 20, 1, 0, 0, 0, IPHeader::UDP,
                           "192.168.1.2"},
                    IpCase{"NotVersionFourIsDecodedAllTheSame", 0x63, 0x0000, 17, {1, 2, 3, 4}, 6, 12, 0, 0, 0, 0,
                           IPHeader::UDP, "1.2.3.4"}),
    [](const testing::TestParamInfo<IpCase>& info) { return std::string(info.param.name); });

TEST(UdpHeaderTest, PortsLengthAndChecksumAreBigEndian) {
    const osi_udp_header bytes{{0x1c, 0xe8, 0x1c, 0xe9, 0x01, 0x18, 0xfe, 0x01}};
    const UDPHeader header(&bytes);
    EXPECT_EQ(header.src_port, 7400);
    EXPECT_EQ(header.dst_port, 7401);
    EXPECT_EQ(header.length, 280);
    EXPECT_EQ(header.crc, 0xfe01);
}

} // namespace

#include "passive/capture/RTPSMessage.h"
#include "passive/capture/RTPSUserDataMessage.h"
#include "support/CapturedLog.h"

namespace {

TEST(CapturedRecordsTest, RecordsShareTheFramesHeadersAndLogTheirReleaseOncePerRecord) {
    SKIP_UNLESS_LOGGED(Zendrix::trace);
    CapturedLog log;
    {
        auto packet = std::make_shared<PacketHeader>(1, 2, 60, 60, std::chrono::system_clock::now());
        auto ip = std::make_shared<IPHeader>();
        auto udp = std::make_shared<UDPHeader>();
        auto bytes = std::make_shared<std::vector<uint8_t>>(40, uint8_t{0});
        auto message = std::make_shared<RTPSMessage>(packet, ip, udp, bytes);
        const RTPSUserDataMessage sample(message->packet_header, message->ip_header, message->udp_header,
                                         std::make_shared<RTPSMessageHeader>(), message->payload, 24,
                                         std::make_shared<RTPSUserDataMessageHeader>());
        EXPECT_EQ(sample.ip_header.get(), ip.get());
        EXPECT_EQ(sample.data.get(), bytes.get()); // the message bytes are shared, not copied
    }
    for (const char* name : {"~PacketHeader", "~IPHeader", "~UDPHeader", "~RTPSMessage", "~RTPSUserDataMessage",
                             "~RTPSMessageHeader"}) {
        EXPECT_EQ(log.Count("trace", name), 1u) << name;
    }
}

} // namespace
