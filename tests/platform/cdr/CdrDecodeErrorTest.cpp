// Hostile payloads: each one is refused with a std::runtime_error naming the type, the member and the byte offset,
// before anything is read past the end or allocated beyond what the payload can hold.
#include "platform/cdr/Cdr.h"
#include "platform/cdr/CdrError.h"
#include "support/platform/CdrTestBytes.h"
#include "support/platform/RecordedTypes.h"
#include "support/platform/SampleTypes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using cdr_test::Hex;

namespace {

TypePtr P(TypeKind kind) { return MakePrimitive(kind); }

// A type for rows of the table: the member under test, then an octet. Its fixed name is the
// 'bad::Sample' in the expected messages. The member under test comes first, so its id is 0, as
// the row about member id 0 expects. With the default FINAL there is no length in front, so that
// member starts at byte offset 4, right behind the encapsulation header.
TypePtr One(const char* name, TypePtr type, Extensibility ext = Extensibility::FINAL) {
    return MakeStruct("bad::Sample", nullptr, {{name, std::move(type)}, {"sentinel", P(TypeKind::BYTE)}}, ext);
}

// An optional member: in XCDR1 it stands behind a parameter header, extended when its id or length need it.
TypePtr OptionalLong() {
    // One cannot mark its member optional, hence this variant under the same type name. The
    // structure is final, so the parameter header wraps just the optional member and the sentinel
    // follows as plain data.
    return MakeStruct("bad::Sample", nullptr,
                      {{.name = "v", .type = test_types::Long(), .isOptional = true},
                       {.name = "sentinel", .type = P(TypeKind::BYTE)}},
                      Extensibility::FINAL);
}

// Builds from the inside out: bad::Level0 holds the long and each turn wraps the type made so far,
// so Nested(3) is bad::Level2 around bad::Level1 around bad::Level0. A count of 1 or less gives
// bad::Level0 alone. Final structures add no bytes of their own, so a payload for any depth is
// still one 4-byte long.
TypePtr Nested(int levels) {
    TypePtr type = MakeStruct("bad::Level0", nullptr, {{"l", test_types::Long()}}, Extensibility::FINAL);
    for (int i = 1; i < levels; ++i) {
        type = MakeStruct("bad::Level" + std::to_string(i), nullptr, {{"in", type}}, Extensibility::FINAL);
    }
    return type;
}

struct BadPayload {
    const char* name;
    // A function rather than a type, so that a row's type is built inside its own test: if
    // building it threw, that test would fail and not the setup of the whole table.
    std::function<TypePtr()> type;
    // Blanks group the digits: two bytes of encapsulation id, two of options, then the data. The
    // id is written most significant byte first in both byte orders; the data follows the order
    // that the id selects.
    const char* hex;
    std::string message; // the complete error text
};

// A structure holding the octet array that one-text formats keep as one column.
TypePtr DeclaredOctets() {
    // The long takes 4 bytes and the array 2147483647, together the 2147483651 of the expected
    // message. That sum is above the largest signed 32-bit value, so a size kept in an int would
    // overflow here.
    return MakeStruct("bad::Declared", nullptr,
                      {{"l", test_types::Long()}, {"octets", MakeArray(P(TypeKind::BYTE), {2147483647})}},
                      Extensibility::FINAL);
}

// The instantiation registers these tests as Hostile/CdrDecodeError, so the plain TESTs below can
// use the same suite name without a clash of fixtures.
class CdrDecodeError : public ::testing::TestWithParam<BadPayload> {};

// Passes only when Decode throws a std::runtime_error with exactly the expected text. Anything
// else, such as a std::bad_alloc or std::length_error from an allocation sized by a forged length,
// leaves the body and is reported by GoogleTest as a failure.
TEST_P(CdrDecodeError, IsAClearRuntimeError) {
    const BadPayload& bad = GetParam();
    try {
        Decode(bad.type(), Hex(bad.hex));
        FAIL() << "decoded without error";
    } catch (const std::runtime_error& error) {
        // what() gives a char pointer and message is a std::string, so the texts are compared and
        // not two addresses.
        EXPECT_EQ(error.what(), bad.message);
    }
}

// Offsets count from the start of the payload, header included. A bad sequence length is reported
// at the byte behind it: in sequence_length_above_the_bytes_left the length stands at 12 and the
// error names 16. A bad enumerator is reported at its own start, 4. For the sequence of
// structures, 00000010 is 0x10000000 = 268435456 in little-endian order, and 8 bytes for a Point
// make 2147483648. In element_of_a_sequence_truncated the first string ends at 14, padding leads
// to 16 and the second length ends at 20. The declared array is refused at 4, ahead of its first
// member.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CdrDecodeError,
    ::testing::Values(
        BadPayload{"shorter_than_the_header", recorded::KeyedSeq, "0001",
                   "Cannot decode a 'KeyedSeq' sample from CDR: the payload has 2 bytes, fewer than its 4-byte "
                   "encapsulation header at byte offset 0"},
        BadPayload{"unknown_encapsulation_id", recorded::KeyedSeq, "0004 0000 3c3f786d",
                   "Cannot decode a 'KeyedSeq' sample from CDR: unknown encapsulation id 0x0004 at byte offset 0"},
        BadPayload{"truncated_in_a_member", recorded::KeyedSeq, "0001 0000 01000000 0200",
                   "Cannot decode a 'KeyedSeq' sample from CDR: member 'keyval': need 4 bytes, 2 left at byte "
                   "offset 8"},
        BadPayload{"sequence_length_above_the_bytes_left", recorded::KeyedSeq,
                   "0001 0000 01000000 02000000 ffffff7f eeee",
                   "Cannot decode a 'KeyedSeq' sample from CDR: member 'baggage': sequence length 2147483647 needs at "
                   "least 2147483647 bytes, 2 left at byte offset 16"},
        BadPayload{"sequence_length_above_the_bound", [] { return One("s", MakeSequence(P(TypeKind::BYTE), 4)); },
                   "0001 0000 05000000 0102030405 05",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 's': sequence length 5 exceeds the bound 4 "
                   "at byte offset 8"},
        BadPayload{"sequence_of_structures_longer_than_the_bytes_could_hold",
                   [] { return One("s", MakeSequence(test_types::Point())); }, "0001 0000 00000010 00000000",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 's': sequence length 268435456 needs at "
                   "least 2147483648 bytes, 4 left at byte offset 8"},
        BadPayload{"string_length_past_the_end", [] { return One("t", MakeString()); }, "0001 0000 64000000 616263",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 't': string length 100 runs past the end (3 "
                   "bytes left) at byte offset 8"},
        BadPayload{"string_above_its_bound", [] { return One("t", MakeString(3)); }, "0001 0000 05000000 61626364 00 05",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 't': string of 4 characters exceeds the bound "
                   "3 at byte offset 13"},
        BadPayload{"wide_string_of_odd_length", [] { return One("w", MakeWString()); }, "0001 0000 03000000 610062",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'w': wide string length 3 is not a whole "
                   "number of UTF-16 units at byte offset 8"},
        BadPayload{"dheader_past_the_end", [] { return One("v", test_types::Long(), Extensibility::APPENDABLE); },
                   "0009 0000 64000000 01000000",
                   "Cannot decode a 'bad::Sample' sample from CDR: a length of 100 bytes runs past the end (4 bytes "
                   "left) at byte offset 8"},
        BadPayload{"enumerator_that_does_not_exist", [] { return One("e", test_types::Color()); },
                   "0001 0000 07000000 05",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'e': value 7 is not an enumerator of "
                   "'rich::Color' at byte offset 4"},
        BadPayload{"mutable_type_in_a_plain_encapsulation",
                   [] { return One("v", test_types::Long(), Extensibility::MUTABLE); }, "0001 0000 01000000 05",
                   "Cannot decode a 'bad::Sample' sample from CDR: encapsulation CDR_LE does not fit the mutable type "
                   "'bad::Sample' at byte offset 4"},
        BadPayload{"unknown_member_marked_must_understand",
                   [] { return One("v", test_types::Long(), Extensibility::MUTABLE); },
                   "000b 0000 08000000 090000a0 01000000",
                   "Cannot decode a 'bad::Sample' sample from CDR: unknown member id 9 is marked must-understand at "
                   "byte offset 12"},
        BadPayload{"emheader_count_past_the_end",
                   [] { return One("s", MakeSequence(P(TypeKind::INT64)), Extensibility::MUTABLE); },
                   "000b 0000 08000000 00000070 ffffff0f",
                   "Cannot decode a 'bad::Sample' sample from CDR: member id 0 claims 268435455 units of 8 bytes, past "
                   "the end (4 bytes left) at byte offset 12"},
        BadPayload{"parameter_length_past_the_end",
                   [] { return One("v", test_types::Long(), Extensibility::MUTABLE); }, "0003 0000 0000 4000 01000000",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'v': a length of 64 bytes runs past the end "
                   "(4 bytes left) at byte offset 8"},
        BadPayload{"optional_member_extended_length_past_the_end", OptionalLong,
                   "0001 0000 017f 0800 00000000 40000000 05000000 01",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'v': a length of 64 bytes runs past the end "
                   "(5 bytes left) at byte offset 16"},
        BadPayload{"optional_member_extended_header_of_another_length", OptionalLong,
                   "0001 0000 013f 0400 00000000 04000000 05000000 01",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'v': extended parameter header with length "
                   "4 instead of 8 at byte offset 8"},
        BadPayload{"optional_member_extended_header_truncated", OptionalLong, "0001 0000 017f 0800 0000",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'v': need 4 bytes, 2 left at byte offset 8"},
        BadPayload{"union_case_truncated", [] { return One("u", test_types::Shape()); }, "0001 0000 02000000 0000",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 'u.q': need 4 bytes, 2 left at byte offset "
                   "8"},
        BadPayload{"element_of_a_sequence_truncated", [] { return One("s", MakeSequence(MakeString())); },
                   "0001 0000 02000000 02000000 6100 0000 64000000 61626364",
                   "Cannot decode a 'bad::Sample' sample from CDR: member 's[1]': string length 100 runs past the end "
                   "(4 bytes left) at byte offset 20"},
        BadPayload{"declared_array_the_payload_cannot_hold", DeclaredOctets, "0001 0000 01000000",
                   "Cannot decode a 'bad::Declared' sample from CDR: its values take 2147483651 bytes, which run past "
                   "the end (4 bytes left) at byte offset 4"}),
    [](const auto& info) { return std::string(info.param.name); });

// The name fixes the limit. MAX_NESTING - 1 structures are numbered from 0, so bad::Level254 means
// that MAX_NESTING is 256: the 2 levels of bad::Level0 and 254 more reach it exactly. Whoever
// changes the limit has to change this name too.
TEST(CdrDecodeError, ValuesNestedAsDeepAsTypesMayNestDecode) {
    // bad::Level0 nests 2 levels (a structure holding a long); each further level adds one.
    const DynamicData data = Decode(Nested(static_cast<int>(DynamicType::MAX_NESTING) - 1), Hex("0001 0000 01000000"));
    EXPECT_EQ(data.Type().Name(), "bad::Level254");
}

// Behind the 4-byte header a single byte is left, too few for the 4-byte length of a delimited
// structure and for the 4-byte id alike. Just the exception type is checked, not its text.
TEST(CdrDecodeError, KeyOnlyPayloadThatFitsNoFormIsRefused) {
    EXPECT_THROW(DecodeKey(recorded::AppendableSample(), Hex("0009 0000 04")), std::runtime_error);
}

TEST(CdrDecodeError, ErrorCarriesReasonAndOffsetForCallers) {
    try {
        // KeyedSeq starts with two 4-byte values: the first fills offsets 4 to 7, and the second,
        // due at 8, finds no bytes.
        Decode(recorded::KeyedSeq(), Hex("0001 0000 01000000"));
        FAIL();
    } catch (const CdrError& error) {
        EXPECT_EQ(error.Offset(), 8u);
        // The reason leaves out the type, the member and the offset, which the complete texts in
        // the table above carry.
        EXPECT_EQ(error.Reason(), "need 4 bytes, 0 left");
    }
}

} // namespace
