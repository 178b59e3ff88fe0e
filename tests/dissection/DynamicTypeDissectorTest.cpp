// Column layouts of types built in code and of the same types loaded from DDS-XML, row by row. A row reads:
// fullName [-> plainFullName] typeKindName L<level> <memory>/<network> [b<bound>] id<id> [M][K][O] #<memberIndex>
// ><index after the subtree>. Every complex member is followed by a sentinel member whose row must stay intact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dissection/DynamicTypeDissector.h"
#include "dissection/TypeProcessor.h"
#include "support/dissection/LayoutTypes.h"

using namespace layout_types;
using Zendrix::ByteArrayFormat;
using Zendrix::CharArrayFormat;

namespace {

// One layout expectation, checked twice by the table test: against the type that build returns and
// against the type loaded from XML. Both must give exactly the same rows, so a change to a builder
// in LayoutTypes needs the matching change in layout_types.xml.
struct LayoutCase {
    const char* title;
    // Called once per case when the test runs, so the types are not built while the static table
    // is initialised.
    std::function<platform::TypePtr()> build;
    // Serves both as the type name given to TypeProcessor and as the key by which the type is
    // found in the XML file, so it must match the XML declaration exactly.
    const char* xmlName;
    // STRING folds a one-dimensional char array into a single "[]" column as wide as the array,
    // while BYTE gives a column per element. For S, c[4] is one 4/4 column (12 rows in total) or
    // four 1/1 columns (15 rows). An array with more dimensions, such as grid in Bytes, stays by
    // element even with STRING.
    CharArrayFormat chars;
    // Does for octet arrays what chars does for char arrays: BUFFER turns data[3] into one 3/3
    // column and ELEMENT into three 1/1 columns. An element type that is an alias is resolved
    // first, so adata folds as well.
    ByteArrayFormat bytes;
    // The position of a row is its column index, and the number after > is the first index past
    // its subtree. In the first case u stands at 5 and reads >9, so it covers columns 5 to 8 and c
    // starts at 9. Adding a column therefore shifts the end index of its ancestors and of the
    // columns after it. Member indexes start at #1 within a structure, while a discriminator, a
    // sequence element and a folded array column have #0.
    std::vector<std::string> rows;
};

// Network sizes in these rows include framing. A sequence or array column counts 4 bytes and no
// memory. A string of bound 10 is 10/15, that is 4 + 10 + 1, and a wide one is 20/25, that is 4 +
// 2 * 10 + 1. Unbounded strings stay at 2147483647 for both sizes instead of growing past it. A
// union case with exactly one label has a plain name without the marker (u.p), whereas cases with
// several labels or the default case keep it.
const LayoutCase kCases[] = {
    {"char array as one text",
     S,
     "layout::S",
     CharArrayFormat::STRING,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >12",
         "a DDS_Long L2 4/4 id0 #1 >2",
         "s SEQUENCE_TYPE L2 0/4 b5 id1 M #2 >5",
         "s[i] STRUCTURE_TYPE L3 0/0 id0 M #0 >5",
         "s[i].x DDS_Short L4 2/2 id0 #1 >5",
         "u UNION_TYPE L2 0/0 b2 id2 M #3 >9",
         "u.discriminator DDS_Long L3 4/4 id0 #0 >7",
         "u.{_d=1}p -> u.p DDS_Long L3 4/4 id0 #1 >8",
         "u.{_d=2/3}q DDS_Double L3 8/8 id1 #2 >9",
         "c ARRAY_TYPE L2 0/4 b4 id3 M #4 >11",
         "c[] DDS_Char L3 4/4 id0 #0 >11",
         "z DDS_Long L2 4/4 id4 #5 >12",
     }},
    {"char array by element",
     S,
     "layout::S",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >15",
         "a DDS_Long L2 4/4 id0 #1 >2",
         "s SEQUENCE_TYPE L2 0/4 b5 id1 M #2 >5",
         "s[i] STRUCTURE_TYPE L3 0/0 id0 M #0 >5",
         "s[i].x DDS_Short L4 2/2 id0 #1 >5",
         "u UNION_TYPE L2 0/0 b2 id2 M #3 >9",
         "u.discriminator DDS_Long L3 4/4 id0 #0 >7",
         "u.{_d=1}p -> u.p DDS_Long L3 4/4 id0 #1 >8",
         "u.{_d=2/3}q DDS_Double L3 8/8 id1 #2 >9",
         "c ARRAY_TYPE L2 0/4 b4 id3 M #4 >14",
         "c[0] DDS_Char L3 1/1 id0 #1 >11",
         "c[1] DDS_Char L3 1/1 id1 #2 >12",
         "c[2] DDS_Char L3 1/1 id2 #3 >13",
         "c[3] DDS_Char L3 1/1 id3 #4 >14",
         "z DDS_Long L2 4/4 id4 #5 >15",
     }},
    {"nested and derived structures, optional member",
     Derived,
     "layout::Derived",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >13",
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >13",
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >13",
         "id DDS_Long L2 4/4 id0 K #1 >4",
         "b1 DDS_Short L2 2/2 id1 #2 >5",
         "m STRUCTURE_TYPE L2 0/0 id2 M #3 >9",
         "m.in STRUCTURE_TYPE L3 0/0 id0 M #1 >8",
         "m.in.v DDS_Long L4 4/4 id0 #1 >8",
         "m.after_in DDS_Long L3 4/4 id1 #2 >9",
         "after_m DDS_Long L2 4/4 id3 #4 >10",
         "opt STRUCTURE_TYPE L2 0/0 id4 MO #5 >12",
         "opt.v DDS_Long L3 4/4 id0 #1 >12",
         "after_opt DDS_Long L2 4/4 id5 #6 >13",
     }},
    {"arrays of one, two and three dimensions and of structures",
     Arrays,
     "layout::Arrays",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >24",
         "one ARRAY_TYPE L2 0/4 b3 id0 M #1 >5",
         "one[0] DDS_Long L3 4/4 id0 #1 >3",
         "one[1] DDS_Long L3 4/4 id1 #2 >4",
         "one[2] DDS_Long L3 4/4 id2 #3 >5",
         "after_one DDS_Long L2 4/4 id1 #2 >6",
         "two ARRAY_TYPE L2 0/4 b4 id2 M #3 >11",
         "two[0][0] DDS_Long L3 4/4 id0 #1 >8",
         "two[0][1] DDS_Long L3 4/4 id1 #2 >9",
         "two[1][0] DDS_Long L3 4/4 id2 #3 >10",
         "two[1][1] DDS_Long L3 4/4 id3 #4 >11",
         "after_two DDS_Long L2 4/4 id3 #4 >12",
         "three ARRAY_TYPE L2 0/4 b4 id4 M #5 >17",
         "three[0][0][0] DDS_Short L3 2/2 id0 #1 >14",
         "three[0][0][1] DDS_Short L3 2/2 id1 #2 >15",
         "three[1][0][0] DDS_Short L3 2/2 id2 #3 >16",
         "three[1][0][1] DDS_Short L3 2/2 id3 #4 >17",
         "after_three DDS_Long L2 4/4 id5 #6 >18",
         "structs ARRAY_TYPE L2 0/4 b2 id6 M #7 >23",
         "structs[0] STRUCTURE_TYPE L3 0/0 id0 M #1 >21",
         "structs[0].v DDS_Long L4 4/4 id0 #1 >21",
         "structs[1] STRUCTURE_TYPE L3 0/0 id1 M #2 >23",
         "structs[1].v DDS_Long L4 4/4 id0 #1 >23",
         "after_structs DDS_Long L2 4/4 id7 #8 >24",
     }},
    {"sequence of sequences and sequence of unions",
     Sequences,
     "layout::Sequences",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >11",
         "ss SEQUENCE_TYPE L2 0/4 b2147483647 id0 M #1 >4",
         "ss[i] SEQUENCE_TYPE L3 0/4 b2 id0 M #0 >4",
         "ss[i][i] DDS_Short L4 2/2 id0 #0 >4",
         "after_ss DDS_Long L2 4/4 id1 #2 >5",
         "su SEQUENCE_TYPE L2 0/4 b3 id2 M #3 >10",
         "su[i] UNION_TYPE L3 0/0 b2 id0 M #0 >10",
         "su[i].discriminator DDS_Long L4 4/4 id0 #0 >8",
         "su[i].{_d=1}p -> su[i].p DDS_Long L4 4/4 id0 #1 >9",
         "su[i].{_d=2/3}q DDS_Double L4 8/8 id1 #2 >10",
         "after_su DDS_Long L2 4/4 id3 #4 >11",
     }},
    {"unions with enumeration, negative and default labels",
     Unions,
     "layout::Unions",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >13",
         "paint UNION_TYPE L2 0/0 b2 id0 M #1 >5",
         "paint.discriminator ENUMERATION_TYPE L3 4/4 id0 #0 >3",
         "paint.{_d=0/1}warm DDS_Long L3 4/4 id0 #1 >4",
         "paint.{_d=2}cool -> paint.cool STRING_TYPE L3 4/9 b4 id1 #2 >5",
         "after_paint DDS_Long L2 4/4 id1 #2 >6",
         "signed UNION_TYPE L2 0/0 b3 id2 M #3 >12",
         "signed.discriminator DDS_Long L3 4/4 id0 #0 >8",
         "signed.{_d=-1/-7}neg DDS_Short L3 2/2 id0 #1 >9",
         "signed.{_d=0}zero -> signed.zero DDS_Long L3 4/4 id1 #2 >10",
         "signed.{_d=}other STRUCTURE_TYPE L3 0/0 id2 M #3 >12",
         "signed.{_d=}other.v DDS_Long L4 4/4 id0 #1 >12",
         "after_signed DDS_Long L2 4/4 id3 #4 >13",
     }},
    {"union that is the type itself: discriminator and cases are values",
     Signed,
     "layout::Signed",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " UNION_TYPE L1 0/0 b3 id0 M #0 >6",
         "discriminator DDS_Long L2 4/4 id0 #0 >2",
         "{_d=-1/-7}neg DDS_Short L2 2/2 id0 #1 >3",
         "{_d=0}zero -> zero DDS_Long L2 4/4 id1 #2 >4",
         "{_d=}other STRUCTURE_TYPE L2 0/0 id2 M #3 >6",
         "{_d=}other.v DDS_Long L3 4/4 id0 #1 >6",
     }},
    {"strings, wide strings and an enumeration",
     Texts,
     "layout::Texts",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >7",
         "s10 STRING_TYPE L2 10/15 b10 id0 #1 >2",
         "s STRING_TYPE L2 2147483647/2147483647 b2147483647 id1 #2 >3",
         "w10 WSTRING_TYPE L2 20/25 b10 id2 #3 >4",
         "w WSTRING_TYPE L2 2147483647/2147483647 b2147483647 id3 #4 >5",
         "col ENUMERATION_TYPE L2 4/4 id4 #5 >6",
         "after DDS_Long L2 4/4 id5 #6 >7",
     }},
    {"char and octet arrays as one text and one buffer, aliased elements included",
     Bytes,
     "layout::Bytes",
     CharArrayFormat::STRING,
     ByteArrayFormat::BUFFER,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >15",
         "name ARRAY_TYPE L2 0/4 b4 id0 M #1 >3",
         "name[] DDS_Char L3 4/4 id0 #0 >3",
         "after_name DDS_Long L2 4/4 id1 #2 >4",
         "data ARRAY_TYPE L2 0/4 b3 id2 M #3 >6",
         "data[] DDS_Octet L3 3/3 id0 #0 >6",
         "after_data DDS_Long L2 4/4 id3 #4 >7",
         "aname ARRAY_TYPE L2 0/4 b2 id4 M #5 >9",
         "aname[] DDS_Char L3 2/2 id0 #0 >9",
         "adata ARRAY_TYPE L2 0/4 b2 id5 M #6 >11",
         "adata[] DDS_Octet L3 2/2 id0 #0 >11",
         "grid ARRAY_TYPE L2 0/4 b2 id6 M #7 >14",
         "grid[0][0] DDS_Char L3 1/1 id0 #1 >13",
         "grid[0][1] DDS_Char L3 1/1 id1 #2 >14",
         "aliased DDS_Long L2 4/4 id7 #8 >15",
     }},
    {"char and octet arrays by element",
     Bytes,
     "layout::Bytes",
     CharArrayFormat::BYTE,
     ByteArrayFormat::ELEMENT,
     {
         " STRUCTURE_TYPE L1 0/0 id0 M #0 >22",
         "name ARRAY_TYPE L2 0/4 b4 id0 M #1 >6",
         "name[0] DDS_Char L3 1/1 id0 #1 >3",
         "name[1] DDS_Char L3 1/1 id1 #2 >4",
         "name[2] DDS_Char L3 1/1 id2 #3 >5",
         "name[3] DDS_Char L3 1/1 id3 #4 >6",
         "after_name DDS_Long L2 4/4 id1 #2 >7",
         "data ARRAY_TYPE L2 0/4 b3 id2 M #3 >11",
         "data[0] DDS_Octet L3 1/1 id0 #1 >9",
         "data[1] DDS_Octet L3 1/1 id1 #2 >10",
         "data[2] DDS_Octet L3 1/1 id2 #3 >11",
         "after_data DDS_Long L2 4/4 id3 #4 >12",
         "aname ARRAY_TYPE L2 0/4 b2 id4 M #5 >15",
         "aname[0] DDS_Char L3 1/1 id0 #1 >14",
         "aname[1] DDS_Char L3 1/1 id1 #2 >15",
         "adata ARRAY_TYPE L2 0/4 b2 id5 M #6 >18",
         "adata[0] DDS_Octet L3 1/1 id0 #1 >17",
         "adata[1] DDS_Octet L3 1/1 id1 #2 >18",
         "grid ARRAY_TYPE L2 0/4 b2 id6 M #7 >21",
         "grid[0][0] DDS_Char L3 1/1 id0 #1 >20",
         "grid[0][1] DDS_Char L3 1/1 id1 #2 >21",
         "aliased DDS_Long L2 4/4 id7 #8 >22",
     }},
};

TEST(DynamicTypeDissectorTest, ColumnLayoutsOfTypesBuiltInCodeAndLoadedFromXml) {
    // The checks are EXPECT and carry the title, so one wrong layout does not hide the results of
    // the others.
    for (const LayoutCase& layout : kCases) {
        // The same configuration goes to both processors, which leaves the origin of the type as
        // the only difference between them.
        const auto config = Config(layout.chars, layout.bytes);
        const TypeProcessor fromCode(layout.xmlName, layout.build(), config);
        EXPECT_EQ(Rows(fromCode), layout.rows) << layout.title << " (built in code)";
        const TypeProcessor fromXml(layout.xmlName, FromXml("dissection/layout_types.xml", layout.xmlName), config);
        EXPECT_EQ(Rows(fromXml), layout.rows) << layout.title << " (from DDS-XML)";
    }
}

// Finds a column by its exact full name, including case markers and index marks, with a linear
// scan that returns the first match. Names can repeat: the base columns of a derived type share
// the empty name of the type column, so an empty name gives the outermost one. The reference leads
// to a column held through the processor, which the tests keep in a local while they use it.
const Column& Named(const TypeProcessor& processor, const std::string& fullName) {
    for (const Column* column : processor.columns) {
        if (column->fullName == fullName) {
            return *column;
        }
    }
    // A misspelt or vanished name ends the test with the name in the message, so callers can use
    // the result without a null check.
    throw std::runtime_error("no column " + fullName);
}

// Checks the name and id paths that columns carry from their ancestors, for arrays, sequences and
// aliases in turn.
TEST(DynamicTypeDissectorTest, NamePartsIdsAndNotationsFollowTheTree) {
    const TypeProcessor arrays("layout::Arrays", Arrays(), Config());
    const Column& cell = Named(arrays, "two[1][0]");
    // All dimensions of an array form one path part, and the id is the flat index with the last
    // dimension running fastest. For two[1][0] with extents 2 and 2 that is 1 * 2 + 0 = 2, which
    // follows member id 2 of two itself.
    EXPECT_EQ(cell.nestedName, (std::vector<std::string>{"two", "[1][0]"}));
    EXPECT_EQ(cell.nestedIds, (std::vector<uint64_t>{2, 2}));
    EXPECT_EQ(cell.sequenceNotation, "[1][0]");
    EXPECT_EQ(cell.name, "two");
    // The path has one id per level: member 6 (structs), element 1, then member 0 (v). The next
    // check shows that v also keeps the index notation of the element it lies in.
    EXPECT_EQ(Named(arrays, "structs[1].v").nestedIds, (std::vector<uint64_t>{6, 1, 0}));
    EXPECT_EQ(Named(arrays, "structs[1].v").sequenceNotation, "[1]");
    EXPECT_EQ(Named(arrays, "structs").contentType->Name(), "layout::Inner");

    const TypeProcessor sequences("layout::Sequences", Sequences(), Config());
    // Unlike array dimensions, nested sequences are separate levels, so each adds its own "[i]"
    // part to the path.
    const Column& inner = Named(sequences, "ss[i][i]");
    EXPECT_EQ(inner.sequenceNotation, "[i][i]");
    EXPECT_EQ(inner.enclosingSequenceName, "ss");
    EXPECT_EQ(inner.nestedName, (std::vector<std::string>{"ss", "[i]", "[i]"}));
    // The length column's content type has its aliases resolved.
    EXPECT_EQ(Named(sequences, "ss").contentType->Kind(), platform::TypeKind::SEQUENCE);
    // The unbounded ss has the bound 2147483647 in the layout rows, while su is bounded to 3.
    EXPECT_TRUE(Named(sequences, "ss").isUnbounded);
    EXPECT_FALSE(Named(sequences, "su").isUnbounded);
    // The lookup needs the full name with its marker. The marker, the labels and the last path
    // part all keep the label, even though the plain name of this case is su[i].p.
    const Column& caseP = Named(sequences, "su[i].{_d=1}p");
    EXPECT_EQ(caseP.unionCaseMarker, "{_d=1}");
    EXPECT_EQ(caseP.unionLabels, (std::vector<int64_t>{1}));
    EXPECT_EQ(caseP.nestedName.back(), "{_d=1}p");

    const TypeProcessor bytes("layout::Bytes", Bytes(), Config(CharArrayFormat::STRING, ByteArrayFormat::BUFFER));
    // The elements of aname are an alias of char. Folding to one column works only because the
    // alias is resolved before the element kind is compared, and the notation is then an empty
    // pair of brackets instead of an index.
    const Column& aliased = Named(bytes, "aname[]");
    EXPECT_EQ(aliased.sequenceNotation, "[]");
    EXPECT_EQ(aliased.typeKind, platform::TypeKind::CHAR8);
    EXPECT_EQ(Named(bytes, "aname").contentType->Kind(), platform::TypeKind::CHAR8);
    // An alias chain adds no column: the member's column has the resolved type.
    EXPECT_EQ(Named(bytes, "aliased").typeKind, platform::TypeKind::INT32);
    EXPECT_EQ(Named(bytes, "aliased").DT()->Kind(), platform::TypeKind::INT32);
}

// Derived has two levels of base structures, and each adds a column without a level of its own.
// Here the subtree does not end at the end of the list, so an end index taken too early or too
// late would show against after_d.
TEST(DynamicTypeDissectorTest, SubtreeOfANestedDerivedStructureEndsAfterItsOwnMembers) {
    const auto holder = platform::MakeStruct(
        "layout::Holder", nullptr,
        {{"d", Derived()}, {"after_d", platform::MakePrimitive(platform::TypeKind::INT32)}});
    const TypeProcessor processor("layout::Holder", holder, Config());
    ASSERT_EQ(processor.columns[1]->fullName, "d");
    // Stops here if d has lost its base, because the fixed positions 2 and 3 below are base
    // columns only while it has one.
    ASSERT_TRUE(processor.columns[1]->baseType);
    // Derived alone takes 13 columns. Below the holder they fill indexes 1 to 13, so the sentinel
    // is at 14, and d and both base columns must end there.
    const size_t sentinel = processor.columns.size() - 1;
    EXPECT_EQ(processor.columns[sentinel]->fullName, "after_d");
    EXPECT_EQ(processor.columns[1]->subtreeEnd, sentinel);
    EXPECT_EQ(processor.columns[2]->subtreeEnd, sentinel) << "the base column of d";
    EXPECT_EQ(processor.columns[3]->subtreeEnd, sentinel) << "the base column of d's base";
    EXPECT_EQ(processor.columns[4]->fullName, "d.id");
    // Base columns use up no member index: the first real member of d is still number 1, although
    // two base columns come before it.
    EXPECT_EQ(processor.columns[4]->memberIndex, 1u);
}

// The columns are the type, its discriminator, inner with its discriminator, p and q, and last
// flat. Labels pass down from a case to the columns below it, and a nested case must replace them,
// not add to them.
TEST(DynamicTypeDissectorTest, CaseOfAUnionNestedInAnotherUnionsCaseHasOnlyItsOwnLabels) {
    const auto outer = platform::MakeUnion(
        "layout::Outer", platform::MakePrimitive(platform::TypeKind::INT32),
        {{"inner", U(), {7, 8}}, {"flat", platform::MakePrimitive(platform::TypeKind::INT16), {9}}});
    const TypeProcessor processor("layout::Outer", outer, Config());
    const Column& innerQ = Named(processor, "{_d=7/8}inner.{_d=2/3}q");
    // Both markers stay in the plain name because both cases have two labels.
    EXPECT_EQ(innerQ.plainFullName, "{_d=7/8}inner.{_d=2/3}q");
    // The result is 2 and 3 alone. With 7 and 8 merged in, the inner case would also seem selected
    // by values that belong to the outer discriminator.
    EXPECT_EQ(innerQ.unionLabels, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(innerQ.unionLabelSet, (std::set<int64_t>{2, 3}));
    EXPECT_EQ(Named(processor, "{_d=7/8}inner.discriminator").unionLabels, (std::vector<int64_t>{7, 8}))
        << "columns below a case keep the enclosing case's labels";
    EXPECT_EQ(Named(processor, "{_d=9}flat").plainFullName, "flat");
    // The table holds absolute column indexes. Label 9 selects flat, a single column at the end of
    // the list, index 6 of 7.
    EXPECT_EQ(Named(processor, "discriminator").unionCaseTable->CaseColumnFor(9), processor.columns.size() - 1);
}

// AppendDataKey builds on the plain name, so su[i].{_d=1}p gives su[4].p, while a case with
// several labels keeps its marker in the key.
TEST(DynamicTypeDissectorTest, DataKeysReplaceSequenceMarksOutermostFirst) {
    const TypeProcessor sequences("layout::Sequences", Sequences(), Config());
    // The cases cover the uneven counts too. With fewer indexes than marks the inner marks stay as
    // [i], and an index for a column without marks is ignored. The index 12 is longer than the
    // mark it replaces, which must not disturb the rest of the name.
    const struct {
        const char* column;
        std::vector<int64_t> indexes;
        const char* key;
    } cases[] = {
        {"ss[i][i]", {1, 12}, "ss[1][12]"},
        {"ss[i][i]", {3}, "ss[3][i]"},
        {"su[i].{_d=1}p", {4}, "su[4].p"},
        {"su[i].{_d=2/3}q", {0}, "su[0].{_d=2/3}q"},
        {"after_su", {7}, "after_su"},
    };
    for (const auto& expected : cases) {
        // Starts with a non-empty key to show that the call appends and leaves the existing prefix
        // alone.
        std::string key = "SampleData.";
        Named(sequences, expected.column).AppendDataKey(key, expected.indexes);
        EXPECT_EQ(key, std::string("SampleData.") + expected.key) << expected.column;
    }
}

TEST(DynamicTypeDissectorTest, DiscriminatorColumnsCarryTheCaseTables) {
    const TypeProcessor unions("layout::Unions", Unions(), Config());
    const Column& signedDisc = Named(unions, "signed.discriminator");
    ASSERT_TRUE(signedDisc.unionLabelToMemberId);
    // Both labels of neg lead to member id 0. The default case has no label and so no entry here;
    // it is reached only through the case table.
    EXPECT_EQ(*signedDisc.unionLabelToMemberId, (UnionLabelMap{{-7, 0}, {-1, 0}, {0, 1}}));
    ASSERT_TRUE(signedDisc.unionCases);
    ASSERT_EQ(signedDisc.unionCases->size(), 3u);
    // The case list keeps the labels in declared order, -1 before -7, whereas the map above is
    // sorted by value.
    EXPECT_EQ(signedDisc.unionCases->at(0).labels, (std::vector<int32_t>{-1, -7}));
    EXPECT_EQ(signedDisc.unionCases->at(2).name, "other");
    EXPECT_EQ(signedDisc.unionCases->at(2).type->Name(), "layout::Inner");

    ASSERT_TRUE(signedDisc.unionCaseTable);
    const UnionCaseTable& table = *signedDisc.unionCaseTable;
    // These are indexes into the whole column list of Unions, in case order. Index 11, other.v, is
    // missing because the table points at the top column of a case and not at the columns below
    // it.
    EXPECT_EQ(table.caseColumns, (std::vector<size_t>{8, 9, 10}));
    EXPECT_EQ(table.CaseColumnFor(-7), 8u);
    EXPECT_EQ(table.CaseColumnFor(-1), 8u);
    EXPECT_EQ(table.CaseColumnFor(0), 9u);
    EXPECT_EQ(table.CaseColumnFor(5), 10u) << "an unlisted value selects the default case";

    // Labels 0 and 1 share column 3 and label 2 has column 4. This union has no default case, so a
    // value outside its labels gives an empty optional, and callers must handle that.
    const UnionCaseTable& paint = *Named(unions, "paint.discriminator").unionCaseTable;
    EXPECT_EQ(paint.CaseColumnFor(1), 3u);
    EXPECT_EQ(paint.CaseColumnFor(2), 4u);
    EXPECT_FALSE(paint.CaseColumnFor(7).has_value()) << "no default case";
    EXPECT_EQ(Named(unions, "paint.discriminator").dataTypeName, "layout::Color");
    EXPECT_EQ(Named(unions, "paint").dataTypeName, "layout::Paint");
    EXPECT_EQ(Named(unions, "paint.{_d=0/1}warm").unionLabelSet, (std::set<int64_t>{0, 1}));
}

// The declared order 5, 1, 3 differs from the order by value, so the test can tell the sorted map
// from the first declared enumerator, which is stored separately.
TEST(DynamicTypeDissectorTest, EnumeratorsAreListedByValueWithTheFirstDeclaredKept) {
    const auto weights = platform::MakeEnum("layout::Weight", {{"HEAVY", 5}, {"LIGHT", 1}, {"MEDIUM", 3}});
    const TypeProcessor processor("layout::Scale",
                                  platform::MakeStruct("layout::Scale", nullptr, {{"w", weights}}), Config());
    const Column& column = Named(processor, "w");
    ASSERT_TRUE(column.enumerators);
    std::vector<std::string> names;
    for (const auto& [value, enumerator] : *column.enumerators) {
        names.push_back(std::to_string(value) + " " + enumerator.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1 LIGHT", "3 MEDIUM", "5 HEAVY"}));
    EXPECT_EQ(column.firstEnumerator.name, "HEAVY");
    EXPECT_EQ(column.firstEnumerator.value, 5);
}

// Metadata is looked up by the name of the declaring type plus the member, not by the path of the
// column. That is how the entry for layout::T.x reaches s[i].x. The entries are filled in before
// the first processor is built from this configuration.
TEST(DynamicTypeDissectorTest, TypeFileMetadataIsAttachedToStructuresMembersUnionsAndEnumerators) {
    auto config = Config();
    config->m_engineDDSConfig = EmptyDDSConfig();
    EngineDDSConfig& dds = *config->m_engineDDSConfig;
    dds.TypeFilesMetadataMap["layout::S"].userComment = "a sample";
    dds.TypeFilesMetadataMap["layout::S.a"].min = "1";
    dds.TypeFilesMetadataMap["layout::S.a"].max = "9";
    dds.TypeFilesMetadataMap["layout::S.u"].userComment = "the union member";
    dds.TypeFilesMetadataMap["layout::U"].userComment = "union entry";
    dds.TypeFilesMetadataMap["layout::T.x"].unit = "mm";
    // Comments for the discriminator and the cases of a union come from a map of their own, keyed
    // by union type and member name without the case marker.
    dds.m_ddsUnionCommentsMap["layout::U.discriminator"] = "selects";
    dds.m_ddsUnionCommentsMap["layout::U.q"] = "quotient";
    dds.EnumsMetadataMap["layout::Color.GREEN"] = {"green light", true};

    const TypeProcessor processor("layout::S", S(), config);
    EXPECT_EQ(Named(processor, "").metadata->userComment, "a sample");
    EXPECT_EQ(Named(processor, "a").metadata->min, "1");
    EXPECT_EQ(Named(processor, "a").metadata->max, "9");
    EXPECT_EQ(Named(processor, "s[i].x").metadata->unit, "mm");
    // The union column keeps the member entry it carries; the union's own entry is for unions without one.
    EXPECT_EQ(Named(processor, "u").metadata->userComment, "the union member");
    // The discriminator would otherwise carry the entry inherited from member u; its own union
    // comment takes precedence. The same holds for q below.
    EXPECT_EQ(Named(processor, "u.discriminator").metadata->userComment, "selects");
    EXPECT_EQ(Named(processor, "u.{_d=2/3}q").metadata->userComment, "quotient");
    EXPECT_EQ(Named(processor, "u.{_d=2/3}q").metadata->min, "") << "the member entry's other fields are kept";
    // The comment is also copied to the case list on the discriminator column, where q is the
    // second case.
    EXPECT_EQ(Named(processor, "u.discriminator").unionCases->at(1).userComment, "quotient");
    // There is no comment for layout::U.p, so p falls back to the entry inherited from the union
    // member.
    EXPECT_EQ(Named(processor, "u.{_d=1}p").metadata->userComment, "the union member");

    // With the union as the type itself there is no member entry to inherit, so the entry of
    // layout::U applies.
    const TypeProcessor root("layout::U", U(), config);
    EXPECT_EQ(Named(root, "").metadata->userComment, "union entry");

    const TypeProcessor texts("layout::Texts", Texts(), config);
    const EnumeratorMap& colors = *Named(texts, "col").enumerators;
    EXPECT_EQ(colors.at(1).userComment, "green light");
    EXPECT_TRUE(colors.at(1).isDefault);
    EXPECT_FALSE(colors.at(0).isDefault);
    // Metadata can be null, so code that reads it must check first; the other lookups in this test
    // may dereference it only because an entry applies to them.
    EXPECT_FALSE(Named(texts, "after").metadata) << "no entry and nothing inherited at the top level";
}

// The element count is just above the 16-bit range, so an index or member number kept in 16 bits
// would wrap and fail here.
TEST(DynamicTypeDissectorTest, BigArraysFlattenToOneSubtreePerElement) {
    const auto octets = platform::MakeStruct(
        "big::Octets", nullptr,
        {{"data", platform::MakeArray(platform::MakePrimitive(platform::TypeKind::BYTE), {65536})},
         {"after", platform::MakePrimitive(platform::TypeKind::INT32)}});
    const TypeProcessor elements("big::Octets", octets, Config());
    // The three extra columns are the type, the length column of data, and after. Elements start
    // at index 2, which puts data[65535] at 65537 and after at 65538.
    ASSERT_EQ(elements.columns.size(), 65536u + 3u);
    EXPECT_EQ(elements.columns[65537]->fullName, "data[65535]");
    EXPECT_EQ(elements.columns[65537]->memberIndex, 65536u);
    EXPECT_EQ(elements.columns[65538]->fullName, "after");
    // The sum is 4 bytes for the array's length column, one per octet and 4 for the long. The
    // buffer form below must reach the same total with only four columns, since its single data
    // column has the size of the whole array.
    EXPECT_EQ(elements.totalSize, 4u + 65536u + 4u);

    const TypeProcessor buffer("big::Octets", octets, Config(CharArrayFormat::BYTE, ByteArrayFormat::BUFFER));
    ASSERT_EQ(buffer.columns.size(), 4u);
    EXPECT_EQ(buffer.totalSize, 4u + 65536u + 4u);
}

// The error reports the element count and the columns per element, and names the member by its
// path from the outer type. An array whose element count alone is within range can still be
// refused, because the columns of one element are multiplied in.
TEST(DynamicTypeDissectorTest, TypesBeyondTheColumnLimitAreRefusedNamingTypeAndMember) {
    using platform::MakeArray;
    using platform::MakePrimitive;
    using platform::MakeStruct;
    using platform::TypeKind;
    const platform::TypePtr pair = MakeStruct(
        "big::Pair", nullptr, {{"a", MakePrimitive(TypeKind::INT32)}, {"b", MakePrimitive(TypeKind::INT32)}});
    const std::string limit = std::to_string(DynamicTypeDissector::MAX_COLUMNS);
    struct Case {
        const char* situation;
        platform::TypePtr member;
        std::string expected; // the error, or the number of columns
    };
    // A structure of two longs costs 3 columns per element, its own and one per member, so 40000
    // of them need 120000. An inner array of 400 costs 401 with its length column, giving 400 *
    // 401 = 160400. The last case takes the limit less the 5 fixed columns and must be accepted,
    // as the limit itself is allowed.
    const Case cases[] = {
        {"2^31-1 octets", MakeArray(MakePrimitive(TypeKind::BYTE), {2147483647}),
         "Type big::T cannot be flattened: member inner.data (2147483647 elements of 1 columns each) takes it above " +
             limit + " columns"},
        {"arrays of structures", MakeArray(pair, {40000}),
         "Type big::T cannot be flattened: member inner.data (40000 elements of 3 columns each) takes it above " +
             limit + " columns"},
        {"array of arrays", MakeArray(MakeArray(MakePrimitive(TypeKind::INT16), {400}), {400}),
         "Type big::T cannot be flattened: member inner.data (400 elements of 401 columns each) takes it above " +
             limit + " columns"},
        {"at the limit", MakeArray(MakePrimitive(TypeKind::INT32), {DynamicTypeDissector::MAX_COLUMNS - 5}),
         std::to_string(DynamicTypeDissector::MAX_COLUMNS)},
    };
    for (const Case& c : cases) {
        // The type column, inner's column, data's length column, the elements, and two sentinels.
        const platform::TypePtr inner = MakeStruct("big::Inner", nullptr, {{"data", c.member}});
        const platform::TypePtr type = MakeStruct(
            "big::T", nullptr,
            {{"inner", inner}, {"x", MakePrimitive(TypeKind::INT32)}, {"y", MakePrimitive(TypeKind::INT32)}});
        // The list is declared outside the try block and filled by the dissector directly, so its
        // contents can still be examined after a throw. A TypeProcessor whose constructor throws
        // would leave no object to look at.
        std::vector<Column*> columns;
        std::string outcome;
        // Success and refusal are both turned into text, so one comparison covers either result.
        try {
            DynamicTypeDissector::DissectDynamicType(*type, &columns, Config());
            outcome = std::to_string(columns.size());
        } catch (const std::runtime_error& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.expected) << c.situation;
        // Holds for refused types too: the size has to be worked out before the columns are
        // created, or the array of 2^31-1 octets would fill memory first.
        EXPECT_LE(columns.size(), DynamicTypeDissector::MAX_COLUMNS) << c.situation;
        // The caller owns the columns in a list passed to the dissector, including those left by a
        // call that threw.
        for (Column* column : columns) {
            delete column;
        }
    }
}

// One pass makes the limit less 1: the type, the length column and the limit less 3 elements. The
// second call appends to the same list and takes it well past the limit, which is accepted because
// only the columns of the type being flattened are counted.
TEST(DynamicTypeDissectorTest, ColumnsOfOtherTypesInTheListDoNotCountAgainstTheLimit) {
    const platform::TypePtr type = platform::MakeStruct(
        "big::T", nullptr,
        {{"data", platform::MakeArray(platform::MakePrimitive(platform::TypeKind::INT32),
                                      {DynamicTypeDissector::MAX_COLUMNS - 3})}});
    std::vector<Column*> columns;
    DynamicTypeDissector::DissectDynamicType(*type, &columns, Config());
    DynamicTypeDissector::DissectDynamicType(*type, &columns, Config());
    EXPECT_EQ(columns.size(), 2 * (DynamicTypeDissector::MAX_COLUMNS - 1));
    for (Column* column : columns) {
        delete column;
    }
}

TEST(DynamicTypeDissectorTest, TypesNestedToTheBoundFlattenAndDeeperOnesCannotBeBuilt) {
    // deep::L0 holds a long (2 levels); each further structure adds one, up to the bound at deep::L254.
    platform::TypePtr type =
        platform::MakeStruct("deep::L0", nullptr, {{"v", platform::MakePrimitive(platform::TypeKind::INT32)}});
    // The loop ends with depth equal to MAX_NESTING - 2, since L0 already has two levels. Each new
    // structure holds the previous one as its only member.
    for (uint32_t depth = 1; depth + 2 <= platform::DynamicType::MAX_NESTING; ++depth) {
        type = platform::MakeStruct("deep::L" + std::to_string(depth), nullptr, {{"m", type}});
    }
    // The bound is enforced when a type is built, so the dissector's recursion over a type made
    // this way is limited too.
    EXPECT_THROW(platform::MakeStruct("deep::L255", nullptr, {{"m", type}}), std::runtime_error);
    std::vector<Column*> columns;
    DynamicTypeDissector::DissectDynamicType(*type, &columns, Config());
    ASSERT_EQ(columns.size(), 256u); // the type, 254 structure members and the long
    EXPECT_EQ(columns.back()->name, "v");
    for (Column* column : columns) {
        delete column;
    }
    // Repeats the deepest type through the whole processor, because the call above exercises only
    // the dissector.
    EXPECT_NO_THROW(TypeProcessor("deep::L254", type, Config()));
}

} // namespace
