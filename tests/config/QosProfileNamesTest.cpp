/*
 * Feeds QoS documents to XMLParser and compares the resulting set of profile names, or the text of
 * the exception, with what is expected. The set is shared state passed in by the caller:
 * ValidateQoSDefinition looks base names up in it and adds each profile as library::profile, so it
 * has to hold the built-in names before the first document. ValidateBaseNameQoS checks a single
 * QoS element against a set that is already filled. Failures arrive as std::runtime_error and
 * whole messages are compared, so a change of wording breaks these tests.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>
#include <stdexcept>
#include <string>

#include "config/XMLParser.h"

namespace {

// Built-in profiles of the DDS layer are known before any file is read.
std::set<std::string> BuiltinNames() {
    // Returned by value, so a caller can let the parser add to its copy without affecting other
    // tests or cases.
    return {"BuiltinQosLib::Baseline", "BuiltinQosLib::Generic.StrictReliable",
            "BuiltinQosLib::Pattern.PeriodicData"};
}

// The returned node points into the caller's document, which must outlive it. EXPECT is used
// because ASSERT cannot return from a function that yields a value.
pugi::xml_node Parse(pugi::xml_document& document, const char* text) {
    EXPECT_TRUE(document.load_string(text)) << text;
    return document.first_child();
}

// Turns success and failure into one string that a table can hold. Profiles recorded during the
// call stay in names, and an exception other than std::runtime_error passes through.
std::string DefinitionError(const char* text, std::set<std::string>& names) {
    pugi::xml_document document;
    try {
        XMLParser::ValidateQoSDefinition(Parse(document, text), names);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(QosProfileNames, ProfilesOfEveryLibraryAreRecordedWithTheirLibrary) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((std::string(ZENDRIX_TEST_DATA_DIR) + "/config/dds/qos_profiles.xml").c_str()));
    std::set<std::string> names = BuiltinNames();
    XMLParser::ValidateQoSDefinition(document.child("dds"), names);
    // Comparing whole sets shows that the built-in names survive and that nothing beyond the three
    // profiles is added.
    std::set<std::string> expected = BuiltinNames();
    expected.insert({"FleetQos::Reliable", "FleetQos::Telemetry", "Factory::Logging"});
    EXPECT_EQ(names, expected);

    // The same file a second time defines the same names again.
    try {
        XMLParser::ValidateQoSDefinition(document.child("dds"), names);
        ADD_FAILURE() << "duplicate profiles accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Duplicate qos profiles definitions were found for - FleetQos::Reliable");
    }
}

TEST(QosProfileNames, BaseNamesMustBeKnownBeforeTheProfileThatNamesThem) {
    struct Case {
        const char* document;
        const char* expected;
    };
    // An unqualified base name is looked up in the profile's own library: B in L finds L::A, while
    // B in M fails although L::A exists. Lookup sees earlier profiles only, so B before A fails,
    // and so does a profile that names itself.
    const Case cases[] = {
        {R"(<dds><qos_library name="L"><qos_profile name="P" base_name="BuiltinQosLib::Baseline"/></qos_library></dds>)",
         "no error"},
        {R"(<dds><qos_library name="L"><qos_profile name="A"/><qos_profile name="B" base_name="A"/></qos_library></dds>)",
         "no error"},
        {R"(<dds><qos_library name="L"><qos_profile name="A"/><qos_profile name="B" base_name="L::A"/></qos_library></dds>)",
         "no error"},
        {R"(<dds><qos_library name="L"><qos_profile name="B" base_name="A"/><qos_profile name="A"/></qos_library></dds>)",
         "Cannot find a base_name = 'A' for profile - L::B"},
        {R"(<dds><qos_library name="L"><qos_profile name="A"/></qos_library><qos_library name="M"><qos_profile name="B" base_name="A"/></qos_library></dds>)",
         "Cannot find a base_name = 'A' for profile - M::B"},
        {R"(<dds><qos_library name="L"><qos_profile name="Self" base_name="Self"/></qos_library></dds>)",
         "Cannot find a base_name = 'Self' for profile - L::Self"},
        {R"(<dds><qos_library name="L"><qos_profile name="P"/><qos_profile name="P"/></qos_library></dds>)",
         "Duplicate qos profiles definitions were found for - L::P"},
    };
    for (const Case& c : cases) {
        // Each case needs a new set, because L::P and L::A recur and would count as duplicates.
        std::set<std::string> names = BuiltinNames();
        EXPECT_EQ(DefinitionError(c.document, names), c.expected) << c.document;
    }
}

TEST(QosProfileNames, BaseNamesOfAQosElementAreElementsOrText) {
    struct Case {
        const char* element;
        const char* expected;
    };
    const Case cases[] = {
        {"<datawriter_qos><base_name><element>BuiltinQosLib::Baseline</element>"
         "<element>L::P</element></base_name></datawriter_qos>",
         "no error"},
        {"<participant_qos><base_name>L::P</base_name></participant_qos>", "no error"},
        {"<participant_qos><base_name><!-- none --></base_name><reliability/></participant_qos>", "no error"},
        {"<datareader_qos><base_name><element>L::P</element><element>L::Missing</element></base_name>"
         "</datareader_qos>",
         "Cannot find base_name qos profile - 'L::Missing"},
        {"<topic_qos><base_name>Unknown</base_name></topic_qos>", "Cannot find base_name qos profile - 'Unknown"},
    };
    std::set<std::string> names = BuiltinNames();
    // Stands for a profile recorded earlier, which the cases can then name as a base.
    names.insert("L::P");
    for (const Case& c : cases) {
        pugi::xml_document document;
        // With parse_comments the third case really has a comment node inside base_name, and that
        // node must not be taken for a profile name.
        ASSERT_TRUE(document.load_string(c.element, pugi::parse_default | pugi::parse_comments)) << c.element;
        std::string outcome = "no error";
        try {
            XMLParser::ValidateBaseNameQoS(document.first_child(), names);
        } catch (const std::runtime_error& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.expected) << c.element;
    }
}
