#pragma once
// The standard DDS QoS policies of our QoS record as Fast DDS QoS of each entity kind.
//
// Fast DDS 2.9 has no persistence service configured here, so TRANSIENT and PERSISTENT durability are served as
// TRANSIENT_LOCAL (the writer keeps the samples for late joiners while it lives). Settings our record keeps but Fast
// DDS lacks (the entity name of readers and writers) are kept by this layer's entities instead.
#include <fastdds/dds/domain/qos/DomainParticipantQos.hpp>
#include <fastdds/dds/publisher/qos/DataWriterQos.hpp>
#include <fastdds/dds/publisher/qos/PublisherQos.hpp>
#include <fastdds/dds/subscriber/qos/DataReaderQos.hpp>
#include <fastdds/dds/subscriber/qos/SubscriberQos.hpp>
#include <fastdds/dds/topic/qos/TopicQos.hpp>

#include <memory>
#include <string>

#include "platform/domain/WriterRepresentations.h"
#include "platform/xml/QosPolicies.h"

namespace platform {

// UDPv4 only, so that everything exchanged is visible on the wire; the participant's own settings keep entities
// disabled until enabled when `autoenableCreatedEntities` is false. With `writers`, the UDPv4 transport is wrapped in
// a RepresentationTransport that announces our endpoints' data representations (readers: XCDR1 and XCDR2; writers:
// what `writers` gives for their type).
eprosima::fastdds::dds::DomainParticipantQos ToParticipantQos(
    const QosPolicies& qos, const std::string& name, std::shared_ptr<const WriterRepresentations> writers = nullptr);
eprosima::fastdds::dds::PublisherQos ToPublisherQos(const QosPolicies& qos);
eprosima::fastdds::dds::SubscriberQos ToSubscriberQos(const QosPolicies& qos);
eprosima::fastdds::dds::TopicQos ToTopicQos(const QosPolicies& qos);
// Writers offer XCDR1, what the common peers read; Publisher sets XCDR2 for types with appendable or mutable parts.
eprosima::fastdds::dds::DataWriterQos ToDataWriterQos(const QosPolicies& qos);
// Readers accept XCDR1 and XCDR2. Fast DDS 2.9 leaves both out of its discovery announcements (its ReaderProxyData
// and WriterProxyData do not write PID_DATA_REPRESENTATION); RepresentationTransport adds them on the wire.
eprosima::fastdds::dds::DataReaderQos ToDataReaderQos(const QosPolicies& qos);
// Gives a reader's history without a limit of its own a bound of `maxSamples` (or a keep-last depth, when deeper):
// per instance for a keyed type, in all for an unkeyed one, so that a reader its worker cannot keep up with holds
// back a reliable writer instead of growing. Other limits stay.
void BoundReaderHistory(eprosima::fastdds::dds::DataReaderQos& qos, bool keyed, int32_t maxSamples);

} // namespace platform
