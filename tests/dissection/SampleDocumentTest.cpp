// A sample's document with members held as JSON text: its dump against the dump of the same members as a tree, the
// member order when text and tree members mix, and the text becoming tree values when they are reached.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dissection/SampleDocument.h"

namespace {

// Already in the compact form that dump() writes, so the text can be passed through unchanged.
// Putting "b" before "a" would expose sorting, and the other values cover an escape, an empty
// object and a null.
const std::string DATA = R"({"b":2,"a":[1,-2.5,"x\u0001"],"e":{},"n":null})";
const std::string META = R"({"DDSSampleInfo":{"sample_rank":0},"CommonMetaData":null})";

// Builds the same members twice, as text in the document and as a plain tree, and expects equal
// output. The order of the checks matters: contains() and dump() come first, while the members may
// still be text, because at() converts them.
TEST(SampleDocumentTest, TextMembersDumpAsTheirTree) {
    struct Case {
        const char* name;
        bool meta;
        bool treeMember; // a member added through the tree after the text members
    } cases[] = {{"DataOnly", false, false}, {"DataAndMeta", true, false}, {"WithTreeMember", true, true}};
    for (const Case& c : cases) {
        SampleDocument document;
        OrderedJson expected = OrderedJson::object();
        document.SetMemberText("SampleData", DATA, nullptr);
        expected["SampleData"] = OrderedJson::parse(DATA);
        if (c.meta) {
            document.SetMemberText("SampleMetaData", META, nullptr);
            expected["SampleMetaData"] = OrderedJson::parse(META);
        }
        if (c.treeMember) {
            document["extra"]["x"] = 1;
            expected["extra"]["x"] = 1;
        }
        EXPECT_FALSE(document.is_null()) << c.name;
        EXPECT_TRUE(document.contains("SampleData")) << c.name;
        EXPECT_EQ(document.contains("SampleMetaData"), c.meta) << c.name;
        EXPECT_EQ(document.dump(), expected.dump()) << c.name;
        // Indented output cannot copy the compact text as it stands; the text has to be laid out
        // again.
        EXPECT_EQ(document.dump(2), expected.dump(2)) << c.name;
        // Reaching a text member turns the document into its tree; the text stays the same.
        EXPECT_EQ(document.at("SampleData").dump(), expected.at("SampleData").dump()) << c.name;
        EXPECT_EQ(document.dump(), expected.dump()) << c.name;
        // Compares through the base type, which shows that the tree itself holds the members after
        // the conversion.
        EXPECT_EQ(static_cast<const OrderedJson&>(document), expected) << c.name;
    }
}

// A document that already has tree members keeps their order, and the text joins behind them.
// Setting the same name again replaces the value without adding a second member.
TEST(SampleDocumentTest, TextSetAfterTreeMembersTakesItsPlaceInTheTree) {
    SampleDocument document;
    document = OrderedJson::object();
    document["first"] = "one";
    document.SetMemberText("SampleData", "[1,2]", nullptr);
    EXPECT_EQ(document.dump(), R"({"first":"one","SampleData":[1,2]})");
    document.SetMemberText("SampleData", "[3]", nullptr);
    EXPECT_EQ(document.dump(), R"({"first":"one","SampleData":[3]})");
}

// The byte 0xff is not valid UTF-8, so a strict dump throws. The document receives the text with
// the replacement already made, together with the error that a strict dump has to raise.
TEST(SampleDocumentTest, StrictDumpThrowsTheErrorOfTheTextReplacingOnlyUnderReplace) {
    const OrderedJson bad = std::string("a\xff");
    std::exception_ptr error;
    try {
        (void)bad.dump();
    } catch (const OrderedJson::type_error&) {
        // Keeps the library's own exception, so the document can throw it later without the bad
        // string.
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    SampleDocument document;
    document.SetMemberText("SampleData", bad.dump(-1, ' ', false, OrderedJson::error_handler_t::replace), error);
    EXPECT_THROW((void)document.dump(), OrderedJson::type_error);
    EXPECT_EQ(document.dump(-1, ' ', false, OrderedJson::error_handler_t::replace),
              "{\"SampleData\":\"a\xEF\xBF\xBD\"}");
    // Assigning a new tree drops both the text and its stored error, so the strict dump works
    // again.
    document = OrderedJson::object();
    EXPECT_EQ(document.dump(), "{}");
}

// JSON has no infinity or NaN, so both are written as null. The pairs give the offset of such a
// null in the text and the number it stands for. Offsets are needed because the word also occurs
// inside a string and as a real null.
TEST(SampleDocumentTest, NullsThatStandForNumbersBecomeTheNumbersInTheTree) {
    SampleDocument document;
    const std::string text = R"({"a":null,"s":"null \" null","b":[null,1,null],"c":{}})";
    // Finds offset 34, the first array element: the earlier nulls are not followed by ",1". The
    // next search finds offset 41.
    const size_t second = text.find("null,1");
    const size_t third = text.find("null]");
    document.SetMemberText("SampleData", text, nullptr,
                           {{second, std::numeric_limits<double>::infinity()}, {third, std::nan("")}});
    EXPECT_EQ(document.dump(), "{\"SampleData\":" + text + "}");
    const OrderedJson& tree = document.at("SampleData");
    // This null has no pair, so it stays null.
    EXPECT_TRUE(tree.at("a").is_null());
    EXPECT_EQ(tree.at("s"), "null \" null");
    EXPECT_EQ(tree.at("b").at(0).get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(tree.at("b").at(2).get<double>()));
    // The tree now holds real infinity and NaN, which the library writes as null again, so the
    // text is unchanged.
    EXPECT_EQ(document.dump(), "{\"SampleData\":" + text + "}");
}

TEST(SampleDocumentTest, AnEmptyDocumentIsNull) {
    SampleDocument document;
    EXPECT_TRUE(document.is_null());
    EXPECT_FALSE(document.contains("SampleData"));
    EXPECT_EQ(document.dump(), "null");
    // Writing through operator[] turns the null document into an object and creates the levels on
    // the way; the inner null is a member and is kept.
    document["SampleMetaData"]["DDSSampleInfo"] = nullptr;
    EXPECT_EQ(document.dump(), R"({"SampleMetaData":{"DDSSampleInfo":null}})");
}

} // namespace
