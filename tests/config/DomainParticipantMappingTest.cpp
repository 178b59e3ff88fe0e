// Mapping of a participant definition into DomainInfo: participant choice, domain, registered types, topics,
// endpoints and the checks against a loaded configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/EngineDDSConfig.h"
#include "config/PugiXMLUtils.h"
#include "config/XMLParser.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Stands for success in Failure(). An empty string would not do, because an unparsable file raises
// an exception whose text is empty.
const std::string kSuccess = "(mapped)";

// Pose gets its definition from type_ref, while Legacy has none and maps to its own name. The
// empty domain Other comes second, so a test can tell that the first domain was chosen.
const std::string kDomainLibrary = R"(
  <domain_library name="Lib">
    <domain name="D">
      <register_type name="Pose" type_ref="robot::Pose"/>
      <register_type name="Legacy" kind="userGenerated"/>
      <topic name="Poses" register_type_ref="Pose"/>
      <topic name="Old" register_type_ref="Legacy"/>
    </domain>
    <domain name="Other"/>
  </domain_library>)";

// Turns a fragment of XML into a file, maps it and hands back either the DomainInfo or the failure
// text. googletest creates a new fixture object for each test, so the scratch directory is not
// carried from one to the next.
class DomainParticipantMapping : public ::testing::Test {
protected:
    // Every call writes the same file and replaces its former content, so one test can map many
    // bodies in turn. The temporary stream is closed before the path is returned, which lets the
    // parser read the complete text.
    std::string Write(const std::string& body) {
        const fs::path path = m_scratch.Path() / "participant.xml";
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<dds>" << body << "\n</dds>\n";
        return path.string();
    }

    // An empty participant name asks for the first participant in the file, and a null
    // configuration leaves out the checks against loaded types and QoS profiles. Note that the
    // parser takes these two arguments in the opposite order.
    DomainInfo Map(const std::string& body, const std::string& participantName = "",
                   EngineDDSConfig* config = nullptr) {
        return XMLParser::MapDDSDomainParticipantConfiguration(Write(body), config, participantName);
    }

    // The mapping's failure text, or kSuccess.
    std::string Failure(const std::string& body, const std::string& participantName = "",
                        EngineDDSConfig* config = nullptr) {
        try {
            // The mapped result is dropped, as only the failure matters here. Exceptions other
            // than std::runtime_error are not caught and fail the test through googletest.
            Map(body, participantName, config);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return kSuccess;
    }

    static std::string Participant(const std::string& content, const std::string& domainRef = "Lib::D") {
        // The raw string ends right after the opening quote of domain_ref, and the next literal
        // supplies the closing quote. With the default argument the attribute reads
        // domain_ref="Lib::D"; an empty argument gives an empty attribute, which the mapping
        // reports as not defined.
        return R"(<domain_participant_library name="PL"><domain_participant name="P" domain_ref=")" + domainRef +
               "\">" + content + "</domain_participant></domain_participant_library>";
    }

    ScratchDirectory m_scratch;
};

} // namespace

TEST_F(DomainParticipantMapping, FirstParticipantOfTheFirstLibraryIsMappedWithItsEndpoints) {
    // The second library refers to Lib::Other, a domain without topics, so picking the wrong
    // participant would change the names as well as the maps checked below.
    const DomainInfo info = Map(kDomainLibrary + Participant(R"(
        <subscriber name="Sub">
          <data_reader name="R2" topic_ref="Poses"/>
          <data_reader name="R1" topic_ref="Old"/>
        </subscriber>
        <publisher name="Pub"><data_writer name="W" topic_ref="Poses"/></publisher>)") +
                                R"(<domain_participant_library name="Second"><domain_participant name="Q"
                                   domain_ref="Lib::Other"/></domain_participant_library>)");
    EXPECT_EQ(info.participantLibraryName, "PL");
    EXPECT_EQ(info.participantName, "P");
    EXPECT_EQ(info.domainLibraryName, "Lib");
    EXPECT_EQ(info.domainName, "D");
    EXPECT_EQ(info.participantFilePath, (m_scratch.Path() / "participant.xml").string());
    // Legacy has no type_ref and is therefore registered under its own name.
    EXPECT_EQ(info.registeredTypes,
              (std::map<std::string, std::string>{{"Legacy", "Legacy"}, {"Pose", "robot::Pose"}}));
    // Topics hold the final type definition, not the registered name: Poses refers to Pose, which
    // resolves to robot::Pose.
    EXPECT_EQ(info.topicTypes, (std::map<std::string, std::string>{{"Old", "Legacy"}, {"Poses", "robot::Pose"}}));
    ASSERT_EQ(info.dataReaders.size(), 2u);
    // R2 is written first in the file, yet R1 leads, because the readers are ordered by their name
    // and not by their place in the document.
    EXPECT_EQ(info.dataReaders.begin()->first, "R1");
    const Zendrix::ReaderInfo& reader = info.dataReaders.at("R1");
    EXPECT_EQ(reader.entityName, "R1");
    EXPECT_EQ(reader.parentName, "Sub");
    EXPECT_EQ(reader.entityFullName, "Sub::R1");
    EXPECT_EQ(reader.topicName, "Old");
    EXPECT_EQ(reader.typeName, "Legacy");
    // The definition file supplies no GUID, so the mapping leaves it empty.
    EXPECT_EQ(reader.GUID, "");
    EXPECT_EQ(info.dataWriters.at("W").entityFullName, "Pub::W");
    EXPECT_EQ(info.dataWriters.at("W").typeName, "robot::Pose");
}

TEST_F(DomainParticipantMapping, NamedParticipantIsMappedInItsOwnDomain) {
    // P, the first participant, has no endpoints. The single writer expected below can only come
    // from Q, which shows that the name overrides the default choice of the first participant.
    const DomainInfo info = Map(kDomainLibrary + Participant("") +
                                    R"(<domain_participant_library name="Second"><domain_participant name="Q"
                                       domain_ref="Lib::D"><publisher name="Pub">
                                       <data_writer name="W" topic_ref="Old"/></publisher></domain_participant>
                                       </domain_participant_library>)",
                                "Second::Q");
    EXPECT_EQ(info.participantLibraryName, "Second");
    EXPECT_EQ(info.participantName, "Q");
    EXPECT_THAT(info.dataWriters, ::testing::SizeIs(1));
}

TEST_F(DomainParticipantMapping, FileWithoutParticipantsMapsTheFirstDomainOnly) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    // Without a participant there is no domain_ref to follow, so the first domain of the first
    // library is taken. Types and topics are still mapped, while the participant names and
    // endpoints stay empty.
    const DomainInfo info = Map(kDomainLibrary);
    EXPECT_EQ(log.Count("info", "No domain_participant_library was found in file. Skip domain_participant parsing. "
                                "Parsing only the the first domain_library::Domain"),
              1u);
    EXPECT_EQ(log.Count("info", "No domain_participant was found in file. Skip domain_participant parsing"), 1u);
    EXPECT_EQ(info.participantName, "");
    EXPECT_EQ(info.participantLibraryName, "");
    EXPECT_EQ(info.domainName, "D");
    EXPECT_EQ(info.topicTypes.size(), 2u);
    EXPECT_TRUE(info.dataReaders.empty());
    EXPECT_TRUE(info.dataWriters.empty());
}

TEST_F(DomainParticipantMapping, RegisterTypesMapBeforeTopicsAndDuplicatesKeepTheFirst) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    // Both topics stand ahead of the types they refer to, so T can resolve to X only if the
    // registered types are mapped first. The second T refers to Dup and would yield First if it
    // replaced the earlier one.
    const DomainInfo info = Map(R"(<domain_library name="Lib"><domain name="D">
        <topic name="T" register_type_ref="Later"/>
        <topic name="T" register_type_ref="Dup"/>
        <register_type name="Dup" type_ref="First"/>
        <register_type name="Dup" type_ref="Second"/>
        <register_type name="Later" type_ref="X"/>
      </domain></domain_library>)");
    EXPECT_EQ(info.registeredTypes.at("Dup"), "First");
    EXPECT_EQ(info.topicTypes.at("T"), "X");
    // The document repeats one registered type and one topic. Repeats here are logged as warnings
    // and skipped, whereas repeated subscribers, publishers or endpoints make the mapping fail.
    EXPECT_EQ(log.Count("warning", "Duplicate typeName-typeDef pair was found"), 1u);
    EXPECT_EQ(log.Count("warning", "Duplicate typeName were found"), 1u);
    EXPECT_EQ(log.Count("debug", "Mapped typeName - Later To typeDefinition - X"), 1u);
    EXPECT_EQ(log.Count("debug", "Mapped topicName - T To typeDefinition - X"), 1u);
}

TEST_F(DomainParticipantMapping, EndpointsKeyedByTheirOwnNameAndLogged) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    // Reader and writer share both their own name and their parent's name, giving S::R twice. They
    // are kept in separate maps, so this is no duplicate.
    const DomainInfo info = Map(kDomainLibrary + Participant(R"(
        <subscriber name="S"><data_reader name="R" topic_ref="Poses"/></subscriber>
        <publisher name="S"><data_writer name="R" topic_ref="Old"/></publisher>)"));
    EXPECT_EQ(info.dataReaders.at("R").entityFullName, "S::R");
    EXPECT_EQ(info.dataWriters.at("R").typeName, "Legacy");
    EXPECT_EQ(log.Count("debug", "Mapped reader #R - S::R to Topic name - Poses with Type definition - robot::Pose"),
              1u);
    EXPECT_EQ(log.Count("debug", "Mapped writer #R - S::R to Topic name - Old with Type definition - Legacy"), 1u);
}

TEST_F(DomainParticipantMapping, BrokenDefinitionsFailWithTheirReason) {
    // A fragment, the participant asked for and the complete text of the expected exception.
    struct Case {
        std::string body;
        std::string participantName;
        std::string message;
    };
    // Failures found while mapping the domain carry this prefix; those about the participant and
    // its endpoints do not. A few cases therefore need the prefix even though their body also
    // defines a participant.
    const std::string domainError = "MapDDSDomainConfiguration Error ";
    // Starts with a space. Messages that join the sentence without one are written out in full in
    // the table.
    const std::string check = " Make sure DDS configuration files are defined correctly";
    // Cases that concern the participant start from the valid domain library, so the domain part
    // cannot be what fails. The last two show that endpoints are identified by their own name
    // alone: reader R under subscribers A and B is a duplicate although A::R and B::R differ. An
    // empty body fails with nothing after the colon, as there is no library name to report.
    const std::vector<Case> cases{
        {kDomainLibrary, "noColons", "domainParticipantName is not in the correct format. Should be "
                                     "domain_participant_library::domain_participant"},
        {kDomainLibrary, "a::b::c", "domainParticipantName is not in the correct format. Should be "
                                    "domain_participant_library::domain_participant"},
        {kDomainLibrary, "PL::P", "Cannot find participantLibraryNode in provided dds files : PL"},
        {kDomainLibrary + Participant(""), "PL::Q", "Cannot find participant in provided dds files : PL::Q"},
        {kDomainLibrary + Participant("", ""), "",
         "No domain_ref attribute defined for the participant in provided dds files : PL::P"},
        {kDomainLibrary + Participant("", "LibD"), "", "domain is not in the correct format. Should be "
                                                       "domain_library::domain"},
        {Participant(""), "", domainError + "Cannot find domainLibraryNode in provided dds files : Lib"},
        {"", "", domainError + "Cannot find domainLibraryNode in provided dds files : "},
        {kDomainLibrary + Participant("", "Lib::Nope"), "",
         domainError + "Cannot find domainNode in provided dds files : Lib::Nope"},
        {R"(<domain_library name="L"><domain name="D"><register_type type_ref="X"/></domain></domain_library>)", "",
         domainError + "Found a null typeName in loaded DDS participant xml"},
        {R"(<domain_library name="L"><domain name="D"><register_type name="N"/></domain></domain_library>)", "",
         domainError + "Can't find a type definition for typeName N"},
        {R"(<domain_library name="L"><domain name="D"><topic register_type_ref="N"/></domain></domain_library>)", "",
         domainError + "Found a null topicName in loaded DDS participant xml"},
        {R"(<domain_library name="L"><domain name="D"><topic name="T"/></domain></domain_library>)", "",
         domainError + "Found a with typeRefName with Null name." + check},
        {R"(<domain_library name="L"><domain name="D"><topic name="T" register_type_ref="R"/></domain>
            </domain_library>)",
         "", domainError + "Can't find a matching TypeName to TypeRefName - R. Need to add to xml a tag "
                           "<register_type name=R type_ref=R/>"},
        {kDomainLibrary + Participant("<subscriber/>"), "", "Found a null subscriber name." + check},
        {kDomainLibrary + Participant("<publisher/>"), "", "Found a null publisher name." + check},
        {kDomainLibrary + Participant(R"(<subscriber name="S"><data_reader name="A" topic_ref="Poses"/></subscriber>
                                         <subscriber name="S"><data_reader name="B" topic_ref="Poses"/></subscriber>)"),
         "", "Duplicate subscriber definitions were found for - 'S'"},
        {kDomainLibrary + Participant(R"(<publisher name="P"/><publisher name="P"/>)"), "",
         "Duplicate publisher definitions were found for - 'P'"},
        {kDomainLibrary + Participant(R"(<subscriber name="S"><data_reader topic_ref="Poses"/></subscriber>)"), "",
         "Found a DataReader with null name." + check},
        {kDomainLibrary + Participant(R"(<subscriber name="S"><data_reader name="R"/></subscriber>)"), "",
         "Found a DataReader R with null topic.Make sure DDS configuration files are defined correctly"},
        {kDomainLibrary + Participant(R"(<subscriber name="S"><data_reader name="R" topic_ref="X"/></subscriber>)"),
         "", "Can't find a matching TopicName - X to DataReader - R .Make sure DDS configuration files are defined "
             "correctly"},
        {kDomainLibrary + Participant(R"(<publisher name="P"><data_writer topic_ref="Poses"/></publisher>)"), "",
         "Found a Datawriter with null name." + check},
        {kDomainLibrary + Participant(R"(<publisher name="P"><data_writer name="W"/></publisher>)"), "",
         "Found a Datawriter W with null topic.Make sure DDS configuration files are defined correctly"},
        {kDomainLibrary + Participant(R"(<publisher name="P"><data_writer name="W" topic_ref="X"/></publisher>)"), "",
         "Can't find a matching TopicName - X to Datawriter - W .Make sure DDS configuration files are defined "
         "correctly"},
        {kDomainLibrary + Participant(R"(<subscriber name="A"><data_reader name="R" topic_ref="Poses"/></subscriber>
                                         <subscriber name="B"><data_reader name="R" topic_ref="Old"/></subscriber>)"),
         "", "Duplicate endpoint definitions were found for DR - R"},
        {kDomainLibrary + Participant(R"(<publisher name="A"><data_writer name="W" topic_ref="Poses"/></publisher>
                                         <publisher name="B"><data_writer name="W" topic_ref="Old"/></publisher>)"),
         "", "Duplicate endpoint definitions were found for DW - W"},
    };
    for (const Case& test : cases) {
        // All cases share one assertion, so the body and participant name are attached to tell
        // which one failed.
        SCOPED_TRACE(test.body + " / " + test.participantName);
        // Compares the whole text. A body that unexpectedly maps shows up as "(mapped)" instead of
        // its message.
        EXPECT_EQ(Failure(test.body, test.participantName), test.message);
    }
}

TEST_F(DomainParticipantMapping, UnparsableFileFailsWithAnEmptyTextAfterLoggingTheReason) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    // The closing dds tag does not match the open element, so parsing fails. The exception text is
    // empty and the reason goes only to the log, which is searched next.
    EXPECT_EQ(Failure("<unclosed>"), "");
    bool logged = false;
    for (const CapturedLog::Record& record : log.Records()) {
        // Once true the flag stays true, so any one matching record is enough. Only the start of
        // the message is compared, since the part after "Error " depends on the parser.
        logged |= record.severity == "error" &&
                  record.message.rfind("Error parsing  " + (m_scratch.Path() / "participant.xml").string() +
                                           ". Error ",
                                       0) == 0;
    }
    EXPECT_TRUE(logged);
}

TEST_F(DomainParticipantMapping, WithAConfigurationTypesAndQosProfilesMustBeKnown) {
    EngineDDSConfig config(Zendrix::EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, {}, -1, "", false);
    // The set must hold the definitions of both types registered in the domain library. It is
    // looked up by type_ref, so robot::Pose is listed and the registered name Pose is not.
    config.m_typeNames = {"robot::Pose", "Legacy"};
    config.m_qosProfileNames.insert("Q::Known");
    // Uses a known profile at each of the five places that take one: participant, subscriber,
    // reader, publisher and writer. The reader also names a base in a nested element list; that
    // BuiltinQosLib profile is accepted although the test never adds it to the known names.
    const std::string qosUse = R"(
        <participant_qos base_name="Q::Known"/>
        <subscriber name="S"><subscriber_qos base_name="Q::Known"/>
          <data_reader name="R" topic_ref="Poses"><datareader_qos base_name="Q::Known">
            <base_name><element>BuiltinQosLib::Baseline</element></base_name></datareader_qos></data_reader>
        </subscriber>
        <publisher name="P"><publisher_qos base_name="Q::Known"/>
          <data_writer name="W" topic_ref="Old"><datawriter_qos base_name="Q::Known"/></data_writer></publisher>)";
    // Passing first with known names shows that the failures below come from the unknown profile
    // and not from the surrounding elements.
    EXPECT_EQ(Failure(kDomainLibrary + Participant(qosUse), "", &config), kSuccess);

    // One case for each of the five places with the base_name attribute, then one for the nested
    // element form, which has its own message.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<participant_qos base_name="Q::Unknown"/>)", "Cannot find participant base_name qos profile - 'Q::Unknown'"},
        {R"(<subscriber name="S"><subscriber_qos base_name="Q::Unknown"/></subscriber>)",
         "Cannot find subscriber base_name qos profile - 'Q::Unknown'"},
        {R"(<publisher name="P"><publisher_qos base_name="Q::Unknown"/></publisher>)",
         "Cannot find publisher base_name qos profile - 'Q::Unknown'"},
        {R"(<subscriber name="S"><data_reader name="R" topic_ref="Poses"><datareader_qos base_name="Q::Unknown"/>
            </data_reader></subscriber>)",
         "Cannot find base qos profile - 'Q::Unknown' for reader - 'R'"},
        {R"(<publisher name="P"><data_writer name="W" topic_ref="Poses"><datawriter_qos base_name="Q::Unknown"/>
            </data_writer></publisher>)",
         "Cannot find base qos profile - 'Q::Unknown' for writer - 'W'"},
        {R"(<participant_qos><base_name><element>Q::Unknown</element></base_name></participant_qos>)",
         "Cannot find base_name qos profile - 'Q::Unknown"},
    };
    for (const auto& [content, message] : cases) {
        SCOPED_TRACE(content);
        EXPECT_EQ(Failure(kDomainLibrary + Participant(content), "", &config), message);
        // Without a configuration nothing of this is checked.
        EXPECT_EQ(Failure(kDomainLibrary + Participant(content)), kSuccess);
    }

    // Assigning replaces the whole set, so robot::Pose is no longer known. The body has no
    // participant, which shows that types are checked while the domain is mapped, whether or not
    // an endpoint uses them.
    config.m_typeNames = {"Legacy"};
    EXPECT_EQ(Failure(kDomainLibrary, "", &config),
              "MapDDSDomainConfiguration Error Can't find a type in loaded type files: robot::Pose");
    EXPECT_EQ(Failure(kDomainLibrary), kSuccess);
}

// The search looks at direct children and needs both the element name and the attribute value to
// match.
TEST(PugiXMLUtils, FindsTheFirstChildWithThatNameAndAttributeValue) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<root><a name="x" n="1"/><b name="y"/><a name="y" n="2"/><a name="y" n="3"/>
                                        <a n="4"/></root>)"));
    const pugi::xml_node root = document.child("root");
    // The b element also has the name y but is passed over for its element name. Of the two a
    // elements with that value, the one with n="2" comes first.
    EXPECT_STREQ(PugiXMLUtils::find_child_by_name_and_attribute(root, "a", "name", "y").attribute("n").value(), "2");
    // pugixml returns an empty string for a missing attribute, so searching for an empty value
    // finds the a element that has no name at all.
    EXPECT_STREQ(PugiXMLUtils::find_child_by_name_and_attribute(root, "a", "name", "").attribute("n").value(), "4");
    // Values are compared with regard to case. A search without a match returns a null node, which
    // converts to false.
    EXPECT_FALSE(PugiXMLUtils::find_child_by_name_and_attribute(root, "a", "name", "Y"));
    EXPECT_FALSE(PugiXMLUtils::find_child_by_name_and_attribute(root, "c", "name", "x"));
}
