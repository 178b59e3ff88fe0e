#pragma once
// A domain participant as a DDS-XML participant definition describes it, with every reference resolved: what the
// participant builder creates (topics with their types, publishers with data writers, subscribers with data
// readers) and the QoS of each.
#include "platform/types/DynamicType.h"
#include "platform/xml/QosPolicies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct TopicConfig {
    std::string name;
    std::string registeredTypeName; // the name the type is registered under on the wire
    std::string typeName;           // the type definition
    TypePtr type;
    QosPolicies qos;
};

// A data writer or data reader; `qos.entityName` is the endpoint's name unless its QoS sets another.
struct EndpointConfig {
    std::string name;
    std::string topicName;
    QosPolicies qos;
};

struct PublisherConfig {
    std::string name;
    QosPolicies qos;
    std::vector<EndpointConfig> dataWriters;
};

struct SubscriberConfig {
    std::string name;
    QosPolicies qos;
    std::vector<EndpointConfig> dataReaders;
};

struct ParticipantConfig {
    std::string name;       // "Library::Participant"
    std::string domainName; // "Library::Domain"
    int32_t domainId = 0;
    QosPolicies qos;
    std::vector<TopicConfig> topics; // every topic of the domain
    std::vector<PublisherConfig> publishers;
    std::vector<SubscriberConfig> subscribers;
};

} // namespace platform
