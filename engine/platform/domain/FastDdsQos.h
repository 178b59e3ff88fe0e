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

#include <string>

#include "platform/xml/QosPolicies.h"

namespace platform {

// UDPv4 only, so that everything exchanged is visible on the wire; the participant's own settings keep entities
// disabled until enabled when `autoenableCreatedEntities` is false.
eprosima::fastdds::dds::DomainParticipantQos ToParticipantQos(const QosPolicies& qos, const std::string& name);
eprosima::fastdds::dds::PublisherQos ToPublisherQos(const QosPolicies& qos);
eprosima::fastdds::dds::SubscriberQos ToSubscriberQos(const QosPolicies& qos);
eprosima::fastdds::dds::TopicQos ToTopicQos(const QosPolicies& qos);
// Writers send XCDR1, what the common peers read.
eprosima::fastdds::dds::DataWriterQos ToDataWriterQos(const QosPolicies& qos);
// Readers accept XCDR1 and XCDR2 from Fast DDS writers. Fast DDS 2.9 does not announce a reader's representations
// in discovery, so other vendors take it for XCDR1 only and their XCDR2-only writers never match it.
eprosima::fastdds::dds::DataReaderQos ToDataReaderQos(const QosPolicies& qos);

} // namespace platform
