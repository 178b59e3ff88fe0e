// The static topic-to-type query on a participant definition file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace fs = std::filesystem;
using Zendrix::Orvanta;

namespace {

const fs::path kParticipantFile = fs::path(ZENDRIX_TEST_DATA_DIR) / "config2" / "participant" / "system.xml";

// Returns the message of the failure, or a text that none of the expected messages equals, so an
// unexpected success fails the comparison. Only std::runtime_error is caught; an exception of
// another type leaves the helper and fails the test.
std::string FailureOf(const std::string& path) {
    try {
        Orvanta::GetTopicNameToTypeNameMap(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

} // namespace

// The types live in an included file that nothing loads, and the QoS profiles are not checked either.
TEST(TopicNameToTypeNameMap, ParticipantFileGivesItsTopicsSortedByName) {
    const std::map<std::string, std::string> topics = Orvanta::GetTopicNameToTypeNameMap(kParticipantFile.string());
    EXPECT_EQ(topics, (std::map<std::string, std::string>{{"JointCommands", "robot::JointCommand"},
                                                          {"Poses", "robot::Pose"}}));
}

TEST(TopicNameToTypeNameMap, RelativePathIsResolvedAgainstTheWorkingDirectory) {
    ScratchDirectory scratch;
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is read. Z is declared before A on purpose: the last check expects A first,
    // because the map sorts by topic name and does not keep file order.
    std::ofstream(scratch.Path() / "p.xml") << R"(<dds><domain_library name="L"><domain name="D">
        <register_type name="T" type_ref="T"/><topic name="Z" register_type_ref="T"/>
        <topic name="A" register_type_ref="T"/></domain></domain_library></dds>)";
    // From here on the bare name "p.xml" refers to the file just written.
    scratch.EnterAsWorkingDirectory();
    const std::map<std::string, std::string> topics = Orvanta::GetTopicNameToTypeNameMap("p.xml");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics.begin()->first, "A");
}

TEST(TopicNameToTypeNameMap, MissingFileFailsBehindTheOperationsPrefix) {
    ScratchDirectory scratch;
    const std::string path = (scratch.Path() / "absent.xml").string();
    // The inner reason also appears at the end of the wrapped message, so it is built once and
    // used for both.
    const std::string inner = "GetTopicNameToTypeNameMap directory / file " + path + " doesn't exist";
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EXPECT_EQ(FailureOf(path), "GetTopicNameToTypeNameMap dissection error with " + path + " . Error: " + inner);
    // One failure leaves two error records, the bare reason and the wrapped text. The wrapped one
    // contains the inner text too, so a count of 1 means that records are matched whole, not by
    // substring.
    EXPECT_EQ(log.Count("error", inner), 1u);
    EXPECT_EQ(log.Count("error", "GetTopicNameToTypeNameMap dissection error with " + path + " . Error: " + inner), 1u);
}

TEST(TopicNameToTypeNameMap, FolderAndBrokenFilesFail) {
    ScratchDirectory scratch;
    const std::string folder = scratch.Path().string();
    // The folder exists, so it passes the existence check and is refused at the next one, which
    // wants a regular file.
    EXPECT_THAT(FailureOf(folder), ::testing::HasSubstr("GetTopicNameToTypeNameMap" + folder + " isn't  a file"));

    const std::string unparsable = (scratch.Path() / "broken.xml").string();
    // The elements are left open, so reading stops at the XML parser and the expected message has
    // nothing after "Error: ".
    std::ofstream(unparsable) << "<dds><domain_library>";
    EXPECT_EQ(FailureOf(unparsable), "GetTopicNameToTypeNameMap dissection error with " + unparsable + " . Error: ");

    const std::string noDomain = (scratch.Path() / "qos.xml").string();
    // This file is well-formed and gets past the parser. It fails in the next step, the search for
    // a domain library, and that step's own text follows the prefix.
    std::ofstream(noDomain) << "<dds><qos_library name=\"Q\"/></dds>";
    EXPECT_EQ(FailureOf(noDomain), "GetTopicNameToTypeNameMap dissection error with " + noDomain +
                                       " . Error: MapDDSDomainConfiguration Error Cannot find domainLibraryNode in "
                                       "provided dds files : ");
}
