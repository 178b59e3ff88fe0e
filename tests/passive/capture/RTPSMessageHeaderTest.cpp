// The RTPS message header: version and ping checks, vendor names, GUID prefix forms.
#include <gtest/gtest.h>

#include <string>

#include "passive/capture/RTPSInfoTimestampDissector.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "support/CapturedLog.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(uint8_t major, uint8_t minor, uint16_t vendor, Bytes prefix = {0x01, 0x0f, 0x00, 0x0a, 0xaa, 0xbb,
                                                                          0xcc, 0xdd, 0x00, 0x01, 0x02, 0xff}) {
    Bytes bytes{'R', 'T', 'P', 'S', major, minor, static_cast<uint8_t>(vendor >> 8), static_cast<uint8_t>(vendor)};
    for (uint8_t byte : prefix) {
        bytes.push_back(byte);
    }
    return bytes;
}

TEST(RTPSMessageHeaderTest, DecodesVersionVendorAndPrefix) {
    const Bytes bytes = Header(2, 1, 0x0101);
    RTPSMessageHeader header;
    ASSERT_TRUE(header.Init(bytes));
    EXPECT_EQ(header.version_major, 2);
    EXPECT_EQ(header.version_minor, 1);
    EXPECT_EQ(header.vendor_id, 0x0101);
    EXPECT_EQ(header.vendor_name, "Real-Time Innovations, Inc. - Connext DDS");
    EXPECT_EQ(header.guid_prefix_text, "010f000aaabbccdd000102ff");
    EXPECT_EQ(header.guid_prefix[0], 0x01);
    EXPECT_EQ(header.guid_prefix_words[0], 0x0a000f01u) << "each prefix group reads little-endian";
    EXPECT_EQ(header.guid_prefix_words[1], 0xddccbbaau);
    EXPECT_EQ(header.guid_prefix_words[2], 0xff020100u);
    EXPECT_EQ(header.cursor, 20);
    EXPECT_FALSE(header.has_source_timestamp);
}

struct VendorCase {
    uint16_t id;
    const char* name;
    bool warned;
};

class VendorTest : public testing::TestWithParam<VendorCase> {};

TEST_P(VendorTest, VendorNameFromTheTable) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    RTPSMessageHeader header;
    ASSERT_TRUE(header.Init(Header(2, 3, GetParam().id))) << "a vendor outside the table is decoded all the same";
    EXPECT_EQ(header.vendor_name, GetParam().name);
    EXPECT_EQ(log.Count("warning", "Receieved an RTPS packet from an unknown RTPS vendor ID " +
                                       std::to_string(GetParam().id)),
              GetParam().warned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Vendors, VendorTest,
                         testing::Values(VendorCase{0x0101, "Real-Time Innovations, Inc. - Connext DDS", false},
                                         VendorCase{0x010A, "Real-Time Innovations, Inc. (RTI) - Connext DDS Micro",
                                                    false},
                                         VendorCase{0x0103, "Object Computing, Inc. (OCI) - OpenDDS", false},
                                         VendorCase{0x010F, "eProsima - Fast DDS", false},
                                         VendorCase{0x0110, "Eclipse Foundation - Cyclone DDS", false},
                                         VendorCase{0x0114, "S2E Software Systems - Dust DDS", false},
                                         VendorCase{0x0000, "VENDOR_ID_UNKNOWN (0x0000)", true},
                                         VendorCase{0xabcd, "VENDOR_ID_UNKNOWN (0x0000)", true}));

TEST(RTPSMessageHeaderTest, VersionBelowTwoIsDiscardedBeforeTheVendor) {
    RTPSMessageHeader header;
    EXPECT_FALSE(header.Init(Header(1, 0, 0x0101)));
    EXPECT_EQ(header.vendor_name, "");
    EXPECT_EQ(header.cursor, 6);
}

TEST(RTPSMessageHeaderTest, VersionThreeIsAccepted) {
    RTPSMessageHeader header;
    EXPECT_TRUE(header.Init(Header(3, 0, 0x0101)));
}

TEST(RTPSMessageHeaderTest, PingMessageIsDiscardedAfterItsVendor) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    CapturedLog log;
    RTPSMessageHeader header;
    EXPECT_FALSE(header.Init(Header(2, 1, 0xabcd, {'N', 'D', 'D', 'S', 'P', 'I', 'N', 'G', 0, 0, 0, 0})));
    EXPECT_EQ(header.vendor_name, "VENDOR_ID_UNKNOWN (0x0000)");
    EXPECT_EQ(log.Count("info", "Received an NDDSPING message. Discarding packet..."), 1u);
    EXPECT_EQ(log.Count("warning", "Receieved an RTPS packet from an unknown RTPS vendor ID 43981"), 1u);
}

TEST(RTPSMessageHeaderTest, MessageShorterThanAHeaderIsDiscarded) {
    Bytes bytes = Header(2, 1, 0x0101);
    bytes.pop_back();
    RTPSMessageHeader header;
    EXPECT_FALSE(header.Init(bytes));
    EXPECT_FALSE(header.Init({}));
}

TEST(RTPSMessageHeaderTest, CopiesKeepTheirOwnTimestamp) {
    RTPSMessageHeader header;
    ASSERT_TRUE(header.Init(Header(2, 1, 0x0101)));
    RTPSMessageHeader copy = header;
    header.source_timestamp = 5;
    header.has_source_timestamp = true;
    EXPECT_FALSE(copy.has_source_timestamp);
    EXPECT_EQ(copy.guid_prefix_text, header.guid_prefix_text);
}

TEST(RTPSMessageHeaderTest, SpecialTimesAreTheDdsRtpsOnes) {
    EXPECT_EQ(RTPSInfoTimestampDissector::TIME_ZERO, (RTPSInfoTimestampDissector::Time{0, 0}));
    EXPECT_EQ(RTPSInfoTimestampDissector::TIME_INVALID, (RTPSInfoTimestampDissector::Time{-1, 0xffffffff}));
    EXPECT_EQ(RTPSInfoTimestampDissector::TIME_INFINITE, (RTPSInfoTimestampDissector::Time{0x7fffffff, 0xffffffff}));
}

TEST(RTPSMessageHeaderTest, BoundedCopyRefusesWhatDoesNotFit) {
    uint8_t destination[4] = {9, 9, 9, 9};
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(memcpy_s(destination, sizeof(destination), source, 6), 1);
    EXPECT_EQ(destination[0], 9);
    EXPECT_EQ(memcpy_s(nullptr, 4, source, 4), 1);
    EXPECT_EQ(memcpy_s(destination, 4, nullptr, 4), 1);
    EXPECT_EQ(memcpy_s(destination, sizeof(destination), source, 4), 0);
    EXPECT_EQ(destination[3], 4);
}

} // namespace
