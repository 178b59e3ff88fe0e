// Captures recorded from Cyclone DDS peers (ddsperf) on loopback decode to what tshark's RTPS dissector read from the
// same files: every RTPS message, in order, with its header and submessages, including datagrams that travelled as
// IPv4 fragments and messages of DATA_FRAG submessages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "passive/capture/RTPSDataSubMessageHeader.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "passive/capture/RTPSSubmessageWalker.h"
#include "support/capture/CaptureFileReader.h"
#include "support/capture/TsharkExpectations.h"

namespace {

const std::filesystem::path CAPTURES = std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture";

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*x", digits, value);
    return text;
}

// A CDR string parameter value of a little-endian parameter list: length, characters, terminating NUL.
std::string StringParameter(std::span<const std::byte> value) {
    platform::CdrReader reader(value, true, 1);
    const uint32_t length = reader.ReadUnaligned<uint32_t>();
    const auto characters = reader.ReadBytes(length);
    return std::string(reinterpret_cast<const char*>(characters.data()), length - 1);
}

// Topic and type names of an announcement: the serialized payload is a PL_CDR_LE parameter list.
void ExpectAnnouncedNames(const std::vector<uint8_t>& submessage, const RTPSDataSubMessageHeader& header,
                          const ExpectedSubmessage& expected) {
    platform::CdrReader reader(std::as_bytes(std::span<const uint8_t>(submessage)).subspan(header.payload_offset + 4),
                               true, 1);
    RTPSParameterListReader parameters(reader);
    std::string topic, type;
    while (parameters.Next() == RTPSParameterListReader::Step::Parameter) {
        if (parameters.Id() == 0x0005) {
            topic = StringParameter(parameters.Value());
        } else if (parameters.Id() == 0x0007) {
            type = StringParameter(parameters.Value());
        }
    }
    EXPECT_EQ(topic, expected.Field("topic"));
    EXPECT_EQ(type, expected.Field("type"));
}

void ExpectSubmessages(RTPSMessage& message, const RTPSMessageHeader& header, const ExpectedMessage& expected) {
    RTPSSubmessageWalker walker(*message.payload, header.cursor);
    RTPSSubmessageWalker::Submessage sub;
    size_t index = 0;
    while (walker.Next(sub) == RTPSSubmessageWalker::Step::Submessage) {
        ASSERT_LT(index, expected.submessages.size());
        const ExpectedSubmessage& want = expected.submessages[index++];
        SCOPED_TRACE("submessage " + std::to_string(index) + " at " + std::to_string(sub.offset));
        EXPECT_EQ(Hex(sub.id, 2), want.Field("id"));
        EXPECT_EQ(Hex(sub.flags, 2), want.Field("flags"));
        // tshark reads octetsToNextHeader in the submessage's byte order; the walk has made it little-endian.
        EXPECT_EQ(std::to_string(sub.bytes[2] | (sub.bytes[3] << 8)), want.Field("octets"));
        if (sub.id != 0x15) {
            continue;
        }
        const std::vector<uint8_t> exact(sub.bytes.begin(), sub.bytes.end());
        RTPSDataSubMessageHeader data;
        ASSERT_TRUE(data.Init(exact));
        EXPECT_EQ(Hex(data.reader_id, 8), want.Field("reader"));
        EXPECT_EQ(Hex(data.writer_id, 8), want.Field("writer"));
        EXPECT_EQ(std::to_string(data.writer_sn), want.Field("sn"));
        if (want.Has("encap")) {
            EXPECT_EQ(std::to_string(data.payload_offset), want.Field("encap_at"));
            // A key-only DATA (K without D) carries an encapsulated key, whose identifier the header leaves unread.
            EXPECT_EQ(Hex(data.encapsulation_id, 4), data.data_flag ? want.Field("encap") : "0x0000");
        }
        if (want.Has("topic")) {
            ExpectAnnouncedNames(exact, data, want);
        }
    }
    EXPECT_EQ(index, expected.submessages.size());
}

class RecordedCaptureTest : public testing::TestWithParam<const char*> {};

TEST_P(RecordedCaptureTest, DecodesToTsharksReading) {
    const ExpectedCapture expected = ReadTsharkExpectations(CAPTURES / (std::string(GetParam()) + ".expected"));
    CaptureFileContents capture = ReadCaptureFile(CAPTURES / (std::string(GetParam()) + ".pcap"));
    ASSERT_EQ(capture.messages.size(), expected.messages.size());
    EXPECT_EQ(capture.counters.rtps + capture.counters.notRtps + capture.counters.fragmentsHeld, expected.udpFrames)
        << "every UDP frame is a kept message, a non-RTPS datagram or a fragment";
    EXPECT_EQ(capture.counters.truncated + capture.counters.malformed, 0u);
    for (size_t i = 0; i < capture.messages.size(); ++i) {
        RTPSMessage& message = *capture.messages[i];
        const ExpectedMessage& want = expected.messages[i];
        SCOPED_TRACE("frame " + want.Field("frame"));
        char ts[32];
        std::snprintf(ts, sizeof(ts), "%lld.%06lld", static_cast<long long>(message.packet_header->ts_sec),
                      static_cast<long long>(message.packet_header->ts_usec));
        EXPECT_EQ(ts, want.Field("ts"));
        EXPECT_EQ(message.ip_header->src_ip, want.Field("src"));
        EXPECT_EQ(std::to_string(message.udp_header->src_port), want.Field("sport"));
        EXPECT_EQ(Hex(message.ip_header->identification, 4), want.Field("ipid"));
        EXPECT_EQ(std::to_string(message.udp_header->length), want.Field("udplen"));
        EXPECT_EQ(message.payload->size() + 8, message.udp_header->length);
        RTPSMessageHeader header;
        ASSERT_TRUE(header.Init(*message.payload));
        EXPECT_EQ(std::to_string(header.version_major) + "." + std::to_string(header.version_minor),
                  want.Field("version"));
        EXPECT_EQ(Hex(header.vendor_id, 4), want.Field("vendor"));
        EXPECT_EQ(header.guid_prefix_text, want.Field("prefix"));
        ExpectSubmessages(message, header, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Ddsperf, RecordedCaptureTest,
                         testing::Values("ddsperf_keyedseq", "ddsperf_ipfragments", "ddsperf_datafrag",
                                         "ddsperf_datafrag100k"));

TEST(RecordedCaptureTest, FragmentedRecordingHoldsReassembledUserData) {
    const CaptureFileContents capture = ReadCaptureFile(CAPTURES / "ddsperf_ipfragments.pcap");
    size_t reassembled = 0;
    for (const auto& message : capture.messages) {
        if (message->ip_header->fragment_offset != 0) {
            ++reassembled;
            EXPECT_EQ(message->ip_header->more_fragments_flag, 0) << "headers of the completing fragment";
            EXPECT_GT(message->payload->size(), 4000u);
        }
    }
    EXPECT_GT(reassembled, 0u);
    EXPECT_GT(capture.counters.fragmentsHeld, 0u);
}

} // namespace
