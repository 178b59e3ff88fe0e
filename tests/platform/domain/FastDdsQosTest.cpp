// Our QoS record as Fast DDS QoS: the policies the DDS-XML files set reach the Fast DDS entities.
#include <gtest/gtest.h>

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>

#include "platform/domain/FastDdsQos.h"
#include "platform/domain/RepresentationTransportDescriptor.h"

namespace platform {
namespace {

namespace fdds = eprosima::fastdds::dds;

// Sets policies to recognizable values, so that one that is not carried over shows up as a Fast
// DDS default.
TEST(FastDdsQosTest, WriterPoliciesAreCarriedOver) {
    QosPolicies qos = QosPolicies::Defaults(QosEntityKind::DATAWRITER);
    // Durations are seconds and nanoseconds, so this blocking time is 1 s and 500 ns.
    qos.reliability = {ReliabilityKind::RELIABLE, {1, 500}};
    qos.durability = DurabilityKind::TRANSIENT_LOCAL;
    qos.history = {HistoryKind::KEEP_LAST, 30};
    qos.deadline = {2, 500000000};
    qos.ownership = OwnershipKind::EXCLUSIVE;
    qos.ownershipStrength = 5;
    qos.liveliness = {LivelinessKind::MANUAL_BY_TOPIC, {4, 0}};
    qos.autodisposeUnregisteredInstances = false;
    const fdds::DataWriterQos writer = ToDataWriterQos(qos);
    EXPECT_EQ(writer.reliability().kind, fdds::RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(writer.reliability().max_blocking_time, eprosima::fastrtps::Duration_t(1, 500));
    EXPECT_EQ(writer.durability().kind, fdds::TRANSIENT_LOCAL_DURABILITY_QOS);
    EXPECT_EQ(writer.history().kind, fdds::KEEP_LAST_HISTORY_QOS);
    EXPECT_EQ(writer.history().depth, 30);
    EXPECT_EQ(writer.deadline().period, eprosima::fastrtps::Duration_t(2, 500000000));
    EXPECT_EQ(writer.ownership().kind, fdds::EXCLUSIVE_OWNERSHIP_QOS);
    EXPECT_EQ(writer.ownership_strength().value, 5u);
    EXPECT_EQ(writer.liveliness().kind, fdds::MANUAL_BY_TOPIC_LIVELINESS_QOS);
    // The announcement period has no counterpart in our record and is derived. It must be shorter
    // than the 4 s lease, or the lease could run out between two announcements.
    EXPECT_LT(writer.liveliness().announcement_period, writer.liveliness().lease_duration);
    EXPECT_FALSE(writer.writer_data_lifecycle().autodispose_unregistered_instances);
    // A writer offers exactly one representation, while the reader below lists the ones it
    // accepts.
    EXPECT_EQ(writer.representation().m_value, std::vector{fdds::XCDR_DATA_REPRESENTATION});
    // No lifespan was set above, so samples must not expire.
    EXPECT_EQ(writer.lifespan().duration, eprosima::fastrtps::c_TimeInfinite);
}

TEST(FastDdsQosTest, ReaderAcceptsBothEncodingsAndKeepsItsPolicies) {
    QosPolicies qos = QosPolicies::Defaults(QosEntityKind::DATAREADER);
    qos.reliability.kind = ReliabilityKind::RELIABLE;
    // The depth has no effect beside KEEP_ALL.
    qos.history = {HistoryKind::KEEP_ALL, 1};
    qos.timeBasedFilter = {0, 100000000};
    qos.destinationOrder = DestinationOrderKind::BY_SOURCE_TIMESTAMP;
    const fdds::DataReaderQos reader = ToDataReaderQos(qos);
    EXPECT_EQ(reader.reliability().kind, fdds::RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(reader.history().kind, fdds::KEEP_ALL_HISTORY_QOS);
    EXPECT_EQ(reader.time_based_filter().minimum_separation, eprosima::fastrtps::Duration_t(0, 100000000));
    EXPECT_EQ(reader.destination_order().kind, fdds::BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS);
    // Fast DDS keeps the accepted representations of a reader inside its type consistency policy.
    // The comparison covers the order too: XCDR first, XCDR2 second.
    EXPECT_EQ(reader.type_consistency().representation.m_value,
              (std::vector{fdds::XCDR_DATA_REPRESENTATION, fdds::XCDR2_DATA_REPRESENTATION}));
}

// Late joiners are then served from the history of the writer itself, so the samples last only as
// long as the writer does.
TEST(FastDdsQosTest, DurabilityWithoutAPersistenceServiceIsServedAsTransientLocal) {
    for (const DurabilityKind kind : {DurabilityKind::TRANSIENT, DurabilityKind::PERSISTENT}) {
        QosPolicies qos = QosPolicies::Defaults(QosEntityKind::DATAWRITER);
        qos.durability = kind;
        EXPECT_EQ(ToDataWriterQos(qos).durability().kind, fdds::TRANSIENT_LOCAL_DURABILITY_QOS);
    }
}

TEST(FastDdsQosTest, ResourceLimitsBecomeWhatFastDdsAccepts) {
    // Each case gives limits in our record and the three values expected in the Fast DDS policy,
    // where 0 stands for no limit.
    struct Case {
        ResourceLimitsPolicy given;
        int32_t samples, instances, perInstance;
    };
    // Fast DDS wants max_samples to cover max_instances times max_samples_per_instance. In the
    // third case 10 * 20 = 200 exceeds the given 100, so 200 is expected; in the fourth 10 * 400 =
    // 4000 fits into 5000, which stays.
    const Case cases[] = {
        {{LENGTH_UNLIMITED, LENGTH_UNLIMITED, LENGTH_UNLIMITED}, 0, 0, 0},
        {{100, LENGTH_UNLIMITED, LENGTH_UNLIMITED}, 0, 0, 0},  // a cap beside unlimited instances is lifted
        {{100, 10, 20}, 200, 10, 20},                          // raised to cover every instance's samples
        {{5000, 10, 400}, 5000, 10, 400},                      // consistent limits stay
        {{LENGTH_UNLIMITED, 4, 8}, 0, 4, 8},
    };
    for (const Case& c : cases) {
        QosPolicies qos = QosPolicies::Defaults(QosEntityKind::DATAREADER);
        qos.resourceLimits = c.given;
        const fdds::ResourceLimitsQosPolicy limits = ToDataReaderQos(qos).resource_limits();
        EXPECT_EQ(limits.max_samples, c.samples) << c.given.maxSamples;
        EXPECT_EQ(limits.max_instances, c.instances) << c.given.maxSamples;
        EXPECT_EQ(limits.max_samples_per_instance, c.perInstance) << c.given.maxSamples;
    }
}

TEST(FastDdsQosTest, AReadersHistoryWithoutLimitsIsBoundedInAWayFastDdsAccepts) {
    // The expected limits depend on the key, on the history and on what the profile gave, so each
    // case states all three.
    struct Case {
        const char* what;
        bool keyed;
        HistoryKind history;
        int32_t depth;
        ResourceLimitsPolicy given;
        int32_t samples, instances, perInstance;
    };
    constexpr int32_t U = LENGTH_UNLIMITED;
    // With a key the number of instances stays open, so only the samples of each instance are
    // bounded and the total stays unlimited. Without a key there is one instance, and 1 * 1024
    // bounds the total as well. A keep-last depth of 3000 raises the bound from 1024 to 3000,
    // since an instance must be able to hold its depth.
    const Case cases[] = {
        {"keyed keep-all: per instance", true, HistoryKind::KEEP_ALL, 1, {U, U, U}, 0, 0, 1024},
        {"keyed keep-last deeper than the bound", true, HistoryKind::KEEP_LAST, 3000, {U, U, U}, 0, 0, 3000},
        {"unkeyed: its one instance", false, HistoryKind::KEEP_ALL, 1, {U, U, U}, 1024, 1, 1024},
        {"unkeyed keep-last", false, HistoryKind::KEEP_LAST, 1, {U, U, U}, 1024, 1, 1024},
        {"the profile's own bounds stay", true, HistoryKind::KEEP_ALL, 1, {5000, 10, 400}, 5000, 10, 400},
        {"a per-instance bound stays", true, HistoryKind::KEEP_ALL, 1, {U, U, 50}, 0, 0, 50},
    };
    for (const Case& c : cases) {
        QosPolicies qos = QosPolicies::Defaults(QosEntityKind::DATAREADER);
        qos.history = {c.history, c.depth};
        qos.resourceLimits = c.given;
        fdds::DataReaderQos reader = ToDataReaderQos(qos);
        // Works in place on the converted QoS, so it has to come after ToDataReaderQos(). It fills
        // in limits only where the profile left them open.
        BoundReaderHistory(reader, c.keyed, 1024);
        const fdds::ResourceLimitsQosPolicy& limits = reader.resource_limits();
        EXPECT_EQ(limits.max_samples, c.samples) << c.what;
        EXPECT_EQ(limits.max_instances, c.instances) << c.what;
        EXPECT_EQ(limits.max_samples_per_instance, c.perInstance) << c.what;
        // What Fast DDS 2.9 insists on: a finite max_samples beside finite instances that it covers, and no more
        // samples allocated up front than it.
        if (limits.max_samples > 0) {
            EXPECT_LE(limits.allocated_samples, limits.max_samples) << c.what;
            EXPECT_GT(limits.max_instances, 0) << c.what;
            // The product is formed in 64 bits, as two large 32-bit limits could overflow.
            EXPECT_GE(int64_t{limits.max_samples}, int64_t{limits.max_instances} * limits.max_samples_per_instance)
                << c.what;
        }
    }
}

TEST(FastDdsQosTest, PublisherAndParticipantSettings) {
    QosPolicies publisherQos = QosPolicies::Defaults(QosEntityKind::PUBLISHER);
    publisherQos.partition = {"plant", "beta*"};
    // The DDS default is true, so false shows that the setting was really carried over.
    publisherQos.autoenableCreatedEntities = false;
    const fdds::PublisherQos publisher = ToPublisherQos(publisherQos);
    EXPECT_EQ(publisher.partition().names(), (std::vector<std::string>{"plant", "beta*"}));
    EXPECT_FALSE(publisher.entity_factory().autoenable_created_entities);

    const fdds::DomainParticipantQos participant =
        ToParticipantQos(QosPolicies::Defaults(QosEntityKind::PARTICIPANT), "PlantMonitor");
    EXPECT_EQ(participant.name().to_string(), "PlantMonitor");
    // With the built-in transports off, the list of user transports is the whole set the
    // participant uses.
    EXPECT_FALSE(participant.transport().use_builtin_transports);
    // Stops the test here if the list is empty, because front() below needs an element.
    ASSERT_EQ(participant.transport().user_transports.size(), 1u);
    EXPECT_NE(dynamic_cast<eprosima::fastdds::rtps::UDPv4TransportDescriptor*>(
                  participant.transport().user_transports.front().get()),
              nullptr);

    // With the participant's writer representations, UDPv4 goes through the transport that announces them.
    const auto writers = std::make_shared<WriterRepresentations>();
    const fdds::DomainParticipantQos announcing =
        ToParticipantQos(QosPolicies::Defaults(QosEntityKind::PARTICIPANT), "PlantMonitor", writers);
    ASSERT_EQ(announcing.transport().user_transports.size(), 1u);
    const auto* chained =
        dynamic_cast<RepresentationTransportDescriptor*>(announcing.transport().user_transports.front().get());
    ASSERT_NE(chained, nullptr);
    // Compares the pointers: the descriptor must share the very object the participant fills, as a
    // copy would miss writers added later.
    EXPECT_EQ(chained->Writers(), writers);
    // The UDPv4 descriptor is still there, one level down, as the transport that the chaining one
    // passes its traffic to.
    EXPECT_NE(dynamic_cast<eprosima::fastdds::rtps::UDPv4TransportDescriptor*>(chained->low_level_descriptor.get()),
              nullptr);
}

} // namespace
} // namespace platform
