// Key hashes as DDS-RTPS 9.6.4.8 defines them: key members in XCDR2 big endian, zero-padded to 16 bytes, or their
// MD5 digest when the key can serialize to more than 16 bytes.
#include "platform/cdr/Cdr.h"
#include "platform/cdr/KeyHash.h"
#include "platform/cdr/Md5.h"
#include "support/platform/CdrTestBytes.h"
#include "support/platform/RecordedPayloads.h"
#include "support/platform/RecordedTypes.h"
#include "support/platform/SampleTypes.h"

#include <gtest/gtest.h>

using namespace platform;
using cdr_test::Hex;

namespace {

// Only the first 16 decoded bytes are used. A literal that decodes to fewer makes at() throw, so a
// shortened expectation stops the test instead of being compared as if it ended in zeros.
std::array<uint8_t, 16> Hash16(const char* hex) {
    const std::vector<std::byte> bytes = Hex(hex);
    std::array<uint8_t, 16> hash{};
    for (size_t i = 0; i < hash.size(); ++i) hash[i] = std::to_integer<uint8_t>(bytes.at(i));
    return hash;
}

TEST(Md5, MatchesTheReferenceDigests) {
    EXPECT_EQ(Md5::Digest({}), Hash16("d41d8cd98f00b204e9800998ecf8427e"));
    const std::string abc = "abc";
    EXPECT_EQ(Md5::Digest(std::as_bytes(std::span(abc))), Hash16("900150983cd24fb0d6963f7d28e17f72"));
    // 200 bytes are three full 64-byte blocks plus 8 left over, so both the carry from block to
    // block and the padding of a partial block are exercised.
    const std::string longer(200, 'x'); // several blocks
    EXPECT_EQ(Md5::Digest(std::as_bytes(std::span(longer))), Hash16("30a83621ce5422fbdfdd539777458c78"));
}

TEST(KeyHash, ShortKeyIsItsBigEndianSerializationPadded) {
    DynamicData sample(recorded::KeyedSeq());
    // A nonzero value outside the key: if it leaked into the serialization, the expected hash
    // would no longer match.
    sample.Set("seq", uint32_t{99});
    sample.Set("keyval", uint32_t{0x01020304});
    EXPECT_EQ(ComputeKeyHash(sample), Hash16("01020304 00000000 00000000 00000000"));
}

TEST(KeyHash, EightByteKeyAlignsToFourAsXcdr2Does) {
    const TypePtr type = MakeStruct("k::Two", nullptr,
                                    {{.name = "a", .type = MakePrimitive(TypeKind::BYTE), .isKey = true},
                                     {"not_key", MakePrimitive(TypeKind::INT32)},
                                     {.name = "b", .type = MakePrimitive(TypeKind::INT64), .isKey = true}});
    // The byte a sits at offset 0 and three padding bytes follow. XCDR2 caps alignment at 4, so
    // the 64-bit b fills offsets 4 to 11; with 8-byte alignment it would start at 8.
    DynamicData sample(type);
    sample.Set("a", uint8_t{1});
    sample.Set("not_key", int32_t{-1});
    sample.Set("b", int64_t{2});
    EXPECT_EQ(ComputeKeyHash(sample), Hash16("01000000 00000000 00000002 00000000"));
}

TEST(KeyHash, NestedKeyStructureWithoutKeysOfItsOwnContributesAllMembers) {
    const TypePtr type = MakeStruct("k::Nested", nullptr,
                                    {{.name = "p", .type = test_types::Point(), .isKey = true},
                                     {"other", test_types::Long()}});
    DynamicData sample(type);
    sample.LoanForWrite("p").Set("x", int32_t{1});
    sample.LoanForWrite("p").Set("y", int32_t{-1});
    // appendable Point, but the key hash serializes every aggregate as final: no DHEADER
    EXPECT_EQ(ComputeKeyHash(sample), Hash16("00000001 ffffffff 00000000 00000000"));
}

TEST(KeyHash, KeyThatMayExceedSixteenBytesIsHashedWithMd5) {
    auto keyed = [](uint32_t bound) {
        return MakeStruct("k::Text", nullptr, {{.name = "s", .type = MakeString(bound), .isKey = true}});
    };
    DynamicData fits(keyed(7)); // 4 + 7 + 1 bytes at most
    fits.Set("s", "ab");
    EXPECT_EQ(ComputeKeyHash(fits), Hash16("00000003 61620000 00000000 00000000"));
    // The type's bound decides, not the value. At most 17 bytes is over the limit, although "ab"
    // itself would take only 7; so all instances of one type get the same form of hash.
    DynamicData exceeds(keyed(12)); // 4 + 12 + 1 bytes at most: MD5 even for a short value
    exceeds.Set("s", "ab");
    // The digest covers just the 7 serialized bytes, without the zero padding. The length 3 counts
    // the terminator.
    EXPECT_EQ(ComputeKeyHash(exceeds), Md5::Digest(Hex("00000003 616200")));
    EXPECT_FALSE(KeyHash::MayExceed16Bytes(*keyed(7)));
    EXPECT_TRUE(KeyHash::MayExceed16Bytes(*keyed(12)));
}

TEST(KeyHash, RecordedPlainSampleKeyWithUnboundedStringIsAnMd5Digest) {
    const DynamicData key = DecodeKey(recorded::PlainSample(), recorded::ReadPayload("Plain1_key_3.bin"));
    EXPECT_EQ(ComputeKeyHash(key), Hash16("12d806afbdf0a5184642d2e76b27039d"));
    // the full sample of the same instance has the same hash
    const DynamicData sample = Decode(recorded::PlainSample(), recorded::ReadPayload("Plain1_data_2.bin"));
    EXPECT_EQ(ComputeKeyHash(sample), ComputeKeyHash(key));
}

} // namespace
