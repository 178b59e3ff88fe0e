// Payloads recorded from ddsperf and the Cyclone DDS C peer (tests/data/cdr/record.sh) decode to the values the
// peers wrote (tests/data/cdr/recorded-values.txt) and re-encode to the same bytes.
#include "platform/cdr/Cdr.h"
#include "platform/data/DynamicData.h"
#include "support/platform/RecordedPayloads.h"
#include "support/platform/RecordedTypes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using recorded::ReadPayload;

namespace {

// One recorded file with what it takes to bring it back to bytes: the type to decode it by and the
// version to encode it in.
struct Recording {
    const char* file;
    std::function<TypePtr()> type;
    // Decode finds the version in the payload's header, but Encode is told it here. It must be the
    // version the peer used, or the result differs from the header on.
    CdrVersion version;
};

class RecordedPayloadReencodes : public ::testing::TestWithParam<Recording> {};

// Compares the whole payload, with its header, length fields and padding. This is stricter than
// comparing values: a sample that decodes correctly still fails if the codec writes the members in
// another order, chooses another header or fills the padding differently. No expected values are
// needed, so a new recording takes one more row; the tests further down check the values
// themselves.
TEST_P(RecordedPayloadReencodes, ToTheSameBytes) {
    const Recording& recording = GetParam();
    const std::vector<std::byte> payload = ReadPayload(recording.file);
    const DynamicData data = Decode(recording.type(), payload);
    EXPECT_EQ(Encode(data, recording.version), payload) << recording.file;
}

// For the Appendable, Mutable, Final and Plain recordings the digit before _data_ matches the
// version column; the other rows are XCDR1. PlainSample is listed under both versions, so one type
// is written with both sets of alignment rules.
INSTANTIATE_TEST_SUITE_P(
    Peers, RecordedPayloadReencodes,
    ::testing::Values(Recording{"KeyedSeq_data_1.bin", recorded::KeyedSeq, CdrVersion::XCDR1},
                      Recording{"KeyedSeq_data_3.bin", recorded::KeyedSeq, CdrVersion::XCDR1},
                      Recording{"Keyed256_data_2.bin", recorded::Keyed256, CdrVersion::XCDR1},
                      Recording{"Struct256_data_1.bin", recorded::Struct256, CdrVersion::XCDR1},
                      Recording{"CPUStats_data_1.bin", recorded::CpuStats, CdrVersion::XCDR1},
                      Recording{"Appendable2_data_1.bin", recorded::AppendableSample, CdrVersion::XCDR2},
                      Recording{"Appendable2_data_2.bin", recorded::AppendableSample, CdrVersion::XCDR2},
                      Recording{"Appendable2_data_3.bin", recorded::AppendableSample, CdrVersion::XCDR2},
                      Recording{"Appendable2_data_4.bin", recorded::AppendableSample, CdrVersion::XCDR2},
                      Recording{"Mutable2_data_1.bin", recorded::MutableSample, CdrVersion::XCDR2},
                      Recording{"Mutable2_data_2.bin", recorded::MutableSample, CdrVersion::XCDR2},
                      Recording{"Final2_data_1.bin", recorded::FinalSample, CdrVersion::XCDR2},
                      Recording{"Final2_data_2.bin", recorded::FinalSample, CdrVersion::XCDR2},
                      Recording{"Plain2_data_1.bin", recorded::PlainSample, CdrVersion::XCDR2},
                      Recording{"Plain2_data_2.bin", recorded::PlainSample, CdrVersion::XCDR2},
                      Recording{"Plain1_data_1.bin", recorded::PlainSample, CdrVersion::XCDR1},
                      Recording{"Plain1_data_2.bin", recorded::PlainSample, CdrVersion::XCDR1}),
    [](const auto& info) {
        // GoogleTest wants these names unique and made of letters, digits and underscores, so the
        // extension is cut off: KeyedSeq_data_1.bin becomes KeyedSeq_data_1. In a name without a
        // dot, find gives npos and the name stays whole.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// The data behind the header is 100 bytes: 4 each for the sequence number, the key and the length
// of baggage, then 88 octets.
TEST(RecordedPayload, KeyedSeqFromDdsperfHoldsSequenceNumberKeyAndBaggage) {
    const DynamicData data = Decode(recorded::KeyedSeq(), ReadPayload("KeyedSeq_data_3.bin"));
    EXPECT_EQ(data.Get<uint32_t>("seq"), 2u);
    EXPECT_EQ(data.Get<uint32_t>("keyval"), 0u);
    const auto baggage = data.Loan("baggage").PrimitiveElements<uint8_t>();
    // Checked ahead of the loop, which would pass on an empty sequence without comparing anything.
    ASSERT_EQ(baggage.size(), 88u);
    for (const uint8_t octet : baggage) {
        EXPECT_EQ(octet, 0xee);
    }
}

TEST(RecordedPayload, Keyed256FromDdsperfFillsTheWholeArray) {
    const DynamicData data = Decode(recorded::Keyed256(), ReadPayload("Keyed256_data_2.bin"));
    EXPECT_EQ(data.Get<uint32_t>("seq"), 1u);
    const auto baggage = data.Loan("baggage").PrimitiveElements<uint8_t>();
    // An array has no length field in the payload, so this count comes from the type. The
    // assertion also guards back(), which is undefined on an empty span. The last octet shows that
    // the values reach to the end of the array.
    ASSERT_EQ(baggage.size(), 248u);
    EXPECT_EQ(baggage.back(), 0xee);
}

// junk and keyval occur both in the sample itself and in struct16f. The nested keyval is
// 0xeeeeeeee and the outer one 0, so a lookup that mixes up the two levels fails.
TEST(RecordedPayload, Struct256FromDdsperfNestsSixteenStructures) {
    const DynamicData data = Decode(recorded::Struct256(), ReadPayload("Struct256_data_1.bin"));
    const DataView last = data.Loan("struct16f");
    EXPECT_EQ(last.Get<uint8_t>("structf"), 0xee);
    // The pattern is above the largest int64_t, so it is written as an unsigned literal and
    // converted; the result is negative.
    EXPECT_EQ(last.Get<int64_t>("junk"), static_cast<int64_t>(0xeeeeeeeeeeeeeeeeull));
    EXPECT_EQ(last.Get<uint32_t>("keyval"), 0xeeeeeeeeu);
    EXPECT_EQ(data.Get<int64_t>("junk"), static_cast<int64_t>(0xeeeeeeeeeeeeeeeeull));
    EXPECT_EQ(data.Get<uint32_t>("seq"), 0u);
    EXPECT_EQ(data.Get<uint32_t>("keyval"), 0u);
}

// The text of a string decides where the values behind it lie: "vm" takes 4 length bytes, 2
// characters and a terminating zero, 7 bytes in all, so a 4-byte value next to it needs 1 byte of
// padding. A double picked up from the wrong place would hardly give 8110080.
TEST(RecordedPayload, CpuStatsFromDdsperfAlignsTheDoubleAfterTheKeyString) {
    const DynamicData data = Decode(recorded::CpuStats(), ReadPayload("CPUStats_data_1.bin"));
    EXPECT_EQ(data.Get<std::string>("hostname"), "vm");
    EXPECT_EQ(data.Get<uint32_t>("pid"), 21576u);
    EXPECT_EQ(data.Get<double>("maxrss"), 8110080.0);
    EXPECT_EQ(data.Get<uint32_t>("vcsw"), 898u);
    EXPECT_EQ(data.Get<uint32_t>("ivcsw"), 161u);
    EXPECT_TRUE(data.Get<bool>("some_above"));
    const DataView cpu = data.Loan("cpu");
    // Elements are counted from 1, so the single one is Loan(1). Its presence is asserted before
    // it is borrowed.
    ASSERT_EQ(cpu.MemberCount(), 1u);
    EXPECT_EQ(cpu.Loan(1).Get<std::string>("name"), "recvUC");
    EXPECT_EQ(cpu.Loan(1).Get<int32_t>("u_pct"), 1);
    EXPECT_EQ(cpu.Loan(1).Get<int32_t>("s_pct"), 0);
}

// The four sentinels hold different values. A nested value that takes too many or too few bytes
// therefore shows up as a wrong octet, and the first sentinel that fails tells how far the
// decoding was right.
TEST(RecordedPayload, AppendableSampleWithNegativeLabelAndNestedDelimitedMembers) {
    const DynamicData data = Decode(recorded::AppendableSample(), ReadPayload("Appendable2_data_1.bin"));
    EXPECT_EQ(data.Get<int32_t>("id"), 1);
    EXPECT_EQ(data.Get<std::string>("name"), "appendable one");
    EXPECT_EQ(data.Loan("inner").Get<int16_t>("a"), 12);
    EXPECT_EQ(data.Loan("inner").Get<std::string>("b"), "inner");
    EXPECT_EQ(data.Get<uint8_t>("sentinel1"), 0xA1);
    const DataView inners = data.Loan("inners");
    ASSERT_EQ(inners.MemberCount(), 2u);
    EXPECT_EQ(inners.Loan(1).Get<int16_t>("a"), -7);
    EXPECT_EQ(inners.Loan(1).Get<std::string>("b"), "first");
    EXPECT_EQ(inners.Loan(2).Get<int16_t>("a"), 300);
    EXPECT_EQ(inners.Loan(2).Get<std::string>("b"), "");
    EXPECT_EQ(data.Get<uint8_t>("sentinel2"), 0xA2);
    const DataView choice = data.Loan("choice");
    // The discriminator has to keep its sign, or -5 would not match the label of the case named
    // negative.
    EXPECT_EQ(choice.Discriminator(), -5);
    EXPECT_EQ(choice.Get<int32_t>("negative"), -123456);
    EXPECT_EQ(data.Get<uint8_t>("sentinel3"), 0xA3);
    const auto values = data.Loan("values").PrimitiveElements<double>();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], -2.25);
    EXPECT_EQ(values[2], 1e300);
    // Does not fit in 32 bits, so a shortened read cannot pass.
    EXPECT_EQ(data.Get<int64_t>("big"), -9000000000LL);
    // An enumeration is read as the int32_t value of its enumerator.
    EXPECT_EQ(data.Get<int32_t>("color"), 2);
    EXPECT_EQ(data.Get<uint8_t>("sentinel4"), 0xA4);
}

// Decodes three recordings of one type that differ in the selected case: a string, a double and a
// structure. These cases differ in size, so sentinel3 is checked for each recording to show that
// decoding went on at the right byte.
TEST(RecordedPayload, AppendableSampleUnionCases) {
    const DynamicData two = Decode(recorded::AppendableSample(), ReadPayload("Appendable2_data_2.bin"));
    // Keeping the received label matters for encoding: with the first label of the case the text
    // would be the same, but the bytes would no longer match in RecordedPayloadReencodes.
    EXPECT_EQ(two.Loan("choice").Discriminator(), 2); // second label of the case, kept as received
    EXPECT_EQ(two.Loan("choice").Get<std::string>("text"), "two");
    EXPECT_EQ(two.Get<uint8_t>("sentinel3"), 0xA3);

    const DynamicData seven = Decode(recorded::AppendableSample(), ReadPayload("Appendable2_data_3.bin"));
    EXPECT_EQ(seven.Loan("choice").Discriminator(), 7); // default case
    EXPECT_EQ(seven.Loan("choice").Get<double>("otherwise"), 0.125);
    EXPECT_EQ(seven.Get<uint8_t>("sentinel3"), 0xA3);

    const DynamicData three = Decode(recorded::AppendableSample(), ReadPayload("Appendable2_data_4.bin"));
    // LoanSelected reaches the active case without naming it; here that is a structure with a
    // member y.
    EXPECT_EQ(three.Loan("choice").LoanSelected().Get<int32_t>("y"), -20);
    EXPECT_EQ(three.Get<uint8_t>("sentinel3"), 0xA3);
    EXPECT_EQ(three.Get<int32_t>("color"), 1);
}

// Forms a pair with the next test: the maybe_ members are set in this recording and absent in that
// one.
TEST(RecordedPayload, MutableSampleWithEveryOptionalPresent) {
    const DynamicData data = Decode(recorded::MutableSample(), ReadPayload("Mutable2_data_1.bin"));
    EXPECT_EQ(data.Get<int32_t>("id"), 10);
    EXPECT_EQ(data.Get<int32_t>("maybe_long"), 42);
    EXPECT_EQ(data.Get<std::string>("maybe_text"), "present");
    EXPECT_EQ(data.Loan("choice").Discriminator(), 1);
    EXPECT_EQ(data.Loan("choice").Get<std::string>("text"), "one");
    EXPECT_EQ(data.Loan("maybe_inner").Get<int16_t>("a"), 5);
    EXPECT_EQ(data.Loan("maybe_inner").Get<std::string>("b"), "optional inner");
    const auto numbers = data.Loan("numbers").PrimitiveElements<int32_t>();
    // std::span has no equality operator, so both sides are compared as vectors. The last number
    // is the largest int32_t.
    EXPECT_EQ(std::vector<int32_t>(numbers.begin(), numbers.end()), (std::vector<int32_t>{1, -2, 2147483647}));
    // All 64 bits are set; taken as signed, the value would be -1.
    EXPECT_EQ(data.Get<uint64_t>("big"), 18446744073709551615ull);
    EXPECT_EQ(data.Get<uint8_t>("sentinel"), 0xB1);
}

TEST(RecordedPayload, MutableSampleWithOptionalsAbsentLeavesThemUnset) {
    const DynamicData data = Decode(recorded::MutableSample(), ReadPayload("Mutable2_data_2.bin"));
    EXPECT_EQ(data.Get<int32_t>("id"), 11);
    // Absence is asked for with MemberExists and not read off a default value, so a member sent as
    // 0 and a member not sent stay apart. The empty numbers below is another matter: a sequence
    // with a count of 0.
    EXPECT_FALSE(data.MemberExists("maybe_long"));
    EXPECT_FALSE(data.MemberExists("maybe_text"));
    EXPECT_FALSE(data.MemberExists("maybe_inner"));
    EXPECT_EQ(data.Loan("choice").Get<int32_t>("negative"), 5);
    EXPECT_EQ(data.Loan("numbers").MemberCount(), 0u);
    EXPECT_EQ(data.Get<uint64_t>("big"), 1u);
    EXPECT_EQ(data.Get<uint8_t>("sentinel"), 0xB1);
}

// In XCDR2 a final structure has one octet in front of an optional member: 1 when the value
// follows, 0 when nothing does. Taking that octet for data, or skipping a value that is not there,
// would shift the members behind it, which the sentinel is there to show.
TEST(RecordedPayload, FinalSampleOptionalsCarryPresenceBytes) {
    const DynamicData present = Decode(recorded::FinalSample(), ReadPayload("Final2_data_1.bin"));
    EXPECT_EQ(present.Get<int32_t>("maybe_long"), -1);
    EXPECT_EQ(present.Get<std::string>("text"), "final");
    EXPECT_EQ(present.Get<double>("maybe_double"), 3.25);
    EXPECT_EQ(present.Loan("points").Loan(2).Get<int32_t>("y"), 4);
    EXPECT_EQ(present.Get<uint8_t>("sentinel"), 0xC1);

    const DynamicData absent = Decode(recorded::FinalSample(), ReadPayload("Final2_data_2.bin"));
    EXPECT_EQ(absent.Get<int32_t>("id"), 21);
    EXPECT_FALSE(absent.MemberExists("maybe_long"));
    EXPECT_FALSE(absent.MemberExists("maybe_double"));
    EXPECT_EQ(absent.Get<std::string>("text"), "");
    EXPECT_EQ(absent.Loan("points").Loan(1).Get<int32_t>("x"), 1);
    EXPECT_EQ(absent.Get<uint8_t>("sentinel"), 0xC1);
}

// Both recordings have to meet the same expectations. What differs between the versions, such as
// the alignment of the 8-byte big to 8 in XCDR1 and to 4 in XCDR2, must not reach the values.
TEST(RecordedPayload, PlainSampleDecodesAlikeInXcdr1AndXcdr2) {
    for (const char* file : {"Plain1_data_1.bin", "Plain2_data_1.bin"}) {
        // Adds the file name to failures in this pass of the loop; the line number alone would not
        // tell which recording failed.
        SCOPED_TRACE(file);
        const DynamicData data = Decode(recorded::PlainSample(), ReadPayload(file));
        EXPECT_EQ(data.Get<int32_t>("id"), 30);
        EXPECT_EQ(data.Get<std::string>("name"), "plain");
        EXPECT_EQ(data.Loan("choice").LoanSelected().Get<int32_t>("x"), 100);
        EXPECT_EQ(data.Get<uint8_t>("sentinel1"), 0xD1);
        EXPECT_EQ(data.Get<int32_t>("color"), 1);
        // A failed ASSERT leaves the whole test and not just this pass, so the second file would
        // then not be tried.
        ASSERT_EQ(data.Loan("points").MemberCount(), 2u);
        EXPECT_EQ(data.Loan("points").Loan(2).Get<int32_t>("x"), -9);
        EXPECT_EQ(data.Get<uint8_t>("sentinel2"), 0xD2);
        const auto letters = data.Loan("letters").PrimitiveElements<char>();
        // The string is made from the full range and not up to a terminating zero, so a stray zero
        // would count as a further character and fail.
        EXPECT_EQ(std::string(letters.begin(), letters.end()), "xyz");
        EXPECT_TRUE(data.Get<bool>("flag"));
        // The largest uint16_t; taken as signed, it would be -1.
        EXPECT_EQ(data.Get<uint16_t>("small"), 65535);
        EXPECT_EQ(data.Get<float>("ratio"), -0.5f);
        EXPECT_EQ(data.Get<int64_t>("big"), 1234567890123LL);
        EXPECT_EQ(data.Get<uint8_t>("sentinel3"), 0xD3);
    }
}

// Members outside the key are not in these payloads and look as in a new sample: an empty string,
// a zero, an absent optional member, a union with no case selected. A caller therefore cannot tell
// from the value alone whether the name or the sentinel was sent.
TEST(RecordedPayload, KeyOnlyPayloadsSetOnlyTheKeyMembers) {
    const DynamicData appendable = DecodeKey(recorded::AppendableSample(), ReadPayload("Appendable2_key_5.bin"));
    EXPECT_EQ(appendable.Get<int32_t>("id"), 4);
    EXPECT_EQ(appendable.Get<std::string>("name"), "");
    EXPECT_EQ(appendable.Get<uint8_t>("sentinel4"), 0);

    const DynamicData mutableKey = DecodeKey(recorded::MutableSample(), ReadPayload("Mutable2_key_3.bin"));
    EXPECT_EQ(mutableKey.Get<int32_t>("id"), 11);
    EXPECT_FALSE(mutableKey.MemberExists("maybe_long"));

    const DynamicData finalKey = DecodeKey(recorded::FinalSample(), ReadPayload("Final2_key_3.bin"));
    EXPECT_EQ(finalKey.Get<int32_t>("id"), 21);

    // The same key comes from both versions and has to decode alike.
    for (const char* file : {"Plain1_key_3.bin", "Plain2_key_3.bin"}) {
        SCOPED_TRACE(file);
        const DynamicData plain = DecodeKey(recorded::PlainSample(), ReadPayload(file));
        EXPECT_EQ(plain.Get<int32_t>("id"), 31);
        // 36 characters. A DDS key hash is 16 bytes long and could not give this text back, so the
        // payload carries the key itself.
        EXPECT_EQ(plain.Get<std::string>("name"), "a key name longer than sixteen bytes");
        EXPECT_EQ(plain.Get<uint8_t>("sentinel3"), 0);
        // The union is left without a discriminator and is not set to a default case.
        EXPECT_FALSE(plain.Loan("choice").HasDiscriminator());
    }
}

} // namespace
