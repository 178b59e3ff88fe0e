/*
 * Exercises values whose type is known only at run time: defaults, access by name and by index,
 * optional members, unions, strings, collections, copying and equality. A test builds a type,
 * makes a DynamicData of it, writes through Set or LoanForWrite and reads back through Get or
 * Loan. Refused operations run inside MessageOf, which turns the exception into text, so exact
 * error messages are part of what is fixed here. Many tests share the AllTypes structure and
 * depend on its member names, order and count.
 */
#include "platform/data/DynamicData.h"

#include "support/platform/SampleTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <bit>
#include <cstring>

using namespace platform;

namespace {

// Only std::runtime_error and types derived from it become text; any other exception escapes and
// fails the test. The fallback text makes a missing exception show up as a plain string mismatch.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no exception";
}

// The bytes run from 1 to 16, all different, so a lost, swapped or zeroed byte changes the
// comparison.
Float128 SomeFloat128() {
    Float128 value;
    for (size_t i = 0; i < value.bytes.size(); ++i) value.bytes[i] = std::byte(i + 1);
    return value;
}

const char* const SENTINELS[] = {"after_str", "after_wstr", "after_pt",  "after_arr",
                                 "after_seq", "after_octets", "after_u", "after_opt"};

// Numbers the sentinels in array order, from 1000 for after_str to 1007 for after_opt.
// ExpectSentinels counts the same way over the same array, and because the values differ, a write
// that lands on the wrong sentinel is noticed too.
void SetSentinels(DataRef data) {
    int32_t value = 1000;
    for (const char* name : SENTINELS) data.Set(name, value++);
}

void ExpectSentinels(const DataView& data, const std::string& context) {
    int32_t value = 1000;
    for (const char* name : SENTINELS) EXPECT_EQ(data.Get<int32_t>(name), value++) << name << " after " << context;
}

} // namespace

TEST(DynamicData, DefaultValueOfEveryKind) {
    const DynamicData data(test_types::AllTypes());
    EXPECT_EQ(data.Kind(), TypeKind::STRUCTURE);
    // Other tests rely on this count: 31 is the last valid member index and 32 the first invalid
    // one, also inside an expected error message. Adding a member to AllTypes means changing them
    // together.
    EXPECT_EQ(data.MemberCount(), 31u);
    EXPECT_EQ(data.Get<int32_t>("id"), 0);
    EXPECT_FALSE(data.Get<bool>("b"));
    EXPECT_EQ(data.Get<uint8_t>("o"), 0);
    EXPECT_EQ(data.Get<int16_t>("s"), 0);
    EXPECT_EQ(data.Get<uint64_t>("ull"), 0u);
    EXPECT_EQ(data.Get<double>("d"), 0.0);
    EXPECT_EQ(data.Get<char>("c"), '\0');
    EXPECT_EQ(data.Get<char16_t>("w"), u'\0');
    EXPECT_EQ(data.Get<int32_t>("e"), 0); // RED, the first enumerator
    EXPECT_EQ(data.Get<std::string>("str"), "");
    EXPECT_EQ(data.Get<std::u16string>("wstr"), u"");
    EXPECT_EQ(data.Loan("pt").Get<int32_t>("y"), 0);
    EXPECT_EQ(data.Loan("arr").MemberCount(), 6u);
    EXPECT_EQ(data.Loan("seq").MemberCount(), 0u);
    // A new union has no case selected, even though its type has a default case.
    EXPECT_FALSE(data.Loan("u").HasDiscriminator());
    EXPECT_EQ(data.Loan("u").SelectedMember(), nullptr);
    EXPECT_FALSE(data.MemberExists("opt_l"));
    EXPECT_FALSE(data.MemberExists("opt_pt"));
    EXPECT_TRUE(data.MemberExists("after_opt"));
}

TEST(DynamicData, EnumerationDefaultIsTheFirstDeclaredEnumerator) {
    // The first enumerator is neither zero nor the smallest value, so zero-filled storage or
    // picking the minimum would both give a wrong default.
    const TypePtr level = MakeEnum("Level", {{"HIGH", 7}, {"LOW", 1}});
    const TypePtr type = MakeStruct("S", nullptr, {{"l", level}, {"ls", MakeArray(level, {2})}});
    const DynamicData data(type);
    EXPECT_EQ(data.Get<int32_t>("l"), 7);
    // Array elements take the enumerator default one by one; zeroing the array as a block would
    // give 0 here instead of 7.
    EXPECT_EQ(data.Loan("ls").Get<int32_t>(2), 7);
    EXPECT_EQ(DynamicData(level).As<int32_t>(), 7);
}

TEST(DynamicData, EachKindRoundTripsAndLeavesTheFollowingSentinelIntact) {
    // One row per member. The write function changes only that member, and the check function
    // takes a view so that it can run on the original and again on a copy.
    struct Case {
        const char* member;
        TypeKind kind;
        std::function<void(DataRef)> write;
        std::function<void(const DataView&)> check;
    };
    const Case cases[] = {
        {"id", TypeKind::INT32, [](DataRef d) { d.Set("id", int32_t{-7}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<int32_t>("id"), -7); }},
        {"b", TypeKind::BOOLEAN, [](DataRef d) { d.Set("b", true); },
         [](const DataView& d) { EXPECT_TRUE(d.Get<bool>("b")); }},
        {"o", TypeKind::BYTE, [](DataRef d) { d.Set("o", uint8_t{0xAB}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<uint8_t>("o"), 0xAB); }},
        {"s", TypeKind::INT16, [](DataRef d) { d.Set("s", int16_t{-32768}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<int16_t>("s"), -32768); }},
        {"us", TypeKind::UINT16, [](DataRef d) { d.Set("us", uint16_t{65535}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<uint16_t>("us"), 65535); }},
        {"l", TypeKind::INT32, [](DataRef d) { d.Set("l", int32_t{-2147483647 - 1}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<int32_t>("l"), -2147483647 - 1); }},
        {"ul", TypeKind::UINT32, [](DataRef d) { d.Set("ul", uint32_t{4294967295u}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<uint32_t>("ul"), 4294967295u); }},
        {"ll", TypeKind::INT64, [](DataRef d) { d.Set("ll", INT64_MIN); },
         [](const DataView& d) { EXPECT_EQ(d.Get<int64_t>("ll"), INT64_MIN); }},
        {"ull", TypeKind::UINT64, [](DataRef d) { d.Set("ull", UINT64_MAX); },
         [](const DataView& d) { EXPECT_EQ(d.Get<uint64_t>("ull"), UINT64_MAX); }},
        {"f", TypeKind::FLOAT32, [](DataRef d) { d.Set("f", 0.1f); },
         [](const DataView& d) { EXPECT_EQ(d.Get<float>("f"), 0.1f); }},
        {"d", TypeKind::FLOAT64, [](DataRef d) { d.Set("d", 0.1); },
         [](const DataView& d) { EXPECT_EQ(d.Get<double>("d"), 0.1); }},
        {"c", TypeKind::CHAR8, [](DataRef d) { d.Set("c", 'A'); },
         [](const DataView& d) { EXPECT_EQ(d.Get<char>("c"), 'A'); }},
        {"w", TypeKind::CHAR16, [](DataRef d) { d.Set("w", u'\u00e9'); },
         [](const DataView& d) {
             EXPECT_EQ(d.Get<char16_t>("w"), u'\u00e9');
             // The same character is also readable as its unsigned 16-bit code unit.
             EXPECT_EQ(d.Get<uint16_t>("w"), 0xE9);
         }},
        {"e", TypeKind::ENUMERATION, [](DataRef d) { d.Set("e", int32_t{2}); },
         [](const DataView& d) { EXPECT_EQ(d.Get<int32_t>("e"), 2); }},
        {"str", TypeKind::STRING, [](DataRef d) { d.Set("str", "hello"); },
         [](const DataView& d) {
             EXPECT_EQ(d.Get<std::string>("str"), "hello");
             EXPECT_EQ(d.Get<std::string_view>("str"), "hello");
         }},
        {"wstr", TypeKind::WSTRING, [](DataRef d) { d.Set("wstr", std::u16string(u"h\u00e9\U0001F600 long enough for the heap")); },
         [](const DataView& d) {
             EXPECT_EQ(d.Get<std::u16string>("wstr"), u"h\u00e9\U0001F600 long enough for the heap");
         }},
        {"pt", TypeKind::STRUCTURE, [](DataRef d) { d.LoanForWrite("pt").Set("y", int32_t{5}); },
         [](const DataView& d) {
             EXPECT_EQ(d.Loan("pt").Get<int32_t>("x"), 0);
             // Index 2 addresses y, because member indexes start at 1.
             EXPECT_EQ(d.Loan("pt").Get<int32_t>(2), 5);
         }},
        {"arr", TypeKind::ARRAY,
         [](DataRef d) {
             DataRef arr = d.LoanForWrite("arr");
             // The 2 by 3 array is addressed as one run of elements 1 to 6, and the span read back
             // must list them in that same order.
             for (uint32_t i = 1; i <= 6; ++i) arr.Set(i, static_cast<int32_t>(i * 10));
         },
         [](const DataView& d) {
             const auto elements = d.Loan("arr").PrimitiveElements<int32_t>();
             EXPECT_EQ(std::vector<int32_t>(elements.begin(), elements.end()), (std::vector<int32_t>{10, 20, 30, 40, 50, 60}));
         }},
        {"seq", TypeKind::SEQUENCE,
         [](DataRef d) {
             DataRef seq = d.LoanForWrite("seq");
             // The sequence is still empty: borrowing element 1 for writing grows it to one
             // element, and element 2 then extends it to two.
             seq.LoanForWrite(1).Set("x", int32_t{1});
             seq.LoanForWrite(2).Set("y", int32_t{2});
         },
         [](const DataView& d) {
             const DataView seq = d.Loan("seq");
             ASSERT_EQ(seq.MemberCount(), 2u);
             EXPECT_EQ(seq.MemberKind(1), TypeKind::STRUCTURE);
             EXPECT_EQ(seq.Loan(1).Get<int32_t>("x"), 1);
             EXPECT_EQ(seq.Loan(2).Get<int32_t>("y"), 2);
         }},
        {"octets", TypeKind::SEQUENCE,
         [](DataRef d) {
             // The zero in the middle would cut the content short if octets were handled like
             // terminated text.
             const std::vector<uint8_t> bytes{1, 0, 171};
             d.LoanForWrite("octets").AssignPrimitives(std::span<const uint8_t>(bytes));
         },
         [](const DataView& d) {
             const auto octets = d.Loan("octets").PrimitiveElements<uint8_t>();
             EXPECT_EQ(std::vector<uint8_t>(octets.begin(), octets.end()), (std::vector<uint8_t>{1, 0, 171}));
         }},
        {"u", TypeKind::UNION, [](DataRef d) { d.LoanForWrite("u").Set("q", 1.5); },
         [](const DataView& d) {
             // No discriminator was given, so writing q picks the first label of that case, which
             // is 2.
             EXPECT_EQ(d.Loan("u").DiscriminatorValue(), 2);
             EXPECT_EQ(d.Loan("u").Get<double>("q"), 1.5);
         }},
        {"opt_l", TypeKind::INT32, [](DataRef d) { d.Set("opt_l", int32_t{6}); },
         [](const DataView& d) {
             EXPECT_TRUE(d.MemberExists("opt_l"));
             EXPECT_EQ(d.Get<int32_t>("opt_l"), 6);
         }},
        {"opt_pt", TypeKind::STRUCTURE, [](DataRef d) { d.LoanForWrite("opt_pt").Set("x", int32_t{3}); },
         [](const DataView& d) {
             EXPECT_TRUE(d.MemberExists("opt_pt"));
             EXPECT_EQ(d.Loan("opt_pt").Get<int32_t>("x"), 3);
         }},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh value, so nothing written by an earlier row can hide a
        // failure in a later one.
        DynamicData data(test_types::AllTypes());
        // The sentinels must be in place before the write; set afterwards, they would cover up any
        // damage the write did to its neighbours.
        SetSentinels(data.Ref());
        c.write(data.Ref());
        EXPECT_EQ(data.MemberKind(c.member), c.kind) << c.member;
        c.check(data.View());
        ExpectSentinels(data.View(), c.member);
        // Running the same check on a copy shows that strings, sequences, unions and optional
        // members are copied with their content.
        const DynamicData copy(data);
        c.check(copy.View());
        EXPECT_TRUE(copy == data) << c.member;
        EXPECT_FALSE(copy == DynamicData(test_types::AllTypes())) << c.member;
    }
}

TEST(DynamicData, Float128IsKeptAsItsSixteenBytes) {
    const TypePtr type = MakeStruct("S", nullptr, {{"q", MakePrimitive(TypeKind::FLOAT128)}, {"after", test_types::Long()}});
    DynamicData data(type);
    data.Set("q", SomeFloat128());
    // The neighbour would be damaged if the 16-byte value took more room than the structure
    // reserves for it.
    data.Set("after", int32_t{9});
    EXPECT_EQ(data.Get<Float128>("q"), SomeFloat128());
    EXPECT_EQ(data.Get<int32_t>("after"), 9);
}

TEST(DynamicData, IndexAccessIsOneBasedWithBaseMembersFirst) {
    DynamicData data(test_types::AllTypes());
    data.Set(1, int32_t{42});
    EXPECT_EQ(data.Get<int32_t>("id"), 42);
    EXPECT_EQ(data.MemberKind(1), TypeKind::INT32);
    EXPECT_EQ(data.MemberKind(2), TypeKind::BOOLEAN);
    // IndexOf gives an optional index that already counts from 1, so it can be passed on without
    // adjustment.
    EXPECT_EQ(data.MemberKind(*data.Type().IndexOf("e")), TypeKind::ENUMERATION);
    EXPECT_TRUE(data.MemberExists(31u));
    EXPECT_FALSE(data.MemberExists(32u));
    // Asking whether an index exists answers false outside 1 to 31, whereas reading such an index
    // throws.
    EXPECT_FALSE(data.MemberExists(0u));
}

TEST(DynamicData, KindsAreReportedAliasResolved) {
    const TypePtr meters = MakeAlias("Meters", MakePrimitive(TypeKind::FLOAT64));
    const TypePtr path = MakeAlias("Path", MakeSequence(meters));
    const TypePtr type = MakeStruct("S", nullptr, {{"m", meters}, {"p", path}});
    // The outermost type is an alias as well. Kind looks through it, while DeclaredType still
    // returns the alias that was passed in.
    DynamicData data(MakeAlias("Alias", type));
    EXPECT_EQ(data.Kind(), TypeKind::STRUCTURE);
    EXPECT_EQ(data.DeclaredType()->Kind(), TypeKind::ALIAS);
    EXPECT_EQ(data.MemberKind("m"), TypeKind::FLOAT64);
    EXPECT_EQ(data.MemberKind("p"), TypeKind::SEQUENCE);
    data.Set("m", 2.5);
    // The element type is reached through two aliases, Path for the sequence and Meters for its
    // elements, and still accepts a plain double.
    data.LoanForWrite("p").Set(1, 4.0);
    EXPECT_EQ(data.Loan("p").MemberKind(1), TypeKind::FLOAT64);
    EXPECT_EQ(data.Loan("p").Get<double>(1), 4.0);
}

TEST(DynamicData, ArraysOfAnyDimensionAreRowMajor) {
    const TypePtr cube = MakeArray(MakePrimitive(TypeKind::INT16), {2, 3, 4});
    DynamicData data(cube);
    EXPECT_EQ(data.MemberCount(), 24u);
    // element [1][2][3] is number 1*12 + 2*4 + 3 + 1 = 24
    data.Set(24, int16_t{7});
    // The span counts from 0, so element 24 is found at position 23.
    EXPECT_EQ(data.PrimitiveElements<int16_t>()[23], 7);
    EXPECT_EQ(MessageOf([&] { data.Set(25, int16_t{1}); }),
              "Element index 25 is out of range for 'short[2][3][4]', which has 24 elements");

    const TypePtr grid = MakeArray(test_types::Point(), {2, 2});
    DynamicData points(grid);
    // Row 1, column 0 of a grid two wide is number 1*2 + 0 + 1 = 3.
    points.LoanForWrite(3).Set("x", int32_t{5}); // [1][0]
    EXPECT_EQ(points.Loan(3).Get<int32_t>("x"), 5);
    EXPECT_EQ(points.MemberKind(4), TypeKind::STRUCTURE);
}

TEST(DynamicData, SequencesGrowUpToTheirBound) {
    DynamicData data(MakeSequence(test_types::Long(), 3));
    data.Set(1, int32_t{1});
    data.Set(3, int32_t{3}); // element 2 takes its default
    EXPECT_EQ(data.MemberCount(), 3u);
    EXPECT_EQ(data.Get<int32_t>(2), 0);
    // The message names the size the sequence would have needed, not the index written. The count
    // and elements already there are left for the later steps to use.
    EXPECT_EQ(MessageOf([&] { data.Set(4, int32_t{4}); }),
              "Cannot give 'sequence<long, 3>' 4 elements: its bound is 3");
    EXPECT_EQ(MessageOf([&] { data.ResizeSequence(5); }),
              "Cannot give 'sequence<long, 3>' 5 elements: its bound is 3");
    // Shrinking drops the elements past the new end, so element 2 stops existing.
    data.ResizeSequence(1);
    EXPECT_EQ(data.MemberCount(), 1u);
    EXPECT_FALSE(data.MemberExists(2u));

    DynamicData texts(MakeSequence(MakeString(), 2));
    // Writing element 2 of an empty sequence also creates element 1, which must be a usable empty
    // string.
    texts.Set(2, "b");
    EXPECT_EQ(texts.Get<std::string>(1), "");
    EXPECT_EQ(texts.Get<std::string>(2), "b");
    // A string element can be loaned and then read as a whole with As; loaning a primitive member
    // is refused.
    EXPECT_EQ(texts.Loan(2).As<std::string_view>(), "b");
}

TEST(DynamicData, BoundedStringsRefuseLongerTexts) {
    DynamicData data(test_types::AllTypes());
    data.Set("str", "12345"); // exactly the bound
    EXPECT_EQ(MessageOf([&] { data.Set("str", "123456"); }),
              "Cannot give 'string<5>' in member 'str' 6 characters: its bound is 5");
    // The length is checked before the old text is touched, so the earlier value survives.
    EXPECT_EQ(data.Get<std::string>("str"), "12345");

    // A refused text changes nothing: no case gets selected, no sequence grows.
    DataRef shape = data.LoanForWrite("u");
    EXPECT_EQ(MessageOf([&] { shape.Set("label", "nine char"); }),
              "Cannot give 'string<8>' in member 'label' 9 characters: its bound is 8");
    EXPECT_EQ(shape.SelectedMember(), nullptr);
    DynamicData names(MakeSequence(MakeString(2)));
    // Had the sequence grown before the text was checked, it would be left with three elements;
    // the check has to come first.
    EXPECT_EQ(MessageOf([&] { names.Set(3, "abc"); }), "Cannot give 'string<2>' 3 characters: its bound is 2");
    EXPECT_EQ(names.MemberCount(), 0u);
}

TEST(DynamicData, OptionalMembersFollowPresence) {
    DynamicData data(test_types::AllTypes());
    // A read view of an unset optional aggregate shows defaults and changes nothing.
    EXPECT_EQ(data.Loan("opt_pt").Get<int32_t>("x"), 0);
    // Loaning for reading must not mark the member as present. Only LoanForWrite and Set do that.
    EXPECT_FALSE(data.MemberExists("opt_pt"));
    // An unset optional primitive cannot be read, unlike an unset optional structure, whose loaned
    // view shows defaults.
    EXPECT_EQ(MessageOf([&] { data.Get<int32_t>("opt_l"); }),
              "Cannot read member 'opt_l' of 'rich::AllTypes': the optional member is not set");
    // Writing makes it present; clearing makes it unset and default again.
    data.LoanForWrite("opt_pt");
    EXPECT_TRUE(data.MemberExists("opt_pt"));
    data.LoanForWrite("opt_pt").Set("x", int32_t{4});
    data.Set("opt_l", int32_t{8});
    data.ClearOptional("opt_pt");
    data.ClearOptional("opt_l");
    EXPECT_FALSE(data.MemberExists("opt_pt"));
    EXPECT_FALSE(data.MemberExists("opt_l"));
    // The 4 written earlier must be gone: clearing resets the content as well as the presence
    // flag.
    EXPECT_EQ(data.Loan("opt_pt").Get<int32_t>("x"), 0);
    EXPECT_TRUE(data == DynamicData(test_types::AllTypes()));
    EXPECT_EQ(MessageOf([&] { data.ClearOptional("l"); }),
              "Cannot clear member 'l' of 'rich::AllTypes': it is not optional");
}

TEST(DynamicData, UnionWithoutSelectionHasNoDiscriminator) {
    const DynamicData data(test_types::Shape());
    // The three ways of asking differ when nothing is selected: HasDiscriminator returns false,
    // Discriminator returns an empty optional, and DiscriminatorValue throws.
    EXPECT_FALSE(data.HasDiscriminator());
    EXPECT_EQ(data.Discriminator(), std::nullopt);
    EXPECT_EQ(data.MemberCount(), 0u);
    EXPECT_FALSE(data.MemberExists("p"));
    EXPECT_EQ(MessageOf([&] { data.DiscriminatorValue(); }), "The discriminator of union 'rich::Shape' is not set");
    EXPECT_EQ(MessageOf([&] { data.LoanSelected(); }), "No case of union 'rich::Shape' is selected");
    EXPECT_EQ(MessageOf([&] { data.Get<int32_t>("p"); }), "Case 'p' of 'rich::Shape' is not selected");

    // The same error on a nested union also names the member that holds it, so a message can be
    // traced to its place in the larger value.
    const DynamicData outer(test_types::AllTypes());
    EXPECT_EQ(MessageOf([&] { outer.Loan("u").DiscriminatorValue(); }),
              "The discriminator of union 'rich::Shape' in member 'u' is not set");
}

TEST(DynamicData, UnionDiscriminatorKeepsTheValueGivenAndSelectsItsCase) {
    struct Case {
        int64_t discriminator;
        const char* selected; // null: no case
    };
    // 1 selects p, 2 and 3 both select q, and -4 selects label. No label claims 0, 99 or -99, so
    // these fall to the default case where, and the exact number must still be kept.
    const Case cases[] = {{1, "p"}, {2, "q"}, {3, "q"}, {-4, "label"}, {0, "where"}, {99, "where"}, {-99, "where"}};
    for (const auto& c : cases) {
        DynamicData data(test_types::Shape());
        data.SetDiscriminator(c.discriminator);
        EXPECT_EQ(data.Discriminator(), c.discriminator);
        EXPECT_EQ(data.DiscriminatorValue(), c.discriminator);
        // This has to be an assertion that stops the test, because the next line dereferences the
        // pointer.
        ASSERT_NE(data.SelectedMember(), nullptr) << c.discriminator;
        EXPECT_EQ(data.SelectedMember()->name, c.selected);
        EXPECT_TRUE(data.MemberExists(c.selected));
        EXPECT_EQ(data.MemberCount(), 1u);
    }
}

TEST(DynamicData, SettingACaseKeepsAMatchingDiscriminatorElseTakesTheFirstLabel) {
    DynamicData data(test_types::Shape());
    // 3 is the second label of q. Writing q below must leave it alone and not fall back to the
    // first label, 2.
    data.SetDiscriminator(3);
    data.Set("q", 2.5);
    EXPECT_EQ(data.DiscriminatorValue(), 3); // 3 stays 3
    EXPECT_EQ(data.Get<double>("q"), 2.5);

    data.Set("p", int32_t{11}); // another case: its first label, fresh value
    EXPECT_EQ(data.DiscriminatorValue(), 1);
    EXPECT_EQ(data.LoanSelected().As<int32_t>(), 11);

    // The 2.5 stored in q before p was selected must not come back. Moving between 2 and 3 further
    // down stays within q, so there the value is kept.
    data.SetDiscriminator(2); // case changes: the new case starts at its default
    EXPECT_EQ(data.Get<double>("q"), 0.0);
    data.Set("q", 4.0);
    data.SetDiscriminator(3); // same case: its value stays
    EXPECT_EQ(data.Get<double>("q"), 4.0);

    data.LoanForWrite("where").Set("y", int32_t{6}); // default case: a value no label claims
    // The labels in use are 1, 2, 3 and -4, so 0 is free to stand for the default case.
    EXPECT_EQ(data.DiscriminatorValue(), 0);
    EXPECT_EQ(data.Loan("where").Get<int32_t>("y"), 6);
    EXPECT_EQ(data.LoanSelected().Get<int32_t>("y"), 6);

    data.Set("label", "neg");
    EXPECT_EQ(data.DiscriminatorValue(), -4);
    EXPECT_EQ(data.Get<std::string>("label"), "neg");
}

TEST(DynamicData, UnionWithoutDefaultCaseMayHaveADiscriminatorSelectingNothing) {
    const TypePtr type = MakeUnion("U", MakePrimitive(TypeKind::INT16), {{"a", test_types::Long(), {1}}});
    DynamicData data(type);
    data.Set("a", int32_t{5});
    // 7 matches no label and there is no default case: the number is stored, a is deselected, and
    // the union counts as having no members.
    data.SetDiscriminator(7);
    EXPECT_EQ(data.DiscriminatorValue(), 7);
    EXPECT_EQ(data.SelectedMember(), nullptr);
    EXPECT_EQ(data.MemberCount(), 0u);
    // The largest value of a 16-bit signed discriminator is 32767, so 70000 is refused rather than
    // cut down.
    EXPECT_EQ(MessageOf([&] { data.SetDiscriminator(70000); }),
              "Discriminator value 70000 does not fit the discriminator type 'short' of union 'U'");
}

TEST(DynamicData, DiscriminatorsOfEveryKindArePromotedToThirtyTwoBits) {
    // The assigned number is first converted to the discriminator's own type, giving kept, and
    // then to 32 bits signed, giving promoted. For example, -1 in a BYTE is kept as 255 and
    // promoted to 255, while 4294967295 in a UINT32 is kept as it is and promoted to -1.
    struct Case {
        TypeKind kind;
        int64_t assigned;
        int64_t kept;
        int32_t promoted;
    };
    const Case cases[] = {
        {TypeKind::BOOLEAN, 1, 1, 1},          {TypeKind::BYTE, 200, 200, 200},
        {TypeKind::BYTE, -1, 255, 255},        {TypeKind::CHAR8, 'z', 'z', 'z'},
        {TypeKind::INT16, -5, -5, -5},         {TypeKind::UINT16, 65535, 65535, 65535},
        {TypeKind::CHAR16, 0x263A, 0x263A, 0x263A},
        {TypeKind::INT32, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
        {TypeKind::UINT32, 4294967295, 4294967295, -1},
        {TypeKind::UINT32, -1, 4294967295, -1}, {TypeKind::INT64, -3, -3, -3},
        {TypeKind::UINT64, 17, 17, 17},
    };
    for (const auto& c : cases) {
        // The only case is the default one, so every discriminator value in the table selects it
        // and none is refused for lack of a label.
        const TypePtr type = MakeUnion("U", MakePrimitive(c.kind), {{"a", test_types::Long(), {}, true}});
        DynamicData data(type);
        data.SetDiscriminator(c.assigned);
        EXPECT_EQ(data.Discriminator(), c.kept) << TypeKindName(c.kind) << " " << c.assigned;
        EXPECT_EQ(data.DiscriminatorValue(), c.promoted) << TypeKindName(c.kind) << " " << c.assigned;
    }
    // An enumeration also works as discriminator; writing blue stores its label 2, not the member
    // value 1.
    const TypePtr colored = MakeUnion("C", test_types::Color(), {{"blue", test_types::Long(), {2}}});
    DynamicData data(colored);
    data.Set("blue", int32_t{1});
    EXPECT_EQ(data.DiscriminatorValue(), 2);
}

TEST(DynamicData, WideStringsAreUtf16UnitsWithoutTerminator) {
    DynamicData data(MakeStruct("W", nullptr, {{"w", MakeWString(3)}, {"after", test_types::Long()}}));
    data.Set("w", std::u16string_view(u"h\u00e9!"));
    data.Set("after", int32_t{5});
    // Exactly the three units that were written: the bound of 3 is used up by text alone, with no
    // room taken by a terminator.
    EXPECT_EQ(data.Get<std::u16string>("w").size(), 3u);
    EXPECT_EQ(data.Get<std::u16string_view>("w"), u"h\u00e9!");
    EXPECT_EQ(MessageOf([&] { data.Set("w", std::u16string_view(u"four")); }),
              "Cannot give 'wstring<3>' in member 'w' 4 characters: its bound is 3");
    EXPECT_EQ(data.Get<int32_t>("after"), 5);
}

TEST(DynamicData, OctetSequencesAreFilledInBulk) {
    std::vector<std::byte> payload(65536);
    // Since 7 is odd, the low byte runs through all 256 values before it repeats, so every byte
    // value occurs and a shifted copy is noticed.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = std::byte(i * 7);
    DynamicData data(test_types::AllTypes());
    DataRef octets = data.LoanForWrite("octets");
    octets.AssignPrimitiveBytes(payload);
    data.Set("after_octets", int32_t{77});
    const auto elements = data.Loan("octets").PrimitiveElements<uint8_t>();
    // Must stop the test on a mismatch: std::equal below takes its length from elements alone and
    // would read past payload if there were more of them.
    ASSERT_EQ(elements.size(), 65536u);
    EXPECT_TRUE(std::equal(elements.begin(), elements.end(), payload.begin(),
                           [](uint8_t a, std::byte b) { return a == std::to_integer<uint8_t>(b); }));
    EXPECT_EQ(data.Get<int32_t>("after_octets"), 77);
}

TEST(DynamicData, PrimitiveCollectionsOfferContiguousMutableElements) {
    DynamicData data(MakeSequence(MakePrimitive(TypeKind::UINT32)));
    const std::vector<uint32_t> values{3, 1, 2};
    data.AssignPrimitives(std::span<const uint32_t>(values));
    auto elements = data.MutablePrimitiveElements<uint32_t>();
    // Sorting through the span changes the stored elements themselves, as the Get calls then show;
    // no write-back step is needed.
    std::sort(elements.begin(), elements.end());
    EXPECT_EQ(data.Get<uint32_t>(1), 1u);
    EXPECT_EQ(data.Get<uint32_t>(3), 3u);

    // Booleans from raw bytes become 0/1.
    DynamicData flags(MakeArray(MakePrimitive(TypeKind::BOOLEAN), {3}));
    const std::byte raw[] = {std::byte{0}, std::byte{2}, std::byte{1}};
    flags.AssignPrimitiveBytes(raw);
    EXPECT_FALSE(flags.Get<bool>(1));
    EXPECT_TRUE(flags.Get<bool>(2));
    // A true result from Get would not prove this. The raw 2 must have been stored as 1, because a
    // bool holding another bit pattern is not valid to read.
    EXPECT_EQ(std::bit_cast<uint8_t>(flags.PrimitiveElements<bool>()[1]), 1);

    // Raw native bytes need no alignment, as when they come straight from a payload.
    alignas(4) std::byte payload[9] = {};
    const int32_t numbers[2] = {-1, 0x01020304};
    // Copied with memcpy because a direct int32_t store at this address would be undefined. The
    // bytes are in the machine's own order, which is what AssignPrimitiveBytes takes here.
    std::memcpy(payload + 1, numbers, sizeof numbers);
    DynamicData pair(MakeArray(test_types::Long(), {2}));
    pair.AssignPrimitiveBytes(std::span<const std::byte>(payload + 1, 8));
    EXPECT_EQ(pair.Get<int32_t>(1), -1);
    EXPECT_EQ(pair.Get<int32_t>(2), 0x01020304);
}

TEST(DynamicData, BulkFillingChecksKindCountAndSize) {
    DynamicData array(MakeArray(MakePrimitive(TypeKind::INT32), {4}));
    const std::vector<int32_t> three{1, 2, 3};
    // An array has a fixed count, so it needs exactly 4 elements; a sequence takes its length from
    // the span instead.
    EXPECT_EQ(MessageOf([&] { array.AssignPrimitives(std::span<const int32_t>(three)); }),
              "Cannot fill 'long[4]' with 3 elements: it has 4");
    // The count is right this time, so only the element kind can be the reason for refusal.
    const std::vector<int16_t> shorts{1, 2, 3, 4};
    EXPECT_EQ(MessageOf([&] { array.AssignPrimitives(std::span<const int16_t>(shorts)); }),
              "Cannot set the elements of 'long[4]' as INT16: its kind is INT32");
    // 5 bytes are not a whole number of 4-byte elements, which is reported as a size error, not as
    // a wrong element count.
    const std::byte odd[5] = {};
    EXPECT_EQ(MessageOf([&] { array.AssignPrimitiveBytes(odd); }),
              "Cannot fill 'long[4]' from 5 bytes: elements have 4 bytes");
    DynamicData points(MakeSequence(test_types::Point()));
    EXPECT_EQ(MessageOf([&] { points.PrimitiveElements<int32_t>(); }),
              "PrimitiveElements is not available for 'sequence<rich::Point>' of kind SEQUENCE");
}

TEST(DynamicData, AccessErrorsNameTypeMemberAndKinds) {
    // All rows work on this one value, which is what lets the final comparison prove that none of
    // them changed it.
    DynamicData data(test_types::AllTypes());
    struct Case {
        const char* what;
        std::function<void()> access;
        const char* message;
    };
    const Case cases[] = {
        {"kind mismatch on read", [&] { data.Get<double>("l"); },
         "Cannot read member 'l' of 'rich::AllTypes' as FLOAT64: its kind is INT32"},
        {"kind mismatch on write", [&] { data.Set("str", int32_t{1}); },
         "Cannot set member 'str' of 'rich::AllTypes' as INT32: its kind is STRING"},
        {"narrow text into a wide string", [&] { data.Set("wstr", "x"); },
         "Cannot set member 'wstr' of 'rich::AllTypes' as STRING: its kind is WSTRING"},
        {"member index out of range", [&] { data.Get<int32_t>(32); },
         "Member index 32 is out of range for 'rich::AllTypes', which has 31 members"},
        {"unknown member name", [&] { data.Get<int32_t>("nope"); }, "'rich::AllTypes' has no member named 'nope'"},
        {"element index out of range", [&] { data.Loan("seq").Loan(1); },
         "Element index 1 is out of range for 'sequence<rich::Point, 3>' in member 'seq', which has 0 elements"},
        {"element kind mismatch", [&] { data.LoanForWrite("arr").Set(1, 1.0); },
         "Cannot set element 1 of 'long[2][3]' in member 'arr' as FLOAT64: its kind is INT32"},
        {"sequence bound", [&] { data.LoanForWrite("seq").LoanForWrite(4); },
         "Cannot give 'sequence<rich::Point, 3>' in member 'seq' 4 elements: its bound is 3"},
        {"loan of a primitive", [&] { data.Loan("l"); },
         "Cannot loan member 'l' of 'rich::AllTypes' of kind INT32: read it with Get"},
        {"index access on a union", [&] { data.Loan("u").Get<int32_t>(1); },
         "Get by index is not available for 'rich::Shape' in member 'u' of kind UNION"},
        {"unknown union case", [&] { data.LoanForWrite("u").Set("zz", 1.0); },
         "'rich::Shape' in member 'u' has no member named 'zz'"},
        {"case kind mismatch", [&] { data.LoanForWrite("u").Set("q", int32_t{1}); },
         "Cannot set case 'q' of 'rich::Shape' in member 'u' as INT32: its kind is FLOAT64"},
        {"value of an aggregate", [&] { data.Loan("pt").As<int32_t>(); },
         "Cannot read 'rich::Point' in member 'pt' as INT32: its kind is STRUCTURE"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.access), c.message) << c.what;
    // Covers the writes that could leave traces: the refused element 4 must not have grown seq,
    // and the refused INT32 for q must not have selected a case in u.
    EXPECT_TRUE(data == DynamicData(test_types::AllTypes())) << "failed accesses change nothing";
}

TEST(DynamicData, SetDataCopiesValuesOfAnEqualTypeBuiltSeparately) {
    DynamicData data(test_types::AllTypes());
    {
        // The source type is a distinct object that dies before the data is read.
        DynamicData point(test_types::Point());
        point.Set("x", int32_t{9});
        data.SetData("pt", point.View());
        DynamicData where(test_types::Point());
        where.Set("y", int32_t{4});
        // Copying into where selects that case as Set would, which is why the discriminator reads
        // 0 afterwards.
        data.LoanForWrite("u").SetData("where", where.View());
        // Also grows the empty sequence to hold element 1.
        data.LoanForWrite("seq").SetData(1, point.View());
    }
    EXPECT_EQ(data.Loan("pt").Get<int32_t>("x"), 9);
    // Compares addresses, not names: the stored point must use the type owned by the destination,
    // since the equal type it was copied from has already been destroyed.
    EXPECT_EQ(&data.Loan("pt").Type(), &data.Type().MemberAt(*data.Type().IndexOf("pt")).type->Resolved());
    EXPECT_EQ(data.Loan("u").Loan("where").Get<int32_t>("y"), 4);
    EXPECT_EQ(data.Loan("u").DiscriminatorValue(), 0);
    EXPECT_EQ(data.Loan("seq").Loan(1).Get<int32_t>("x"), 9);
    EXPECT_EQ(MessageOf([&] { data.SetData("pt", DynamicData(test_types::Shape()).View()); }),
              "Cannot set member 'pt' of 'rich::AllTypes' of type 'rich::Point' from a value of type 'rich::Shape'");
}

TEST(DynamicData, CopiesAreIndependentAndViewsCopyOut) {
    DynamicData data(test_types::AllTypes());
    data.LoanForWrite("seq").LoanForWrite(1).Set("x", int32_t{1});
    DynamicData copy = data;
    // Changes an element inside the copied sequence, so a copy that shared element storage would
    // alter the original too.
    copy.LoanForWrite("seq").LoanForWrite(1).Set("x", int32_t{2});
    EXPECT_EQ(data.Loan("seq").Loan(1).Get<int32_t>("x"), 1);
    EXPECT_FALSE(copy == data);

    // Built from a view of one element, this is a complete value of its own with the element's
    // type.
    const DynamicData element(data.Loan("seq").Loan(1));
    EXPECT_EQ(element.Type().Name(), "rich::Point");
    EXPECT_EQ(element.Get<int32_t>("x"), 1);

    DynamicData moved = std::move(copy);
    EXPECT_EQ(moved.Loan("seq").Loan(1).Get<int32_t>("x"), 2);
    // Assigning over a value that already has content must replace it entirely, including the
    // sequence element holding 2.
    moved = data;
    EXPECT_TRUE(moved == data);
    moved.ClearAllMembers();
    EXPECT_TRUE(moved == DynamicData(test_types::AllTypes()));
}

TEST(DynamicData, EqualityComparesDeeply) {
    DynamicData a(test_types::AllTypes());
    DynamicData b(test_types::AllTypes());
    EXPECT_TRUE(a == b);
    // 3 and 2 both select q, and q is at its default in both values, so the discriminator is the
    // only difference compared next.
    a.LoanForWrite("u").SetDiscriminator(3);
    EXPECT_FALSE(a == b);
    b.LoanForWrite("u").SetDiscriminator(2);
    EXPECT_FALSE(a == b) << "the discriminator value counts, not only the case";
    b.LoanForWrite("u").SetDiscriminator(3);
    EXPECT_TRUE(a == b);
    // 0 is also the default of opt_l, so the two values now differ in presence alone.
    a.Set("opt_l", int32_t{0});
    EXPECT_FALSE(a == b) << "presence counts";
    // Values of different types compare unequal; the comparison does not throw.
    EXPECT_FALSE(DynamicData(test_types::Point()) == DynamicData(test_types::Base()));
}

TEST(DynamicData, MissingTypeIsRefused) {
    EXPECT_EQ(MessageOf([] { DynamicData data(nullptr); }), "Cannot make dynamic data without a type");
}

TEST(DynamicData, ACaseNoDiscriminatorCanSelectIsRefused) {
    // A boolean has only the values 1 and 0, and t and f claim both. The default case is therefore
    // legal to declare but can never be selected.
    const TypePtr type = MakeUnion("B", MakePrimitive(TypeKind::BOOLEAN),
                                   {{"t", test_types::Long(), {1}},
                                    {"f", test_types::Long(), {0}},
                                    {"never", test_types::Long(), {}, true}});
    DynamicData data(type);
    EXPECT_EQ(MessageOf([&] { data.Set("never", int32_t{1}); }),
              "Cannot select case 'never' of 'B': no discriminator value is left for it");
    // The refusal comes before any change, so the union still has no case selected.
    EXPECT_FALSE(data.HasDiscriminator());
}
