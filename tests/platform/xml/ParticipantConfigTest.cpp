/*
 * Loads DDS-XML and checks the ParticipantConfig that QosProvider builds from it: the domain,
 * topics, publishers and subscribers, and the QoS they end up with. The fixture's tests use one
 * participant from a file, loaded afresh for each test, while the two free tests bring their own
 * XML as a string. In both, SetProviderParams has to come before CreateParticipantConfig, which
 * finds the participant by its library and name and resolves the types of its topics. A
 * participant or type that cannot be found surfaces there as std::runtime_error.
 */
#include "platform/xml/QosProvider.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

class MonitorParticipantTest : public testing::Test {
protected:
    void SetUp() override {
        // The first list holds documents as text, the second holds files. An exception from this
        // call or the next is a fatal failure in SetUp, so the test body does not run on a
        // half-built config.
        provider.SetProviderParams({{}, {std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/app/participant.xml"}});
        config = provider.CreateParticipantConfig("AppParticipants::Monitor");
    }
    QosProvider provider;
    ParticipantConfig config;
};

TEST_F(MonitorParticipantTest, DomainAndParticipantQos) {
    EXPECT_EQ(provider.ParticipantNames(), std::vector<std::string>{"AppParticipants::Monitor"});
    EXPECT_EQ(provider.DomainNames(), std::vector<std::string>{"AppDomains::Plant"});
    EXPECT_EQ(config.name, "AppParticipants::Monitor");
    EXPECT_EQ(config.domainName, "AppDomains::Plant");
    EXPECT_EQ(config.domainId, 7);
    EXPECT_EQ(config.qos.entityName, "PlantMonitor");
}

TEST_F(MonitorParticipantTest, TopicsCarryTheirRegisteredTypesAndQos) {
    // ASSERT rather than EXPECT, since the lines below index into the vector.
    ASSERT_EQ(config.topics.size(), 2u);
    EXPECT_EQ(config.topics[0].name, "AllTypesTopic");
    EXPECT_EQ(config.topics[0].registeredTypeName, "rich::AllTypes");
    // Compares the two TypePtr values and not the contents as SameType does, so the topic must
    // hold the very type that the provider hands out.
    EXPECT_EQ(config.topics[0].type, provider.Type("rich::AllTypes"));
    EXPECT_EQ(config.topics[1].name, "StatusTopic");
    EXPECT_EQ(config.topics[1].type->Name(), "Heartbeat");
    EXPECT_EQ(config.topics[1].qos.durability, DurabilityKind::TRANSIENT_LOCAL); // Pattern.Status
    EXPECT_EQ(config.topics[1].qos.reliability.kind, ReliabilityKind::RELIABLE);
}

TEST_F(MonitorParticipantTest, TwoPublishersWithTheirWriters) {
    ASSERT_EQ(config.publishers.size(), 2u);
    const PublisherConfig& command = config.publishers[0];
    EXPECT_EQ(command.name, "CommandPublisher");
    ASSERT_EQ(command.dataWriters.size(), 1u);
    const EndpointConfig& writer = command.dataWriters[0];
    EXPECT_EQ(writer.name, "AllTypesWriter");
    EXPECT_EQ(writer.topicName, "AllTypesTopic");
    EXPECT_EQ(writer.qos.entityName, "AllTypesWriter");
    // Telemetry alone gives a depth of 20, so 30 shows that the writer's own element is applied
    // over the profile.
    EXPECT_EQ(writer.qos.history.depth, 30);                           // its own setting
    EXPECT_EQ(writer.qos.ownership, OwnershipKind::EXCLUSIVE);         // AppLib::Telemetry
    EXPECT_EQ(writer.qos.durability, DurabilityKind::TRANSIENT_LOCAL); // AppLib::Durable
    EXPECT_EQ(writer.qos.reliability.kind, ReliabilityKind::RELIABLE); // built-in base

    const PublisherConfig& status = config.publishers[1];
    EXPECT_EQ(status.name, "StatusPublisher");
    EXPECT_EQ(status.qos.partition, std::vector<std::string>{"plant"});
    ASSERT_EQ(status.dataWriters.size(), 1u);
    // No QoS element: the default profile applies.
    EXPECT_EQ(status.dataWriters[0].qos.history.depth, 20);
}

TEST_F(MonitorParticipantTest, SubscriberWithTwoReaders) {
    ASSERT_EQ(config.subscribers.size(), 1u);
    const SubscriberConfig& subscriber = config.subscribers[0];
    EXPECT_EQ(subscriber.name, "Subscriber");
    ASSERT_EQ(subscriber.dataReaders.size(), 2u);
    const EndpointConfig& allTypes = subscriber.dataReaders[0];
    EXPECT_EQ(allTypes.qos.reliability.kind, ReliabilityKind::BEST_EFFORT); // default profile Telemetry
    // AllTypesTopic misses the topic filter of AppLib::Durable, which Telemetry builds on, so its
    // transient-local setting stays out.
    EXPECT_EQ(allTypes.qos.durability, DurabilityKind::VOLATILE);
    const EndpointConfig& status = subscriber.dataReaders[1];
    EXPECT_EQ(status.name, "StatusReader");
    // Default profile first, then AppLib::Durable whose topic filter matches StatusTopic.
    EXPECT_EQ(status.qos.durability, DurabilityKind::TRANSIENT_LOCAL);
    // This line proves the order. The default profile gives StatusTopic transient-local durability
    // as well, but BEST_EFFORT reliability, which Durable has to overwrite with RELIABLE.
    EXPECT_EQ(status.qos.reliability.kind, ReliabilityKind::RELIABLE);
}

TEST(ParticipantInheritance, DerivedParticipantTakesDomainQosAndEntitiesOfItsBaseAndAddsTopics) {
    const std::string document = R"(<dds>
  <types><struct name="T"><member name="x" type="int32"/></struct></types>
  <domain_library name="D"><domain name="Zero"><register_type name="T" type_ref="T"/>
    <topic name="A" register_type_ref="T"/></domain></domain_library>
  <domain_participant_library name="P">
    <domain_participant name="Base" domain_ref="D::Zero">
      <participant_qos><participant_name><name>BaseName</name></participant_name></participant_qos>
      <publisher name="Pub"><data_writer name="W1" topic_ref="A"/></publisher>
      <subscriber name="Sub"><data_reader name="R1" topic_ref="A"/></subscriber>
    </domain_participant>
    <domain_participant name="Derived" base_name="Base">
      <register_type name="Own" type_ref="T"/>
      <topic name="B" register_type_ref="Own"/>
      <subscriber name="Sub"><data_reader name="R2" topic_ref="A"/><data_reader name="R3" topic_ref="B"/></subscriber>
      <subscriber name="Extra"/>
    </domain_participant>
  </domain_participant_library>
</dds>)";
    QosProvider provider;
    provider.SetProviderParams({{document}, {}});
    const ParticipantConfig config = provider.CreateParticipantConfig("P::Derived");
    EXPECT_EQ(config.domainName, "D::Zero");
    EXPECT_EQ(config.qos.entityName, "BaseName");
    ASSERT_EQ(config.publishers.size(), 1u);
    EXPECT_EQ(config.publishers[0].dataWriters[0].name, "W1");
    // Base and Derived both have a subscriber named Sub, and the two fill one slot: Derived's
    // takes the place of Base's, so the first reader is R2 and not R1. Extra is a new name and is
    // appended.
    ASSERT_EQ(config.subscribers.size(), 2u);
    EXPECT_EQ(config.subscribers[0].dataReaders[0].name, "R2");
    EXPECT_EQ(config.subscribers[0].dataReaders[1].topicName, "B");
    // A comes from the domain D::Zero and B from Derived, with the domain's topic in front.
    ASSERT_EQ(config.topics.size(), 2u);
    EXPECT_EQ(config.topics[1].registeredTypeName, "Own");
    EXPECT_EQ(config.topics[1].type->Name(), "T");
    EXPECT_EQ(config.subscribers[1].name, "Extra");
    EXPECT_THROW(provider.CreateParticipantConfig("P::Missing"), std::runtime_error);
}

// The register_type has no type_ref, so its own name also serves as the name of the type. Loading
// accepts that the type is absent; CreateParticipantConfig is what refuses it.
TEST(ParticipantTypes, RegisteredTypeDefinedElsewhereIsNeededOnlyWhenBuilding) {
    const std::string document = R"(<dds>
  <domain_library name="D"><domain name="Zero"><register_type name="KeyedSeq" kind="userGenerated"/>
    <topic name="DDSPerfRDataKS" register_type_ref="KeyedSeq"/></domain></domain_library>
  <domain_participant_library name="P">
    <domain_participant name="Perf" domain_ref="D::Zero">
      <subscriber name="Subscriber"><data_reader name="R" topic_ref="DDSPerfRDataKS"/></subscriber>
    </domain_participant>
  </domain_participant_library>
</dds>)";
    QosProvider provider;
    provider.SetProviderParams({{document}, {}});
    try {
        provider.CreateParticipantConfig("P::Perf");
        // FAIL leaves the test at once, so the second load is tried only after the expected
        // exception.
        FAIL() << "a type that no document defines must be refused";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "string profile #1:2: <register_type name=\"KeyedSeq\">: type KeyedSeq is defined by "
                     "no loaded DDS-XML document");
    }
    // The same document now loads beside a file that defines KeyedSeq, so a registered type may
    // come from another source of the same call. The earlier failure leaves the provider usable.
    provider.SetProviderParams({{document}, {std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/ddsperf/ddsperf_types.xml"}});
    EXPECT_EQ(provider.CreateParticipantConfig("P::Perf").topics[0].type->Name(), "KeyedSeq");
}

} // namespace
