// Round trips of every kind through every encapsulation, golden bytes per kind, and the rules for type evolution
// and for encapsulations that differ from the declared extensibility.
#include "platform/cdr/Cdr.h"
#include "platform/cdr/CdrError.h"
#include "platform/data/DynamicData.h"
#include "support/platform/SampleTypes.h"
#include "support/platform/CdrTestBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using cdr_test::Hex;

namespace {

TypePtr P(TypeKind kind) { return MakePrimitive(kind); }

// One member of every kind, every complex member followed by a sentinel; all aggregates of one extensibility.
TypePtr Kinds(Extensibility ext) {
    const TypePtr point = MakeStruct("k::Point", nullptr, {{"x", test_types::Long()}, {"y", test_types::Long()}}, ext);
    const TypePtr shape = MakeUnion("k::Shape", test_types::Long(),
                                    {{"p", test_types::Long(), {1}},
                                     {"q", P(TypeKind::FLOAT64), {2, 3}},
                                     {"label", MakeString(8), {-4}},
                                     {"where", point, {}, true}},
                                    ext);
    const TypePtr small = MakeEnum("k::Small", {{"A", 0}, {"B", 1}, {"C", 2}}, 8);
    const TypePtr base = MakeStruct("k::Base", nullptr, {{.name = "id", .type = test_types::Long(), .isKey = true}}, ext);
    return MakeStruct("k::Kinds", base,
                      {{"b", P(TypeKind::BOOLEAN)},
                       {"o", P(TypeKind::BYTE)},
                       {"s", P(TypeKind::INT16)},
                       {"us", P(TypeKind::UINT16)},
                       {"l", P(TypeKind::INT32)},
                       {"ul", P(TypeKind::UINT32)},
                       {"ll", P(TypeKind::INT64)},
                       {"ull", P(TypeKind::UINT64)},
                       {"f", P(TypeKind::FLOAT32)},
                       {"d", P(TypeKind::FLOAT64)},
                       {"q", P(TypeKind::FLOAT128)},
                       {"c", P(TypeKind::CHAR8)},
                       {"w", P(TypeKind::CHAR16)},
                       {"e", test_types::Color()},
                       {"small", small},
                       {"str", MakeString(5)},
                       {"after_str", test_types::Long()},
                       {"wstr", MakeWString()},
                       {"after_wstr", test_types::Long()},
                       {"pt", point},
                       {"after_pt", test_types::Long()},
                       {"arr", MakeArray(test_types::Long(), {2, 3})},
                       {"after_arr", test_types::Long()},
                       {"pts", MakeArray(point, {2})},
                       {"after_pts", test_types::Long()},
                       {"seq", MakeSequence(point, 3)},
                       {"after_seq", test_types::Long()},
                       {"octets", MakeSequence(P(TypeKind::BYTE))},
                       {"after_octets", test_types::Long()},
                       {"doubles", MakeSequence(P(TypeKind::FLOAT64))},
                       {"after_doubles", test_types::Long()},
                       {"texts", MakeSequence(MakeString())},
                       {"after_texts", test_types::Long()},
                       {"nested", MakeSequence(MakeSequence(P(TypeKind::INT16)))},
                       {"after_nested", test_types::Long()},
                       {"smalls", MakeSequence(small)},
                       {"after_smalls", test_types::Long()},
                       {"u", shape},
                       {"after_u", test_types::Long()},
                       {.name = "opt_l", .type = test_types::Long(), .isOptional = true},
                       {.name = "opt_pt", .type = point, .isOptional = true},
                       {.name = "opt_str", .type = MakeString(), .isOptional = true},
                       {"after_opt", test_types::Long()}},
                      ext);
}

void FillFull(DynamicData& data) {
    data.Set("id", int32_t{-17});
    data.Set("b", true);
    data.Set("o", uint8_t{0xfe});
    data.Set("s", int16_t{-300});
    data.Set("us", uint16_t{65000});
    data.Set("l", int32_t{-70000});
    data.Set("ul", uint32_t{4000000000u});
    data.Set("ll", int64_t{-5000000000LL});
    data.Set("ull", uint64_t{18000000000000000000ull});
    data.Set("f", 1.25f);
    data.Set("d", -1e-300);
    Float128 q;
    for (size_t i = 0; i < q.bytes.size(); ++i) q.bytes[i] = static_cast<std::byte>(i + 1);
    data.Set("q", q);
    data.Set("c", 'Z');
    data.Set("w", char16_t{0x263A});
    data.Set("e", int32_t{2});
    data.Set("small", int32_t{1});
    data.Set("str", "abcde");
    data.Set("wstr", std::u16string(u"h\u00e9\U0001F600"));
    data.LoanForWrite("pt").Set("x", int32_t{3});
    data.LoanForWrite("pt").Set("y", int32_t{-4});
    for (uint32_t i = 1; i <= 6; ++i) data.LoanForWrite("arr").Set(i, static_cast<int32_t>(i * 11));
    data.LoanForWrite("pts").LoanForWrite(2).Set("y", int32_t{22});
    DataRef seq = data.LoanForWrite("seq");
    seq.ResizeSequence(2);
    seq.LoanForWrite(1).Set("x", int32_t{5});
    seq.LoanForWrite(2).Set("y", int32_t{6});
    const std::vector<uint8_t> octets{1, 2, 3, 0, 255};
    data.LoanForWrite("octets").AssignPrimitives(std::span<const uint8_t>(octets));
    const std::vector<double> doubles{0.5, -2.0};
    data.LoanForWrite("doubles").AssignPrimitives(std::span<const double>(doubles));
    data.LoanForWrite("texts").Set(1, "one");
    data.LoanForWrite("texts").Set(2, "");
    data.LoanForWrite("texts").Set(3, "three");
    DataRef nested = data.LoanForWrite("nested");
    nested.ResizeSequence(2);
    nested.LoanForWrite(2).Set(1, int16_t{-1});
    const std::vector<int32_t> smalls{2, 0, 1};
    data.LoanForWrite("smalls").AssignPrimitives(std::span<const int32_t>(smalls));
    data.LoanForWrite("u").Set("label", "neg");
    data.Set("opt_l", int32_t{77});
    data.LoanForWrite("opt_pt").Set("x", int32_t{8});
    data.Set("opt_str", "present");
    int32_t sentinel = 1000;
    for (const char* name : {"after_str", "after_wstr", "after_pt", "after_arr", "after_pts", "after_seq",
                             "after_octets", "after_doubles", "after_texts", "after_nested", "after_smalls",
                             "after_u", "after_opt"}) {
        data.Set(name, ++sentinel);
    }
}

// Optionals unset, collections empty, the union on its default case with a discriminator no label names.
void FillSparse(DynamicData& data) {
    data.Set("id", int32_t{1});
    DataRef u = data.LoanForWrite("u");
    u.SetDiscriminator(9);
    u.LoanSelectedForWrite().Set("y", int32_t{-9});
    data.Set("after_u", int32_t{4242});
    data.Set("after_opt", int32_t{4343});
}

struct RoundTrip {
    Extensibility ext;
    uint16_t encapsulation;
    bool full;
};

class CdrRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CdrRoundTrip, DecodesWhatItEncoded) {
    const RoundTrip& param = GetParam();
    DynamicData data(Kinds(param.ext));
    if (param.full) {
        FillFull(data);
    } else {
        FillSparse(data);
    }
    const std::vector<std::byte> payload = EncodeAs(data.View(), param.encapsulation);
    EXPECT_EQ(std::to_integer<unsigned>(payload[1]), param.encapsulation);
    EXPECT_EQ(payload.size() % 4, 0u);
    const DynamicData decoded = Decode(data.DeclaredType(), payload);
    EXPECT_TRUE(decoded == data);
    EXPECT_EQ(decoded.Get<int32_t>("after_opt"), data.Get<int32_t>("after_opt"));
    EXPECT_EQ(decoded.Get<int32_t>("after_u"), data.Get<int32_t>("after_u"));
    EXPECT_EQ(decoded.MemberExists("opt_pt"), param.full);
}

std::vector<RoundTrip> RoundTrips() {
    std::vector<RoundTrip> cases;
    for (const bool full : {true, false}) {
        for (const Extensibility ext : {Extensibility::FINAL, Extensibility::APPENDABLE}) {
            for (const uint16_t id : {CDR_LE, CDR_BE, PL_CDR_LE, CDR2_LE, CDR2_BE, D_CDR2_LE, D_CDR2_BE, PL_CDR2_LE}) {
                cases.push_back({ext, id, full});
            }
        }
        for (const uint16_t id : {PL_CDR_LE, PL_CDR_BE, PL_CDR2_LE, PL_CDR2_BE}) {
            cases.push_back({Extensibility::MUTABLE, id, full});
        }
    }
    return cases;
}

std::string RoundTripName(const ::testing::TestParamInfo<RoundTrip>& info) {
    static const char* const names[] = {"Final", "Appendable", "Mutable"};
    char id[8];
    std::snprintf(id, sizeof id, "%04x", info.param.encapsulation);
    return std::string(names[static_cast<int>(info.param.ext)]) + "_" + id + (info.param.full ? "_Full" : "_Sparse");
}

INSTANTIATE_TEST_SUITE_P(EveryEncapsulation, CdrRoundTrip, ::testing::ValuesIn(RoundTrips()), RoundTripName);

TEST(CdrCodec, DefaultEncodingIsXcdr1LittleEndianAndXcdr2OnRequest) {
    DynamicData data(Kinds(Extensibility::APPENDABLE));
    FillFull(data);
    EXPECT_EQ(std::to_integer<int>(Encode(data)[1]), CDR_LE);
    EXPECT_EQ(std::to_integer<int>(Encode(data, CdrVersion::XCDR2)[1]), D_CDR2_LE);
    EXPECT_EQ(std::to_integer<int>(Encode(data, CdrVersion::XCDR2, false)[1]), D_CDR2_BE);
    DynamicData mutableData(Kinds(Extensibility::MUTABLE));
    EXPECT_EQ(std::to_integer<int>(Encode(mutableData)[1]), PL_CDR_LE);
    EXPECT_EQ(std::to_integer<int>(Encode(mutableData, CdrVersion::XCDR2)[1]), PL_CDR2_LE);
}

TEST(CdrCodec, AllTypesOfTheSharedFixtureRoundTrip) {
    DynamicData data(test_types::AllTypes());
    data.Set("id", int32_t{9});
    data.Set("wstr", std::u16string(u"wide"));
    data.LoanForWrite("u").SetData("where", DynamicData(test_types::Point()).View());
    data.Set("after_u", int32_t{5});
    data.Set("after_opt", int32_t{6});
    for (const CdrVersion version : {CdrVersion::XCDR1, CdrVersion::XCDR2}) {
        const DynamicData decoded = Decode(test_types::AllTypes(), Encode(data, version));
        EXPECT_TRUE(decoded == data);
    }
}

// union g::U switch (<discriminator>) { case <label>: long a; default: octet b; }
TypePtr UnionOn(TypePtr discriminator, int32_t label) {
    return MakeUnion("g::U", std::move(discriminator),
                     {{"a", test_types::Long(), {label}}, {"b", P(TypeKind::BYTE), {}, true}}, Extensibility::FINAL);
}

void SelectA(DataRef d) { d.LoanForWrite("v").Set("a", int32_t{7}); }

// ---- golden bytes: each value followed by an octet sentinel 0x05 ----

struct Golden {
    const char* name;
    std::function<TypePtr()> valueType;
    Extensibility ext;
    std::function<void(DataRef)> fill; // fills member "v"
    uint16_t encapsulation;
    const char* hex;
};

class CdrGolden : public ::testing::TestWithParam<Golden> {
protected:
    static TypePtr Wrapper(const Golden& golden, bool optional) {
        return MakeStruct("g::Wrapper", nullptr,
                          {{.name = "v", .type = golden.valueType(), .isOptional = optional},
                           {"sentinel", P(TypeKind::BYTE)}},
                          golden.ext);
    }
};

TEST_P(CdrGolden, EncodesToAndDecodesFromTheseBytes) {
    const Golden& golden = GetParam();
    const bool optional = std::string(golden.name).find("optional") != std::string::npos;
    DynamicData data(Wrapper(golden, optional));
    golden.fill(data.Ref());
    data.Set("sentinel", uint8_t{5});
    EXPECT_EQ(EncodeAs(data.View(), golden.encapsulation), Hex(golden.hex));
    const DynamicData decoded = Decode(data.DeclaredType(), Hex(golden.hex));
    EXPECT_TRUE(decoded == data);
    EXPECT_EQ(decoded.Get<uint8_t>("sentinel"), 5);
}

const Extensibility FINAL = Extensibility::FINAL;

INSTANTIATE_TEST_SUITE_P(
    Kinds, CdrGolden,
    ::testing::Values(
        Golden{"long_long_aligned_to_8_in_xcdr1", [] { return P(TypeKind::INT64); }, FINAL,
               [](DataRef d) { d.Set("v", int64_t{2}); }, CDR_LE, "0001 0003 02000000 00000000 05 000000"},
        Golden{"long_long_aligned_to_4_in_xcdr2_after_octet",
               [] {
                   return MakeStruct("g::OL", nullptr, {{"o", P(TypeKind::BYTE)}, {"l", P(TypeKind::INT64)}}, FINAL);
               },
               FINAL, [](DataRef d) { d.LoanForWrite("v").Set("o", uint8_t{1}), d.LoanForWrite("v").Set("l", int64_t{2}); },
               CDR2_LE, "0007 0003 01000000 02000000 00000000 05 000000"},
        Golden{"long_long_aligned_to_8_in_xcdr1_after_octet",
               [] {
                   return MakeStruct("g::OL", nullptr, {{"o", P(TypeKind::BYTE)}, {"l", P(TypeKind::INT64)}}, FINAL);
               },
               FINAL, [](DataRef d) { d.LoanForWrite("v").Set("o", uint8_t{1}), d.LoanForWrite("v").Set("l", int64_t{2}); },
               CDR_LE, "0001 0003 01000000 00000000 02000000 00000000 05 000000"},
        Golden{"string_with_its_nul", [] { return MakeString(); }, FINAL, [](DataRef d) { d.Set("v", "hi"); }, CDR_LE,
               "0001 0000 03000000 686900 05"},
        Golden{"wide_string_length_in_bytes_big_endian", [] { return MakeWString(); }, FINAL,
               [](DataRef d) { d.Set("v", std::u16string(u"h\u00e9")); }, CDR2_BE, "0006 0003 00000004 006800e9 05 000000"},
        Golden{"wide_char", [] { return P(TypeKind::CHAR16); }, FINAL, [](DataRef d) { d.Set("v", char16_t{0x263A}); },
               CDR_BE, "0000 0001 263a 05 00"},
        Golden{"boolean", [] { return P(TypeKind::BOOLEAN); }, FINAL, [](DataRef d) { d.Set("v", true); }, CDR_LE,
               "0001 0002 01 05 0000"},
        Golden{"enum_of_8_bits_takes_one_byte", [] { return MakeEnum("g::E", {{"A", 0}, {"B", 1}, {"C", 2}}, 8); },
               FINAL, [](DataRef d) { d.Set("v", int32_t{2}); }, CDR2_LE, "0007 0002 02 05 0000"},
        Golden{"enum_of_32_bits", [] { return test_types::Color(); }, FINAL, [](DataRef d) { d.Set("v", int32_t{1}); },
               CDR_LE, "0001 0003 01000000 05 000000"},
        Golden{"union_with_negative_label", [] { return test_types::Shape(); }, FINAL,
               [](DataRef d) { d.LoanForWrite("v").Set("label", "ab"); }, CDR_LE,
               "0001 0000 fcffffff 03000000 616200 05"},
        Golden{"appendable_union_in_xcdr2_has_a_dheader", [] { return test_types::Shape(); }, FINAL,
               [](DataRef d) { d.LoanForWrite("v").Set("p", int32_t{7}); }, CDR2_LE,
               "0007 0003 08000000 01000000 07000000 05 000000"},
        Golden{"union_on_boolean", [] { return UnionOn(P(TypeKind::BOOLEAN), 1); }, FINAL, SelectA, CDR_LE,
               "0001 0003 01000000 07000000 05 000000"},
        Golden{"union_on_char", [] { return UnionOn(P(TypeKind::CHAR8), 'x'); }, FINAL, SelectA, CDR_LE,
               "0001 0003 78000000 07000000 05 000000"},
        Golden{"union_on_octet_with_label_255", [] { return UnionOn(P(TypeKind::BYTE), 255); }, FINAL, SelectA, CDR_BE,
               "0000 0003 ff000000 00000007 05 000000"},
        Golden{"union_on_short_with_negative_label", [] { return UnionOn(P(TypeKind::INT16), -2); }, FINAL, SelectA,
               CDR_LE, "0001 0003 feff0000 07000000 05 000000"},
        Golden{"union_on_unsigned_long_with_label_minus_one", [] { return UnionOn(P(TypeKind::UINT32), -1); }, FINAL,
               SelectA, CDR_LE, "0001 0003 ffffffff 07000000 05 000000"},
        Golden{"union_on_long_long_aligned_to_8", [] { return UnionOn(P(TypeKind::INT64), 5); }, FINAL, SelectA,
               CDR_LE, "0001 0003 05000000 00000000 07000000 05 000000"},
        Golden{"union_on_8_bit_enum", [] { return UnionOn(MakeEnum("g::E", {{"A", 0}, {"B", 1}, {"C", 2}}, 8), 2); },
               FINAL, SelectA, CDR2_LE, "0007 0003 02000000 07000000 05 000000"},
        Golden{"union_default_case_keeps_the_discriminator_received", [] { return UnionOn(test_types::Long(), 1); },
               FINAL,
               [](DataRef d) {
                   d.LoanForWrite("v").SetDiscriminator(42);
                   d.LoanForWrite("v").LoanSelectedForWrite().Assign(uint8_t{9});
               },
               CDR_LE, "0001 0002 2a000000 09 05 0000"},
        Golden{"sequence_of_doubles_pads_after_its_length_in_xcdr1",
               [] { return MakeSequence(P(TypeKind::FLOAT64)); }, FINAL,
               [](DataRef d) {
                   const double one = 1.0;
                   d.LoanForWrite("v").AssignPrimitives(std::span<const double>(&one, 1));
               },
               CDR_LE, "0001 0003 01000000 00000000 000000000000f03f 05 000000"},
        Golden{"empty_sequence_of_doubles_has_no_padding", [] { return MakeSequence(P(TypeKind::FLOAT64)); }, FINAL,
               [](DataRef) {}, CDR_LE, "0001 0003 00000000 05 000000"},
        Golden{"two_dimensional_array_row_major_big_endian", [] { return MakeArray(P(TypeKind::INT16), {2, 2}); },
               FINAL,
               [](DataRef d) {
                   for (uint32_t i = 1; i <= 4; ++i) d.LoanForWrite("v").Set(i, static_cast<int16_t>(i));
               },
               CDR_BE, "0000 0003 0001 0002 0003 0004 05 000000"},
        Golden{"sequence_of_structures_has_a_dheader_in_xcdr2",
               [] {
                   return MakeSequence(
                       MakeStruct("g::P", nullptr, {{"x", test_types::Long()}, {"y", test_types::Long()}}, FINAL));
               },
               FINAL,
               [](DataRef d) {
                   d.LoanForWrite("v").ResizeSequence(1);
                   d.LoanForWrite("v").LoanForWrite(1).Set("x", int32_t{1});
                   d.LoanForWrite("v").LoanForWrite(1).Set("y", int32_t{2});
               },
               CDR2_LE, "0007 0003 0c000000 01000000 01000000 02000000 05 000000"},
        Golden{"appendable_structure_has_a_dheader_in_xcdr2",
               [] { return MakeStruct("g::A", nullptr, {{"a", P(TypeKind::INT16)}}, Extensibility::APPENDABLE); },
               FINAL, [](DataRef d) { d.LoanForWrite("v").Set("a", int16_t{1}); }, CDR2_LE,
               "0007 0001 02000000 0100 05 00"},
        Golden{"appendable_outer_structure_in_d_cdr2", [] { return P(TypeKind::INT16); }, Extensibility::APPENDABLE,
               [](DataRef d) { d.Set("v", int16_t{1}); }, D_CDR2_LE, "0009 0001 03000000 0100 05 00"},
        Golden{"mutable_members_in_xcdr1_parameter_list", [] { return test_types::Long(); }, Extensibility::MUTABLE,
               [](DataRef d) { d.Set("v", int32_t{1}); }, PL_CDR_LE,
               "0003 0000 00000400 01000000 01000400 05000000 027f0000"},
        Golden{"mutable_members_in_xcdr2_emheaders", [] { return MakeString(); }, Extensibility::MUTABLE,
               [](DataRef d) { d.Set("v", "x"); }, PL_CDR2_LE, "000b 0003 11000000 00000050 02000000 7800 0000 01000000 05 000000"},
        Golden{"optional_absent_in_xcdr1_is_an_empty_parameter", [] { return test_types::Long(); }, FINAL,
               [](DataRef) {}, CDR_LE, "0001 0003 00000000 05 000000"},
        Golden{"optional_present_in_xcdr1_is_a_parameter", [] { return test_types::Long(); }, FINAL,
               [](DataRef d) { d.Set("v", int32_t{7}); }, CDR_LE, "0001 0003 00000400 07000000 05 000000"},
        Golden{"optional_present_in_xcdr2_has_a_presence_byte", [] { return test_types::Long(); }, FINAL,
               [](DataRef d) { d.Set("v", int32_t{7}); }, CDR2_LE, "0007 0003 01000000 07000000 05 000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- extensibility rules ----

TypePtr Pair(Extensibility ext) {
    return MakeStruct("g::Pair", nullptr, {{"a", P(TypeKind::INT16)}, {"b", P(TypeKind::INT16)}}, ext);
}

TypePtr Holder(Extensibility inner) {
    return MakeStruct("g::Holder", nullptr, {{"pair", Pair(inner)}, {"sentinel", P(TypeKind::BYTE)}},
                      Extensibility::FINAL);
}

TEST(CdrExtensibility, LongerAppendableVersionSkipsTheExtraMembers) {
    // pair has a third short the reader's type does not know
    const DynamicData data = Decode(Holder(Extensibility::APPENDABLE), Hex("0007 0001 06000000 0100 0200 0300 05 00"));
    EXPECT_EQ(data.Loan("pair").Get<int16_t>("b"), 2);
    EXPECT_EQ(data.Get<uint8_t>("sentinel"), 5);
}

TEST(CdrExtensibility, ShorterAppendableVersionKeepsDefaults) {
    const DynamicData data = Decode(Holder(Extensibility::APPENDABLE), Hex("0007 0001 02000000 0100 05 00"));
    EXPECT_EQ(data.Loan("pair").Get<int16_t>("a"), 1);
    EXPECT_EQ(data.Loan("pair").Get<int16_t>("b"), 0);
    EXPECT_EQ(data.Get<uint8_t>("sentinel"), 5);
}

TEST(CdrExtensibility, UnknownMutableMemberIdsAreSkipped) {
    // XCDR2: ids 0 (a), 7 (unknown, 8 bytes), 1 (b); XCDR1: the same as parameters, 7 in an extended header
    for (const char* hex :
         {"0007 0001 1a000000 | 00000010 0100 0000 | 07000030 ffffffff ffffffff | 01000010 0200 | 05 00",
          "0001 0003 00000200 0100 0000 | 013f0800 07000000 04000000 ffffffff | 01000200 0200 0000 | 023f0000 | 05 000000"}) {
        SCOPED_TRACE(hex);
        const DynamicData data = Decode(Holder(Extensibility::MUTABLE), Hex(hex));
        EXPECT_EQ(data.Loan("pair").Get<int16_t>("a"), 1);
        EXPECT_EQ(data.Loan("pair").Get<int16_t>("b"), 2);
        EXPECT_EQ(data.Get<uint8_t>("sentinel"), 5);
    }
}

TEST(CdrExtensibility, Xcdr1OptionalBehindAnExtendedHeaderAndIgnoredParameters) {
    const TypePtr type = MakeStruct("g::Opt", nullptr,
                                    {{.name = "v", .type = test_types::Long(), .isOptional = true},
                                     {"sentinel", P(TypeKind::BYTE)}},
                                    Extensibility::FINAL);
    // optional v behind PID_EXTENDED (id 0, length 4)
    const DynamicData optional = Decode(type, Hex("0001 0003 013f0800 00000000 04000000 07000000 05 000000"));
    EXPECT_EQ(optional.Get<int32_t>("v"), 7);
    EXPECT_EQ(optional.Get<uint8_t>("sentinel"), 5);
    // mutable pair: a PID_IGNORE entry before b, then PID_LIST_END
    const DynamicData pair = Decode(Pair(Extensibility::MUTABLE), Hex("0003 0000 033f0400 ffffffff 01000200 0900 0000 023f0000"));
    EXPECT_EQ(pair.Get<int16_t>("b"), 9);
}

TEST(CdrExtensibility, MutableMembersInAnyOrderAndMissingOnesDefault) {
    const DynamicData data = Decode(Pair(Extensibility::MUTABLE), Hex("0003 0000 01000200 0900 0000 023f0000"));
    EXPECT_EQ(data.Get<int16_t>("a"), 0);
    EXPECT_EQ(data.Get<int16_t>("b"), 9);
}

TEST(CdrExtensibility, OutermostTypeFollowsTheEncapsulation) {
    // declared final, sent delimited; declared appendable, sent plain; declared final, sent as a parameter list
    EXPECT_EQ(Decode(Pair(Extensibility::FINAL), Hex("0009 0000 04000000 0100 0200")).Get<int16_t>("b"), 2);
    EXPECT_EQ(Decode(Pair(Extensibility::APPENDABLE), Hex("0007 0000 0100 0200")).Get<int16_t>("b"), 2);
    EXPECT_EQ(Decode(Pair(Extensibility::FINAL), Hex("0003 0000 01000200 0200 0000 023f0000")).Get<int16_t>("b"), 2);
}

TEST(CdrExtensibility, MutableTypeOutsideAParameterListIsRefused) {
    EXPECT_THROW(Decode(Pair(Extensibility::MUTABLE), Hex("0001 0000 0100 0200")), CdrError);
    EXPECT_THROW(Decode(Pair(Extensibility::MUTABLE), Hex("0009 0000 04000000 0100 0200")), CdrError);
    DynamicData data(Pair(Extensibility::MUTABLE));
    EXPECT_THROW(EncodeAs(data.View(), CDR_LE), std::runtime_error);
    EXPECT_THROW(EncodeAs(data.View(), 0x0004), std::runtime_error); // XML, not CDR
}

} // namespace

namespace {

TEST(CdrKeyOnly, KeyHolderInTheTypesOwnFormDecodesAsWellAsTheBareKey) {
    const TypePtr appendable = MakeStruct("g::Keyed", nullptr,
                                          {{.name = "id", .type = test_types::Long(), .isKey = true},
                                           {"text", MakeString()}},
                                          Extensibility::APPENDABLE);
    EXPECT_EQ(DecodeKey(appendable, Hex("0009 0000 07000000")).Get<int32_t>("id"), 7);          // bare (Cyclone)
    EXPECT_EQ(DecodeKey(appendable, Hex("0009 0000 04000000 07000000")).Get<int32_t>("id"), 7); // with DHEADER
    const TypePtr mutableType = MakeStruct("g::KeyedM", nullptr,
                                           {{"text", MakeString()},
                                            {.name = "id", .type = test_types::Long(), .isKey = true}},
                                           Extensibility::MUTABLE);
    const DynamicData key = DecodeKey(mutableType, Hex("000b 0000 08000000 01000020 0b000000"));
    EXPECT_EQ(key.Get<int32_t>("id"), 11);
    EXPECT_EQ(key.Get<std::string>("text"), "");
}

} // namespace

TEST(CdrExtensibility, Xcdr1MutableUnionCaseLongerThanAShortParameterUsesTheExtendedHeader) {
    const TypePtr big = MakeUnion("g::Big", test_types::Long(), {{"octets", MakeSequence(P(TypeKind::BYTE)), {1}}},
                                  Extensibility::MUTABLE);
    const TypePtr holder = MakeStruct("g::Holder", nullptr, {{"u", big}, {"after", test_types::Long()}},
                                      Extensibility::FINAL);
    DynamicData data(holder);
    std::vector<uint8_t> octets(70000);
    for (size_t i = 0; i < octets.size(); ++i) {
        octets[i] = static_cast<uint8_t>(i * 7);
    }
    data.LoanForWrite("u").LoanForWrite("octets").AssignPrimitives(std::span<const uint8_t>(octets));
    data.Set("after", int32_t{42});
    const DynamicData decoded = Decode(holder, Encode(data, CdrVersion::XCDR1));
    EXPECT_TRUE(decoded == data);
    EXPECT_EQ(decoded.Get<int32_t>("after"), 42);
}

// A union never set goes with a discriminator that selects a case, so that every reader can read the sample: its
// smallest label, or for a union whose only case is the default case, the value that selects that case.
TEST(CdrUnion, UnionNeverSetGoesWithItsSmallestLabel) {
    using Cases = std::vector<UnionMember>;
    const struct {
        const char* name;
        TypePtr discriminator;
        Cases cases;
        int64_t discriminatorSent;
        const char* member;
    } rows[] = {
        {"long labels", test_types::Long(), Cases{{"b", MakeString(), {3}}, {"a", P(TypeKind::INT16), {-7, 9}}}, -7,
         "a"},
        {"enumeration labels", test_types::Color(),
         Cases{{"blue", MakeString(), {2}}, {"green", P(TypeKind::FLOAT64), {1}}}, 1, "green"},
        {"unsigned labels", P(TypeKind::BYTE), Cases{{"x", test_types::Point(), {200}}, {"y", test_types::Long(), {250}}},
         200, "x"},
        {"default case only", test_types::Long(), Cases{{"d", test_types::Long(), {}, true}}, 0, "d"},
    };
    for (const auto& row : rows) {
        for (const Extensibility ext : {Extensibility::FINAL, Extensibility::APPENDABLE, Extensibility::MUTABLE}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::string(ExtensibilityName(ext)));
            const TypePtr holder = MakeStruct(
                "g::Holder", nullptr,
                {{"u", MakeUnion("g::U", row.discriminator, row.cases, ext)}, {"after", test_types::Long()}}, ext);
            DynamicData data(holder);
            data.Set("after", int32_t{42});
            for (const CdrVersion version : {CdrVersion::XCDR1, CdrVersion::XCDR2}) {
                const DynamicData decoded = Decode(holder, Encode(data, version));
                EXPECT_EQ(decoded.Loan("u").Discriminator(), row.discriminatorSent);
                ASSERT_NE(decoded.Loan("u").SelectedMember(), nullptr);
                EXPECT_EQ(decoded.Loan("u").SelectedMember()->name, row.member);
                EXPECT_EQ(decoded.Get<int32_t>("after"), 42);
            }
        }
    }
}

// An enumerator that fits an 8-bit bound as an unsigned number travels in one octet and is read back as itself.
TEST(CdrEnumeration, ValuesAboveTheSignedOctetReadBackUnderABitBoundOf8) {
    const TypePtr small = MakeEnum("g::Small", {{"LOW", -3}, {"HIGH", 200}}, 8);
    const TypePtr holder = MakeStruct("g::Enums", nullptr,
                                      {{"one", small}, {"many", MakeSequence(small)}, {"after", test_types::Long()}});
    DynamicData data(holder);
    data.Set("one", int32_t{200});
    const int32_t many[] = {-3, 200, 200};
    data.LoanForWrite("many").AssignPrimitives(std::span<const int32_t>(many));
    data.Set("after", int32_t{7});
    for (const CdrVersion version : {CdrVersion::XCDR1, CdrVersion::XCDR2}) {
        const DynamicData decoded = Decode(holder, Encode(data, version));
        EXPECT_TRUE(decoded == data);
        EXPECT_EQ(decoded.Get<int32_t>("one"), 200);
    }
}
