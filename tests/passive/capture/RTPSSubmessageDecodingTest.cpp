// Walking the submessages of a message and decoding DATA and batch submessages, in both byte orders, with the
// malformed cases that must be skipped without reading beyond a submessage's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passive/capture/RTPSDataBatchSubMessageHeader.h"
#include "passive/capture/RTPSDataSubMessageHeader.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "passive/capture/RTPSSubmessageWalker.h"
#include "platform/rtps/RTPSIds.h"
#include "support/capture/CaptureBytes.h"
#include "support/capture/SubmessageBytes.h"

namespace {

constexpr uint8_t Q = RTPSSubmessageKinds::FLAG_INLINE_QOS;
constexpr uint8_t D = RTPSSubmessageKinds::FLAG_DATA;
constexpr uint8_t K = RTPSSubmessageKinds::FLAG_KEY;

// The submessage as the router hands it to a decoder: walked (octetsToNextHeader normalised), then cut to its length.
template <class Header>
bool Decode(const Bytes& submessage, Header& header) {
    Bytes message = RtpsMessage(submessage);
    RTPSSubmessageWalker walker(message, 20);
    RTPSSubmessageWalker::Submessage walked;
    if (walker.Next(walked) != RTPSSubmessageWalker::Step::Submessage) {
        ADD_FAILURE() << "the walk found no submessage";
        return false;
    }
    // A copy of exactly the submessage's bytes, so that the address sanitizer sees any read beyond its end.
    const std::vector<uint8_t> exact(walked.bytes.begin(), walked.bytes.end());
    return header.Init(exact);
}

Bytes UserPayload(uint16_t encapsulation, size_t dataBytes) {
    Bytes bytes{static_cast<uint8_t>(encapsulation >> 8), static_cast<uint8_t>(encapsulation), 0, 0};
    bytes.resize(4 + dataBytes, 0x33);
    return bytes;
}

TEST(RTPSDataSubMessageHeaderTest, LittleEndianDataWithoutInlineQos) {
    const Bytes sub = DataHeader(true, 0, 0x00000c02, 0, 7).Raw(UserPayload(0x0001, 16)).Build(0x15, D);
    RTPSDataSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_FALSE(header.big_endian);
    EXPECT_FALSE(header.inline_qos_flag);
    EXPECT_TRUE(header.data_flag);
    EXPECT_FALSE(header.key_flag);
    EXPECT_EQ(header.octets_to_next_header, 40);
    EXPECT_EQ(header.octets_to_inline_qos, 16);
    EXPECT_EQ(header.writer_id, 0x00000c02u);
    EXPECT_EQ(header.writer_id_text, "00000c02");
    EXPECT_EQ(header.writer_kind, 0x02);
    EXPECT_EQ(header.reader_id_text, "00000000");
    EXPECT_EQ(header.writer_sn, 7u);
    EXPECT_EQ(header.encapsulation_id, 0x0001);
    EXPECT_EQ(header.encapsulation_options, 0);
    EXPECT_FALSE(header.payload_big_endian);
    EXPECT_EQ(header.payload_offset, 24);
    EXPECT_EQ(header.payload_length, 20);
}

TEST(RTPSDataSubMessageHeaderTest, BigEndianDataReadsTheSameNumbers) {
    const Bytes sub = DataHeader(false, 0x000100c7, 0x000100c2, 0, 5).Raw(UserPayload(0x0002, 16)).Build(0x15, D);
    RTPSDataSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_TRUE(header.big_endian);
    EXPECT_EQ(header.octets_to_next_header, 40);
    EXPECT_EQ(header.octets_to_inline_qos, 16);
    EXPECT_EQ(header.writer_sn_high, 0u);
    EXPECT_EQ(header.writer_sn_low, 5u);
    EXPECT_EQ(header.writer_sn, 5u);
    EXPECT_EQ(header.writer_id, 0x000100c2u);
    EXPECT_EQ(header.writer_id_text, "000100c2");
    EXPECT_EQ(header.writer_kind, 0xc2);
    EXPECT_EQ(header.reader_id, 0x000100c7u);
    EXPECT_EQ(header.reader_kind, 0xc7);
    EXPECT_EQ(header.encapsulation_id, 0x0002);
    EXPECT_TRUE(header.payload_big_endian);
}

TEST(RTPSDataSubMessageHeaderTest, HighSequenceNumberPartIsKeptWhole) {
    const Bytes sub = DataHeader(true, 0, 0x102, 0x80000001, 0xfffffffe).Raw(UserPayload(1, 4)).Build(0x15, D);
    RTPSDataSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_EQ(header.writer_sn_high, 0x80000001u);
    EXPECT_EQ(header.writer_sn_low, 0xfffffffeu);
    EXPECT_EQ(header.writer_sn, 0x80000001fffffffeull);
}

TEST(RTPSDataSubMessageHeaderTest, InlineQosIsSkippedToThePayload) {
    for (bool littleEndian : {true, false}) {
        const Bytes sub = DataHeader(littleEndian, 0, 0x102, 0, 1)
                              .Parameter(0x0071, {0, 0, 0, 1})
                              .Sentinel()
                              .Raw(UserPayload(0x0001, 8))
                              .Build(0x15, Q | D);
        RTPSDataSubMessageHeader header;
        ASSERT_TRUE(Decode(sub, header)) << littleEndian;
        EXPECT_TRUE(header.inline_qos_flag);
        EXPECT_EQ(header.payload_offset, 36) << "24 + 8 of the parameter + 4 of the sentinel";
        EXPECT_EQ(header.encapsulation_id, 0x0001);
        EXPECT_EQ(header.payload_length, 12);
    }
}

TEST(RTPSDataSubMessageHeaderTest, KeyOnlyDataHasNoEncapsulationButItsOffsets) {
    const Bytes sub = DataHeader(true, 0, 0x102, 0, 3)
                          .Parameter(0x0071, {0, 0, 0, 3})
                          .Sentinel()
                          .Raw(UserPayload(0x0003, 12))
                          .Build(0x15, Q | K);
    RTPSDataSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_FALSE(header.data_flag);
    EXPECT_TRUE(header.key_flag);
    EXPECT_EQ(header.encapsulation_id, 0);
    EXPECT_FALSE(header.payload_big_endian);
    EXPECT_EQ(header.payload_offset, 36);
    EXPECT_EQ(header.payload_length, 16);
}

struct EncapsulationCase {
    uint16_t id;
    bool bigEndian;
};

class EncapsulationTest : public testing::TestWithParam<EncapsulationCase> {};

TEST_P(EncapsulationTest, PayloadByteOrderFollowsTheEncapsulation) {
    const Bytes sub = DataHeader(true, 0, 0x102, 0, 1).Raw(UserPayload(GetParam().id, 4)).Build(0x15, D);
    RTPSDataSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_EQ(header.encapsulation_id, GetParam().id);
    EXPECT_EQ(header.payload_big_endian, GetParam().bigEndian);
}

INSTANTIATE_TEST_SUITE_P(Encapsulations, EncapsulationTest,
                         testing::Values(EncapsulationCase{0x0000, true}, EncapsulationCase{0x0001, false},
                                         EncapsulationCase{0x0002, true}, EncapsulationCase{0x0003, false},
                                         EncapsulationCase{0x0006, true}, EncapsulationCase{0x0007, false},
                                         EncapsulationCase{0x0008, true}, EncapsulationCase{0x0009, false},
                                         EncapsulationCase{0x000a, true}, EncapsulationCase{0x000b, false},
                                         EncapsulationCase{0x000c, true}, EncapsulationCase{0x0100, true}));

SubmessageBytes BatchHeader(bool littleEndian, uint32_t writerId) {
    SubmessageBytes bytes(littleEndian);
    bytes.U16(0).U16(16).BigEndian32(0).BigEndian32(writerId);
    bytes.U32(0).U32(40);    // batchSN
    bytes.U32(0).U32(41);    // firstSampleSN
    bytes.U32(2).U32(3);     // offsetToLastSampleSN, batchSampleCount
    return bytes;
}

TEST(RTPSDataBatchSubMessageHeaderTest, BatchWithoutInlineQos) {
    const Bytes sub = BatchHeader(true, 0x00001102).U32(16).Raw(Bytes(16, 0xaa)).Raw(UserPayload(0x0001, 24)).Build(0x18, 0);
    RTPSDataBatchSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_EQ(header.batch_sn, 40u);
    EXPECT_EQ(header.first_sample_sn, 41u);
    EXPECT_EQ(header.offset_to_last_sample_sn, 2u);
    EXPECT_EQ(header.batch_sample_count, 3u);
    EXPECT_EQ(header.octets_to_sl_encapsulation_id, 16u);
    EXPECT_EQ(header.payload_offset, 44) << "the sample-info list";
    EXPECT_EQ(header.encapsulation_id, 0x0001) << "read at offset 60";
    EXPECT_FALSE(header.payload_big_endian);
    EXPECT_EQ(header.payload_length, sub.size() - 60);
    EXPECT_EQ(header.writer_sn, 0u);
    EXPECT_FALSE(header.data_flag);
    EXPECT_EQ(header.writer_id_text, "00001102");
}

TEST(RTPSDataBatchSubMessageHeaderTest, BigEndianSessionWithInlineQos) {
    const Bytes sub = BatchHeader(false, 0x00001103)
                          .Parameter(0x0070, Bytes(16, 0))
                          .Sentinel()
                          .U32(8)
                          .Raw(Bytes(8, 0xbb))
                          .Raw(UserPayload(0x0000, 8))
                          .Build(0x14, Q);
    RTPSDataBatchSubMessageHeader header;
    ASSERT_TRUE(Decode(sub, header));
    EXPECT_TRUE(header.big_endian);
    EXPECT_EQ(header.batch_sn, 40u);
    EXPECT_EQ(header.batch_sample_count, 3u);
    EXPECT_EQ(header.payload_offset, 40 + 20 + 4 + 4);
    EXPECT_EQ(header.encapsulation_id, 0x0000);
    EXPECT_TRUE(header.payload_big_endian);
    EXPECT_EQ(header.payload_length, 12);
}

struct MalformedCase {
    const char* name;
    Bytes submessage;
};

class MalformedDataTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDataTest, IsRefused) {
    RTPSDataSubMessageHeader data;
    RTPSDataBatchSubMessageHeader batch;
    const Bytes& sub = GetParam().submessage;
    EXPECT_FALSE(sub[0] == 0x15 ? Decode(sub, data) : Decode(sub, batch));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDataTest,
    testing::Values(
        MalformedCase{"DataShorterThanItsFixedPart", SubmessageBytes(true).U16(0).U16(16).U32(0).U32(0).Build(0x15, D)},
        MalformedCase{"ParameterValueCrossesTheEnd",
                      DataHeader(true, 0, 0x102, 0, 1).U16(0x0071).U16(40).Raw(Bytes(8, 0)).Build(0x15, Q | D)},
        MalformedCase{"ParameterHeaderCrossesTheEnd", DataHeader(true, 0, 0x102, 0, 1).U16(0x0071).Build(0x15, Q | D)},
        MalformedCase{"ParameterListWithoutSentinel",
                      DataHeader(false, 0, 0x102, 0, 1).Parameter(0x0071, {0, 0, 0, 1}).Build(0x15, Q)},
        MalformedCase{"DataFlagWithoutRoomForTheEncapsulation", DataHeader(true, 0, 0x102, 0, 1).Raw({0}).Build(0x15, D)},
        MalformedCase{"BatchShorterThanItsFixedPart", BatchHeader(true, 0x1102).Build(0x18, 0)},
        MalformedCase{"BatchEncapsulationBeyondTheEnd", BatchHeader(true, 0x1102).U32(12).Raw(Bytes(12, 0)).Build(0x18, 0)},
        MalformedCase{"BatchOffsetThatWrapsThirtyTwoBits",
                      BatchHeader(true, 0x1102).U32(0xfffffffe).Raw(Bytes(8, 0)).Build(0x18, 0)},
        MalformedCase{"BatchInlineQosWithoutSentinel",
                      BatchHeader(true, 0x1102).Parameter(0x0070, Bytes(4, 0)).Build(0x14, Q)}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(RTPSSubmessageWalkerTest, WalksLengthsAndNormalisesBigEndianLengths) {
    const Bytes infoTs = SubmessageBytes(false).U32(1).U32(0).Build(0x09, 0);
    const Bytes heartbeat = SubmessageBytes(true).Raw(Bytes(28, 0)).Build(0x07, 0);
    const Bytes lastData = DataHeader(false, 0, 0x102, 0, 1).Raw(UserPayload(0, 8)).Build(0x15, D, 0);
    Bytes message = RtpsMessage(infoTs);
    message.insert(message.end(), heartbeat.begin(), heartbeat.end());
    message.insert(message.end(), lastData.begin(), lastData.end());
    RTPSSubmessageWalker walker(message, 20);
    RTPSSubmessageWalker::Submessage sub;
    ASSERT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::Submessage);
    EXPECT_EQ(sub.id, 0x09);
    EXPECT_FALSE(sub.LittleEndian());
    EXPECT_EQ(sub.bytes.size(), 12u);
    EXPECT_EQ(message[22], 8) << "octetsToNextHeader is little-endian in the message bytes after the walk";
    EXPECT_EQ(message[23], 0);
    ASSERT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::Submessage);
    EXPECT_EQ(sub.id, 0x07);
    EXPECT_EQ(sub.offset, 32u);
    EXPECT_EQ(sub.bytes.size(), 32u);
    ASSERT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::Submessage);
    EXPECT_EQ(sub.id, 0x15);
    EXPECT_EQ(sub.bytes.size(), message.size() - 64) << "octetsToNextHeader 0: to the end of the message";
    EXPECT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::End);
}

// Counting a message's samples before it is routed must leave it as it came, or the walk of the router would swap
// big-endian lengths back.
TEST(RTPSSubmessageWalkerTest, SamplesAreCountedWithoutChangingTheMessage) {
    const Bytes infoTs = SubmessageBytes(false).U32(1).U32(0).Build(0x09, 0);
    const Bytes bigEndianData = DataHeader(false, 0, 0x102, 0, 1).Raw(UserPayload(0, 8)).Build(0x15, D);
    const Bytes batch = BatchHeader(true, 0x1102).Raw(Bytes(8, 0)).Build(0x18, 0);
    const Bytes lastData = DataHeader(true, 0, 0x102, 0, 2).Raw(UserPayload(0, 8)).Build(0x15, D, 0);
    Bytes message = RtpsMessage(infoTs);
    for (const Bytes* submessage : {&bigEndianData, &batch, &lastData}) {
        message.insert(message.end(), submessage->begin(), submessage->end());
    }
    const Bytes before = message;
    EXPECT_EQ(RTPSSubmessageWalker::CountSamples(message), 3u);
    EXPECT_EQ(message, before);

    RTPSSubmessageWalker walker(message, 20);
    RTPSSubmessageWalker::Submessage sub;
    uint64_t walked = 0;
    while (walker.Next(sub) == RTPSSubmessageWalker::Step::Submessage) {
        walked += sub.id == 0x15 || sub.id == 0x18;
    }
    EXPECT_EQ(walked, 3u);

    Bytes truncated = before;
    truncated.resize(truncated.size() - lastData.size() - 4); // the batch now claims more than is left
    EXPECT_EQ(RTPSSubmessageWalker::CountSamples(truncated), 1u);
    EXPECT_EQ(RTPSSubmessageWalker::CountSamples(Bytes{'R', 'T', 'P', 'S'}), 0u);
}

TEST(RTPSSubmessageWalkerTest, ZeroLengthPadAndInfoTsAreFourBytes) {
    for (uint8_t id : {RTPSSubmessageKinds::PAD, RTPSSubmessageKinds::INFO_TS}) {
        Bytes message = RtpsMessage(SubmessageBytes(true).Build(id, RTPSSubmessageKinds::FLAG_INVALIDATE));
        const Bytes heartbeat = SubmessageBytes(true).Raw(Bytes(28, 0)).Build(0x07, 0);
        message.insert(message.end(), heartbeat.begin(), heartbeat.end());
        RTPSSubmessageWalker walker(message, 20);
        RTPSSubmessageWalker::Submessage sub;
        ASSERT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::Submessage);
        EXPECT_EQ(sub.bytes.size(), 4u);
        ASSERT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::Submessage);
        EXPECT_EQ(sub.id, 0x07);
    }
}

TEST(RTPSSubmessageWalkerTest, StopsAtALengthBeyondTheMessageOrAShortTail) {
    Bytes message = RtpsMessage(SubmessageBytes(true).Raw(Bytes(8, 0)).Build(0x07, 0, 28));
    RTPSSubmessageWalker walker(message, 20);
    RTPSSubmessageWalker::Submessage sub;
    EXPECT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::Truncated);
    EXPECT_EQ(walker.Next(sub), RTPSSubmessageWalker::Step::End);

    Bytes tail = RtpsMessage({0x07, 0x01, 0x00});
    RTPSSubmessageWalker shortWalk(tail, 20);
    EXPECT_EQ(shortWalk.Next(sub), RTPSSubmessageWalker::Step::End);
    Bytes headerOnly = RtpsMessage();
    RTPSSubmessageWalker emptyWalk(headerOnly, 20);
    EXPECT_EQ(emptyWalk.Next(sub), RTPSSubmessageWalker::Step::End);
}

TEST(RTPSParameterListReaderTest, YieldsEachParameterThenTheEnd) {
    const Bytes list = SubmessageBytes(true).Parameter(0x0005, {4, 0, 0, 0, 'a', 'b', 'c', 0}).Parameter(0x0000, {}).Sentinel().Raw({9, 9}).Build(0, 0);
    platform::CdrReader reader(std::as_bytes(std::span<const uint8_t>(list)).subspan(4), true, 1);
    RTPSParameterListReader parameters(reader);
    ASSERT_EQ(parameters.Next(), RTPSParameterListReader::Step::Parameter);
    EXPECT_EQ(parameters.Id(), 0x0005);
    EXPECT_EQ(parameters.Value().size(), 8u);
    ASSERT_EQ(parameters.Next(), RTPSParameterListReader::Step::Parameter);
    EXPECT_EQ(parameters.Id(), 0x0000);
    EXPECT_EQ(parameters.Value().size(), 0u);
    EXPECT_EQ(parameters.Next(), RTPSParameterListReader::Step::End);
    EXPECT_EQ(reader.Remaining(), 2u) << "the cursor stands just behind the sentinel";
}

TEST(RTPSSubmessageKindsTest, NamesFromTheTable) {
    EXPECT_EQ(RTPSSubmessageKinds::Name(0x07), "SUBMESSAGE_HEARTBEAT");
    EXPECT_EQ(RTPSSubmessageKinds::Name(0x15), "SUBMESSAGE_RTPS_DATA");
    EXPECT_EQ(RTPSSubmessageKinds::Name(0x16), "SUBMESSAGE_RTPS_DATA_FRAG");
    EXPECT_EQ(RTPSSubmessageKinds::Name(0x80), "SUBMESSAGE_RTI_CRC");
    EXPECT_EQ(RTPSSubmessageKinds::Name(0x05), "");
    EXPECT_EQ(RTPSSubmessageKinds::Name(0xff), "");
}

} // namespace
