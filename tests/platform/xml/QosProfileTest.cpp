/*
 * Resolves QoS profiles through QosProvider and checks the resulting policies, for profiles from a
 * participant file, for built-in ones and for a provider with no documents. A profile starts from
 * its base and overrides it level by level; settings with a topic filter join in only when the
 * topic name given to the lookup matches. A setting that the QoS model has no field for lands in
 * the policies' unknown list and is reported through the callback given to the constructor. The
 * last test exercises the topic pattern matching by itself.
 */
#include "platform/xml/BuiltinQosProfiles.h"
#include "platform/xml/QosProfileLibrary.h"
#include "platform/xml/QosProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace platform;

namespace {

const std::string PARTICIPANT_FILE = std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/app/participant.xml";

class AppQosTest : public testing::Test {
protected:
    void SetUp() override { provider.SetProviderParams({{}, {PARTICIPANT_FILE}}); }
    // Declared before provider, whose callback writes to it: members are built in this order and
    // destroyed in reverse, so the vector outlives the callback.
    std::vector<std::string> notes;
    QosProvider provider{[this](const std::string& note) { notes.push_back(note); }};
};

// The chain runs from KeepLastReliable through Reliable and Durable to Telemetry, and the level
// nearest to Telemetry wins. The depth is 10 in Reliable and 20 in Telemetry, so the writer gets
// 20, while the deadline from Reliable passes through unchanged.
TEST_F(AppQosTest, ThreeLevelsOfInheritanceStandingOnABuiltinProfile) {
    const QosPolicies writer = provider.ProfileQos("AppLib::Telemetry", QosEntityKind::DATAWRITER);
    EXPECT_EQ(writer.reliability.kind, ReliabilityKind::RELIABLE);   // built-in KeepLastReliable
    EXPECT_EQ(writer.history.kind, HistoryKind::KEEP_LAST);          // built-in KeepLastReliable
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(writer.deadline, (QosDuration{2, 500000000}));         // Reliable
    EXPECT_EQ(writer.durability, DurabilityKind::TRANSIENT_LOCAL);   // Durable
    EXPECT_EQ(writer.resourceLimits.maxSamples, 100);                // Durable
    EXPECT_EQ(writer.resourceLimits.maxInstances, LENGTH_UNLIMITED); // Durable
    EXPECT_EQ(writer.history.depth, 20);                             // Telemetry over Reliable's 10
    EXPECT_EQ(writer.ownership, OwnershipKind::EXCLUSIVE);
    EXPECT_EQ(writer.ownershipStrength, 5);
}

TEST_F(AppQosTest, TopicFilterSelectsTheMatchingReaderQos) {
    const QosPolicies status = provider.ProfileQos("AppLib::Durable", QosEntityKind::DATAREADER, "StatusTopic");
    EXPECT_EQ(status.durability, DurabilityKind::TRANSIENT_LOCAL);
    EXPECT_EQ(status.history.depth, 10);
    // Same profile and entity kind, different topic. Missing the filter is no error; it leaves the
    // durability at VOLATILE.
    const QosPolicies other = provider.ProfileQos("AppLib::Durable", QosEntityKind::DATAREADER, "AllTypesTopic");
    EXPECT_EQ(other.durability, DurabilityKind::VOLATILE);
    EXPECT_EQ(other.reliability.kind, ReliabilityKind::RELIABLE);
}

TEST_F(AppQosTest, DefaultProfileGivesTheReaderQosOfATopic) {
    const QosPolicies reader = provider.DataReaderQosWithTopicName("StatusTopic");
    EXPECT_EQ(reader.reliability.kind, ReliabilityKind::BEST_EFFORT); // DDS_ prefix accepted
    EXPECT_EQ(reader.durability, DurabilityKind::TRANSIENT_LOCAL);
    EXPECT_EQ(reader.partition, (std::vector<std::string>{"alpha", "beta*"}));
    // Without a topic name the filtered setting does not apply, so the same default profile yields
    // VOLATILE where StatusTopic got TRANSIENT_LOCAL.
    EXPECT_EQ(provider.DataReaderQos().durability, DurabilityKind::VOLATILE);
    EXPECT_EQ(provider.DataWriterQos().history.depth, 20);
}

TEST_F(AppQosTest, PlatformSpecificSettingsAreKeptAsUnknownAndReported) {
    const QosPolicies writer = provider.ProfileQos("AppLib::Reliable", QosEntityKind::DATAWRITER);
    ASSERT_EQ(writer.unknown.size(), 1u);
    EXPECT_EQ(writer.unknown[0].path, "publish_mode/kind");
    EXPECT_EQ(writer.unknown[0].location, PARTICIPANT_FILE + ":25");
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
        return note.find("publish_mode/kind") != std::string::npos;
    }));
}

TEST(UnmodelledSections, AreReportedAndIgnored) {
    std::vector<std::string> notes;
    QosProvider provider([&](const std::string& note) { notes.push_back(note); });
    provider.SetProviderParams({{"<dds>\n<application_library name=\"A\"/>\n<qos_library name=\"L\">"
                                 "<datawriter_qos name=\"Loose\"/></qos_library></dds>"},
                                {}});
    // Compares the whole list, so an additional note or another order fails as well.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "string profile #1:2: <application_library name=\"A\">: section not modelled; ignored",
                         "string profile #1:3: <datawriter_qos name=\"Loose\">: not a qos_profile; not modelled"}));
}

// With no documents there is no default profile. A lookup by topic name then throws, whereas the
// plain lookups fall back to the DDS defaults, which differ by entity: best effort for readers,
// reliable for writers.
TEST(NoDefaultProfile, TopicQosLookupThrowsAndTheDefaultIsTheDdsDefault) {
    QosProvider provider;
    EXPECT_THROW(provider.DataReaderQosWithTopicName("Any"), std::runtime_error);
    EXPECT_EQ(provider.DataReaderQos().reliability.kind, ReliabilityKind::BEST_EFFORT);
    EXPECT_EQ(provider.DataWriterQos().reliability.kind, ReliabilityKind::RELIABLE);
}

TEST(BuiltinQosProfiles, FortyTwoNamesAllKnownUnderBothLibraryPrefixes) {
    QosProvider provider;
    const std::vector<std::string>& names = BuiltinQosProfileNames();
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(names.front(), "BuiltinQosLib::Baseline");
    EXPECT_EQ(names.back(), "BuiltinQosLib::Pattern.LastValueCache");
    for (const std::string& name : names) {
        EXPECT_TRUE(provider.HasQosProfile(name)) << name;
        // substr keeps the name from the colons on, so BuiltinQosLib::Baseline becomes
        // BuiltinQosLibExp::Baseline.
        const std::string experimental = "BuiltinQosLibExp" + name.substr(name.find("::"));
        EXPECT_TRUE(provider.HasQosProfile(experimental)) << experimental;
    }
}

TEST(BuiltinQosProfiles, EachGivesThePoliciesItsNamePromises) {
    const struct {
        const char* profile;
        ReliabilityKind reliability;
        HistoryKind history;
        DurabilityKind durability;
    } cases[] = {
        {"Generic.Common", ReliabilityKind::BEST_EFFORT, HistoryKind::KEEP_LAST, DurabilityKind::VOLATILE},
        {"Baseline.6.1.0", ReliabilityKind::BEST_EFFORT, HistoryKind::KEEP_LAST, DurabilityKind::VOLATILE},
        {"Generic.BestEffort", ReliabilityKind::BEST_EFFORT, HistoryKind::KEEP_LAST, DurabilityKind::VOLATILE},
        {"Generic.StrictReliable", ReliabilityKind::RELIABLE, HistoryKind::KEEP_ALL, DurabilityKind::VOLATILE},
        {"Generic.StrictReliable.LargeData.SlowFlow", ReliabilityKind::RELIABLE, HistoryKind::KEEP_ALL,
         DurabilityKind::VOLATILE},
        {"Generic.KeepLastReliable", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST, DurabilityKind::VOLATILE},
        {"Generic.KeepLastReliable.TransientLocal", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST,
         DurabilityKind::TRANSIENT_LOCAL},
        {"Generic.KeepLastReliable.Transient", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST,
         DurabilityKind::TRANSIENT},
        {"Generic.KeepLastReliable.Persistent", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST,
         DurabilityKind::PERSISTENT},
        {"Pattern.PeriodicData", ReliabilityKind::BEST_EFFORT, HistoryKind::KEEP_LAST, DurabilityKind::VOLATILE},
        {"Pattern.Streaming", ReliabilityKind::BEST_EFFORT, HistoryKind::KEEP_LAST, DurabilityKind::VOLATILE},
        {"Pattern.ReliableStreaming", ReliabilityKind::RELIABLE, HistoryKind::KEEP_ALL, DurabilityKind::VOLATILE},
        {"Pattern.Event", ReliabilityKind::RELIABLE, HistoryKind::KEEP_ALL, DurabilityKind::VOLATILE},
        {"Pattern.AlarmEvent", ReliabilityKind::RELIABLE, HistoryKind::KEEP_ALL, DurabilityKind::VOLATILE},
        {"Pattern.Status", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST, DurabilityKind::TRANSIENT_LOCAL},
        {"Pattern.AlarmStatus", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST, DurabilityKind::TRANSIENT_LOCAL},
        {"Pattern.LastValueCache", ReliabilityKind::RELIABLE, HistoryKind::KEEP_LAST, DurabilityKind::TRANSIENT_LOCAL},
    };
    QosProvider provider;
    for (const auto& expected : cases) {
        // Writers are not in this list. Their DDS default is RELIABLE, so the BEST_EFFORT rows of
        // the table speak for readers and topics.
        for (const QosEntityKind kind : {QosEntityKind::DATAREADER, QosEntityKind::TOPIC}) {
            const QosPolicies qos = provider.ProfileQos(std::string("BuiltinQosLib::") + expected.profile, kind);
            EXPECT_EQ(qos.reliability.kind, expected.reliability) << expected.profile;
            EXPECT_EQ(qos.history.kind, expected.history) << expected.profile;
            EXPECT_EQ(qos.durability, expected.durability) << expected.profile;
            EXPECT_EQ(qos.resourceLimits.maxSamples, LENGTH_UNLIMITED) << expected.profile;
            // Depth has a meaning only under KEEP_LAST, so the KEEP_ALL rows are not held to a
            // value.
            if (expected.history == HistoryKind::KEEP_LAST) EXPECT_EQ(qos.history.depth, 1) << expected.profile;
        }
    }
}

TEST(QosProfileNames, UserProfilesInDocumentOrderThenBuiltins) {
    QosProvider provider;
    provider.SetProviderParams({{}, {PARTICIPANT_FILE}});
    const std::vector<std::string> names = provider.QosProfileNames();
    // Three profiles from the file plus the 42 built-in ones. It is an ASSERT because begin() + 3
    // below needs at least three elements.
    ASSERT_GE(names.size(), 45u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"AppLib::Reliable", "AppLib::Durable", "AppLib::Telemetry"}));
    EXPECT_THROW(provider.ProfileQos("AppLib::Missing", QosEntityKind::DATAWRITER), std::runtime_error);
}

TEST(TopicFilter, CommaSeparatedShellPatterns) {
    EXPECT_TRUE(TopicFilterMatches("Status*", "StatusTopic"));
    // The blank after the comma is skipped, so the second pattern is Status* without a leading
    // space.
    EXPECT_TRUE(TopicFilterMatches("Cmd?, Status*", "StatusTopic"));
    EXPECT_TRUE(TopicFilterMatches("Cmd?,Other", "Cmd1"));
    // A pattern has to cover the whole name. The ? stands for one character, so Cmd1 fits and
    // Cmd12 has a 2 left over.
    EXPECT_FALSE(TopicFilterMatches("Cmd?", "Cmd12"));
    EXPECT_FALSE(TopicFilterMatches("", "Anything"));
}

} // namespace
