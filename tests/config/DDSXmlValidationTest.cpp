/*
 * Runs DDS XML documents through schema validation and checks the pair it returns: a verdict and a
 * list of message lines. A document that can be read but breaks its schema comes back as false
 * with its lines, while one that cannot be parsed, or that carries a document type declaration,
 * raises std::runtime_error. Stored fixtures are reached by name through two small helpers; the
 * doctype and entity documents are written to a scratch directory during the test. The compiled
 * schemas live in process-wide contexts, so the tests also cover their reuse, leftovers from an
 * earlier document and calls from several threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/LibxmlUtils.h"
#include "config/XMLParser.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

using Result = std::pair<bool, std::vector<std::string>>;

// Converting the macro to std::string first makes the following plus signs string concatenation.
// The file is not checked for existence, and the absent.xml case below depends on that.
std::string Fixture(const std::string& name) {
    return std::string(ZENDRIX_TEST_DATA_DIR) + "/config/dds/" + name;
}

// Exceptions pass straight through, so a fixture that cannot be parsed ends the calling test with
// an exception and is not mistaken for an invalid document.
Result Validate(const std::string& name, XMLParser::DDSFileType type) {
    return XMLParser::ValidateDDSXml(Fixture(name), type);
}

} // namespace

TEST(DDSXmlValidation, SchemasAreBuiltOnceAndReusedForEveryDocumentKind) {
    Validate("types_broad.xml", XMLParser::TYPES_DOCUMENT);
    // Both contexts must exist after validating a types document alone, the profiles one included.
    // ASSERT is needed because two null pointers would compare equal at the end and let the test
    // pass.
    ASSERT_NE(LibxmlUtils::rtiDdsProfilesValidationContext, nullptr);
    ASSERT_NE(LibxmlUtils::rtiDdsTopicTypesValidationContext, nullptr);
    const auto profiles = LibxmlUtils::rtiDdsProfilesValidationContext;
    const auto topicTypes = LibxmlUtils::rtiDdsTopicTypesValidationContext;

    Validate("participant.xml", XMLParser::DDS_DOCUMENT);
    // This document is invalid, so the contexts must also survive a validation that fails.
    Validate("member_with_unit.xml", XMLParser::TYPES_DOCUMENT);
    EXPECT_EQ(LibxmlUtils::rtiDdsProfilesValidationContext, profiles);
    EXPECT_EQ(LibxmlUtils::rtiDdsTopicTypesValidationContext, topicTypes);
}

TEST(DDSXmlValidation, DocumentsAsUsersWriteThemAreValid) {
    // The second value picks the schema and is part of what makes a document valid:
    // types_broad.xml and participant.xml pass here and are rejected further down when their kinds
    // are swapped.
    const std::pair<const char*, XMLParser::DDSFileType> documents[] = {
        {"types_broad.xml", XMLParser::TYPES_DOCUMENT},      // modules, unions, typedefs, constants, includes
        {"included_units.xml", XMLParser::TYPES_DOCUMENT},   // a type file reached through an include
        {"qos_profiles.xml", XMLParser::DDS_DOCUMENT},       // QoS libraries with built-in bases
        {"participant.xml", XMLParser::DDS_DOCUMENT},        // types, a domain library and a participant library
    };
    for (const auto& [name, type] : documents) {
        const Result result = Validate(name, type);
        EXPECT_TRUE(result.first) << name;
        EXPECT_TRUE(result.second.empty()) << name << ": " << (result.second.empty() ? "" : result.second.front());
    }
}

TEST(DDSXmlValidation, MemberWithUnitIsInvalidAgainstTheTypeSchema) {
    const Result result = Validate("member_with_unit.xml", XMLParser::TYPES_DOCUMENT);
    EXPECT_FALSE(result.first);
    // The complete list is compared, so an extra message, a changed wording or a lost line end
    // fails here. The broken documents in the next test are matched by prefix only.
    EXPECT_EQ(result.second, std::vector<std::string>{
                                 "error at line 4 : Element 'member', attribute 'unit': The attribute 'unit' is not "
                                 "allowed.\n"});
}

TEST(DDSXmlValidation, BrokenDocumentsListEveryErrorWithItsLineInReportOrder) {
    struct Case {
        const char* file;
        XMLParser::DDSFileType type;
        std::vector<std::string> expected; // line prefix and a distinctive part of each message
    };
    // The last two cases are valid documents passed with the other kind. Validation then stops at
    // the root element, so one line is expected however much the document contains.
    const Case cases[] = {
        {"types_two_errors.xml",
         XMLParser::TYPES_DOCUMENT,
         {"error at line 4 : Element 'member', attribute 'type': [facet 'enumeration'] The value 'int'",
          "error at line 7 : Element 'struct': The attribute 'name' is required but missing."}},
        {"union_without_cases.xml",
         XMLParser::TYPES_DOCUMENT,
         {"error at line 4 : Element 'union': Missing child element(s). Expected is ( case ).",
          "error at line 7 : Element 'enum': Missing child element(s). Expected is ( enumerator ).",
          "error at line 9 : Element 'member', attribute 'key': 'maybe' is not a valid value",
          "error at line 10 : Element 'field': This element is not expected."}},
        {"participant_broken.xml",
         XMLParser::DDS_DOCUMENT,
         {"error at line 3 : Element 'qos_library': The attribute 'name' is required but missing.",
          "error at line 8 : Element 'register_type', attribute 'kind': [facet 'enumeration'] The value 'compiled'",
          "error at line 9 : Element 'topic': The attribute 'register_type_ref' is required but missing.",
          "error at line 14 : Element 'data_writer': This element is not expected."}},
        {"participant.xml",
         XMLParser::TYPES_DOCUMENT,
         {"error at line 3 : Element 'dds': No matching global declaration available for the validation root."}},
        {"types_broad.xml",
         XMLParser::DDS_DOCUMENT,
         {"error at line 3 : Element 'types': No matching global declaration available for the validation root."}},
    };
    for (const Case& c : cases) {
        const Result result = Validate(c.file, c.type);
        EXPECT_FALSE(result.first) << c.file;
        // Guards the indexing below. A differing count ends the whole test, so the remaining cases
        // are not run.
        ASSERT_EQ(result.second.size(), c.expected.size()) << c.file;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // rfind with position 0 can match only at the start of the string, so a result of 0
            // means the line begins with the expected text. What libxml2 adds after that part is
            // left open.
            EXPECT_EQ(result.second[i].rfind(c.expected[i], 0), 0u) << c.file << " line " << i << ": "
                                                                    << result.second[i];
            EXPECT_EQ(result.second[i].back(), '\n') << "libxml2's line end is kept";
        }
    }
}

TEST(DDSXmlValidation, ValidDocumentAfterInvalidOneReturnsNoLeftoverLines) {
    // Order matters: this document leaves two lines in the error list, and the valid one that
    // follows must not return them.
    EXPECT_FALSE(Validate("types_two_errors.xml", XMLParser::TYPES_DOCUMENT).first);
    const Result result = Validate("included_units.xml", XMLParser::TYPES_DOCUMENT);
    EXPECT_TRUE(result.first);
    EXPECT_TRUE(result.second.empty());
}

TEST(DDSXmlValidation, UnreadableDocumentThrowsWithItsPathAndTheParsersReason) {
    for (const std::string& path : {Fixture("not_well_formed.xml"), Fixture("absent.xml")}) {
        try {
            // Called directly because the path is already complete; the Validate helper would put
            // the data directory in front of it again.
            XMLParser::ValidateDDSXml(path, XMLParser::TYPES_DOCUMENT);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("Error: Failed to parse XML document:" + path + " : ", 0), 0u) << text;
            // The prefix alone would satisfy the check above. Being longer than the prefix proves
            // that a reason follows, without fixing its wording, which differs between a malformed
            // and an absent file.
            EXPECT_GT(text.size(), ("Error: Failed to parse XML document:" + path + " : ").size()) << text;
        }
    }
}

TEST(DDSXmlValidation, DocumentTypeDeclarationsAreRefusedBeforeValidation) {
    ScratchDirectory scratch;
    // Ten thousand references to an entity of 100,000 characters would expand to 1,000,000,000
    // characters, from a file of roughly 150 KB. The refusal therefore has to come before any
    // expansion.
    std::string references;
    for (int i = 0; i < 10000; ++i) {
        references += "&big;";
    }
    // The declaration itself is the ground for refusal: one document defines an entity, one has a
    // bare declaration and one names an external file, and the same message is expected for each.
    const std::pair<const char*, std::string> documents[] = {
        {"entity.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE types [<!ENTITY big \"" + std::string(100000, 'x') +
                           "\">]>\n<types><const name=\"c\" type=\"string\" value=\"" + references +
                           "\"/></types>\n"},
        {"plain.xml", "<!DOCTYPE types>\n<types/>\n"},
        {"external.xml", "<!DOCTYPE types SYSTEM \"file:///etc/passwd\">\n<types/>\n"},
    };
    for (const auto& [name, text] : documents) {
        const fs::path path = scratch.Path() / name;
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the validator opens the file.
        std::ofstream(path) << text;
        try {
            XMLParser::ValidateDDSXml(path.string(), XMLParser::TYPES_DOCUMENT);
            ADD_FAILURE() << "no exception for " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "XML document " + path.string() +
                                                 " has a document type declaration (<!DOCTYPE ...>); DDS-XML files "
                                                 "take none, so it is refused before validation");
        }
    }
}

TEST(DDSXmlValidation, DocumentOnlyTheSchemaParserRefusesNamesItsReasonAndLine) {
    ScratchDirectory scratch;
    const fs::path path = scratch.Path() / "entity_reference.xml";
    // XML predefines only amp, lt, gt, quot and apos, so nbsp is undefined without a declaration.
    // The reference stands on the second line, which is the line number the message must give.
    std::ofstream(path) << "<types>\n<const name=\"c\" type=\"string\" value=\"&nbsp;\"/>\n</types>\n";
    try {
        XMLParser::ValidateDDSXml(path.string(), XMLParser::TYPES_DOCUMENT);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error: Failed to parse XML document:" + path.string() + " : line 2 : Entity 'nbsp' not defined");
    }
}

TEST(DDSXmlValidation, OutcomeIsLogged) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    // Must exist before the validations run, because it is asked afterwards what they logged.
    CapturedLog log;
    Validate("included_units.xml", XMLParser::TYPES_DOCUMENT);
    Validate("member_with_unit.xml", XMLParser::TYPES_DOCUMENT);
    const std::string valid = Fixture("included_units.xml");
    const std::string invalid = Fixture("member_with_unit.xml");
    EXPECT_EQ(log.Count("debug", "validating scheme of \"" + valid + "\""), 1u);
    EXPECT_EQ(log.Count("debug", "XML document is valid according to the XSD schema: \"" + valid + "\""), 1u);
    EXPECT_EQ(log.Count("error", "XML document is invalid according to the XSD schema: \"" + invalid + "\""), 1u);
}

// The schema contexts and the error list are shared by the process; engines initialised on several threads at
// once each get the result of their own document.
TEST(DDSXmlValidation, ConcurrentValidationsEachGetTheirOwnResult) {
    const std::vector<std::pair<const char*, XMLParser::DDSFileType>> documents = {
        {"types_broad.xml", XMLParser::TYPES_DOCUMENT},
        {"union_without_cases.xml", XMLParser::TYPES_DOCUMENT},
        {"participant.xml", XMLParser::DDS_DOCUMENT},
        {"participant_broken.xml", XMLParser::DDS_DOCUMENT},
    };
    // Results from a sequential run serve as the reference. Valid and invalid documents of both
    // kinds are mixed, so a verdict or line that strays into another thread's result shows up as a
    // difference.
    std::vector<Result> expected;
    for (const auto& [name, type] : documents) {
        expected.push_back(Validate(name, type));
    }
    // One counter per thread, sized before the threads start, so no two threads write the same
    // element and the vector never reallocates under them.
    std::vector<int> mismatches(documents.size(), 0);
    std::vector<std::thread> threads;
    for (size_t d = 0; d < documents.size(); ++d) {
        // The index is captured by value because the loop goes on changing it. The other locals
        // are captured by reference and must outlive the threads.
        threads.emplace_back([&, d] {
            for (int round = 0; round < 25; ++round) {
                if (Validate(documents[d].first, documents[d].second) != expected[d]) {
                    ++mismatches[d];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joining comes before the counters are read. Destroying a std::thread that is still
        // joinable would terminate the process.
        thread.join();
    }
    for (size_t d = 0; d < documents.size(); ++d) {
        EXPECT_EQ(mismatches[d], 0) << documents[d].first;
    }
}

TEST(DDSXmlValidation, SchemaTextThatCannotBeCompiledIsRefusedByStep) {
    // The first text is not well-formed and fails while loading; the second is well-formed XML but
    // no schema, so it gets one step further and fails with a different message.
    const std::pair<const char*, const char*> cases[] = {
        {"<xs:schema", "Error: Failed to load xsd document"},
        {"<notASchema/>", "Error: Failed to parse schema"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            LibxmlUtils::LoadSchemeValidationContext(text, "broken");
            ADD_FAILURE() << "compiled: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), expected);
        }
    }
}
