#include "platform/domain/DomainParticipant.h"

#include <fastdds/dds/core/status/StatusMask.hpp>
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/DomainParticipantListener.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/topic/Topic.hpp>
#include <fastdds/dds/topic/TypeSupport.hpp>

#include <algorithm>
#include <stdexcept>

#include "platform/domain/DynamicTopicType.h"
#include "platform/domain/FastDdsConversions.h"
#include "platform/domain/FastDdsQos.h"
#include "platform/domain/ReturnCode.h"
#include "platform/types/DynamicType.h"

namespace platform {

namespace fdds = eprosima::fastdds::dds;

namespace {

std::pair<std::string, std::string> SplitFullName(const std::string& fullName) {
    const size_t separator = fullName.find("::");
    if (separator == std::string::npos) {
        return {};
    }
    return {fullName.substr(0, separator), fullName.substr(separator + 2)};
}

const std::string& EndpointName(const EndpointConfig& endpoint) {
    return endpoint.qos.entityName.empty() ? endpoint.name : endpoint.qos.entityName;
}

// Fast DDS ends the whole process (exit) when a domain's ports exceed 65535, so such a domain is refused first.
void CheckDomainPorts(const fdds::DomainParticipantQos& qos, int32_t domain, const std::string& name) {
    const auto& port = qos.wire_protocol().port;
    const uint32_t largestOffset = std::max({port.offsetd0, port.offsetd1, port.offsetd2, port.offsetd3});
    constexpr int64_t LARGEST_PORT = 65535;
    if (domain < 0 || int64_t{port.portBase} + int64_t{port.domainIDGain} * domain + largestOffset > LARGEST_PORT) {
        const int64_t largestDomain = port.domainIDGain == 0 ? 0 : (LARGEST_PORT - port.portBase - largestOffset) /
                                                                        port.domainIDGain;
        throw std::runtime_error("Cannot create the participant " + name + " in domain " + std::to_string(domain) +
                                 ": domain ids range from 0 to " + std::to_string(largestDomain) +
                                 " (the UDP ports of higher ones would exceed 65535)");
    }
}

} // namespace

class DomainParticipant::Listener : public fdds::DomainParticipantListener {
public:
    explicit Listener(PublicationDiscoveryReader& publications) : m_publications(publications) {}
    void on_publisher_discovery(fdds::DomainParticipant* participant,
                                eprosima::fastrtps::rtps::WriterDiscoveryInfo&& info) override {
        m_publications.OnWriterDiscovery(participant->guid().guidPrefix, info);
    }

private:
    PublicationDiscoveryReader& m_publications;
};

DomainParticipant::DomainParticipant(std::string name, int32_t domainId)
    : m_name(std::move(name)), m_domainId(domainId), m_writerRepresentations(std::make_shared<WriterRepresentations>()),
      m_publications(std::make_shared<PublicationDiscoveryReader>()),
      m_listener(std::make_unique<Listener>(*m_publications)) {}

std::shared_ptr<DomainParticipant> DomainParticipant::Create(const ParticipantConfig& config, int32_t domainId) {
    const int32_t domain = domainId == DOMAIN_ID_USE_CONFIG ? config.domainId : domainId;
    std::shared_ptr<DomainParticipant> participant(new DomainParticipant(config.name, domain));
    const fdds::DomainParticipantQos qos = ToParticipantQos(
        config.qos, config.qos.entityName.empty() ? config.name : config.qos.entityName,
        participant->m_writerRepresentations);
    CheckDomainPorts(qos, domain, config.name);
    // Discovery callbacks are not status-masked; no other status goes to the participant's listener.
    participant->m_participant = fdds::DomainParticipantFactory::get_instance()->create_participant(
        domain, qos, participant->m_listener.get(), fdds::StatusMask::none());
    if (participant->m_participant == nullptr) {
        throw std::runtime_error("Cannot create the participant " + config.name + " in domain " +
                                 std::to_string(domain) + ": Fast DDS refused it (domain id or QoS not accepted)");
    }
    try {
        participant->Build(config);
    } catch (...) {
        participant->Close();
        throw;
    }
    return participant;
}

DomainParticipant::~DomainParticipant() {
    Close();
}

void DomainParticipant::Build(const ParticipantConfig& config) {
    for (const TopicConfig& topic : config.topics) {
        CreateTopic(topic.name, topic.type, topic.registeredTypeName, topic.qos);
    }
    const auto topicOf = [this](const EndpointConfig& endpoint, const std::string& parent) {
        std::shared_ptr<Topic> topic = FindTopic(endpoint.topicName);
        if (!topic) {
            throw std::runtime_error("The endpoint " + parent + "::" + endpoint.name + " of participant " + m_name +
                                     " refers to the unknown topic " + endpoint.topicName);
        }
        return topic;
    };
    for (const PublisherConfig& publisherConfig : config.publishers) {
        fdds::Publisher* created = m_participant->create_publisher(ToPublisherQos(publisherConfig.qos));
        if (created == nullptr) {
            throw std::runtime_error("Cannot create the publisher " + publisherConfig.name + " of participant " +
                                     m_name + ": Fast DDS refused its QoS");
        }
        auto publisher = std::make_shared<Publisher>(publisherConfig.name, created);
        {
            std::lock_guard lock(m_mutex);
            m_publishers.push_back(publisher);
        }
        for (const EndpointConfig& writer : publisherConfig.dataWriters) {
            QosPolicies qos = writer.qos;
            qos.entityName = EndpointName(writer);
            publisher->CreateDataWriter(topicOf(writer, publisherConfig.name), qos);
        }
    }
    for (const SubscriberConfig& subscriberConfig : config.subscribers) {
        fdds::Subscriber* created = m_participant->create_subscriber(ToSubscriberQos(subscriberConfig.qos));
        if (created == nullptr) {
            throw std::runtime_error("Cannot create the subscriber " + subscriberConfig.name + " of participant " +
                                     m_name + ": Fast DDS refused its QoS");
        }
        auto subscriber = std::make_shared<Subscriber>(subscriberConfig.name, created);
        {
            std::lock_guard lock(m_mutex);
            m_subscribers.push_back(subscriber);
        }
        for (const EndpointConfig& reader : subscriberConfig.dataReaders) {
            QosPolicies qos = reader.qos;
            qos.entityName = EndpointName(reader);
            subscriber->CreateDataReader(topicOf(reader, subscriberConfig.name), qos);
        }
    }
}

fdds::DomainParticipant& DomainParticipant::Live(const char* operation) const {
    if (m_participant == nullptr) {
        throw std::runtime_error(std::string(operation) + " on participant " + m_name + " failed: it is closed");
    }
    return *m_participant;
}

Guid DomainParticipant::GetGuid() const {
    std::lock_guard lock(m_mutex);
    return ToGuid(Live("get_guid").guid());
}

void DomainParticipant::Enable() {
    std::lock_guard lock(m_mutex);
    CheckReturnCode(Live("enable").enable(), "enable of participant " + m_name);
}

bool DomainParticipant::IsEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_participant != nullptr && m_participant->is_enabled();
}

void DomainParticipant::Close() {
    std::lock_guard lock(m_mutex);
    if (m_participant == nullptr) {
        return;
    }
    for (const auto& subscriber : m_subscribers) {
        subscriber->Close();
    }
    for (const auto& publisher : m_publishers) {
        publisher->Close();
    }
    m_participant->set_listener(nullptr);
    m_participant->delete_contained_entities();
    fdds::DomainParticipantFactory::get_instance()->delete_participant(m_participant);
    m_participant = nullptr;
}

std::shared_ptr<Subscriber> DomainParticipant::FindSubscriber(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const auto& subscriber : m_subscribers) {
        if (subscriber->Name() == name) {
            return subscriber;
        }
    }
    return nullptr;
}

std::vector<std::string> DomainParticipant::SubscriberNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    names.reserve(m_subscribers.size());
    for (const auto& subscriber : m_subscribers) {
        names.push_back(subscriber->Name());
    }
    return names;
}

std::shared_ptr<Publisher> DomainParticipant::FindPublisher(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const auto& publisher : m_publishers) {
        if (publisher->Name() == name) {
            return publisher;
        }
    }
    return nullptr;
}

std::shared_ptr<DataReader> DomainParticipant::LookupDataReader(const std::string& fullName) const {
    const auto [subscriberName, readerName] = SplitFullName(fullName);
    const std::shared_ptr<Subscriber> subscriber = FindSubscriber(subscriberName);
    return subscriber ? subscriber->LookupDataReader(readerName) : nullptr;
}

std::shared_ptr<DataWriter> DomainParticipant::LookupDataWriter(const std::string& fullName) const {
    const auto [publisherName, writerName] = SplitFullName(fullName);
    const std::shared_ptr<Publisher> publisher = FindPublisher(publisherName);
    return publisher ? publisher->LookupDataWriter(writerName) : nullptr;
}

std::shared_ptr<Topic> DomainParticipant::FindTopic(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_topics.find(name);
    return found == m_topics.end() ? nullptr : found->second;
}

void DomainParticipant::RegisterType(const TypePtr& type, const std::string& registeredTypeName) {
    const fdds::TypeSupport registered = m_participant->find_type(registeredTypeName);
    if (!registered.empty()) {
        const auto* ours = dynamic_cast<const DynamicTopicType*>(registered.get());
        if (ours == nullptr || !SameType(ours->Type()->Resolved(), type->Resolved())) {
            throw std::runtime_error("The participant " + m_name + " already registers another type under the name " +
                                     registeredTypeName + " than " + type->Name());
        }
        return;
    }
    m_writerRepresentations->Add(registeredTypeName, WriterRepresentations::NeedsXcdr2(*type));
    CheckReturnCode(m_participant->register_type(fdds::TypeSupport(new DynamicTopicType(type, registeredTypeName))),
                    "register_type of " + registeredTypeName + " in participant " + m_name);
}

std::shared_ptr<Topic> DomainParticipant::CreateTopic(const std::string& name, const TypePtr& type,
                                                      const std::string& registeredTypeName, const QosPolicies& qos) {
    std::lock_guard lock(m_mutex);
    fdds::DomainParticipant& participant = Live("create_topic");
    if (m_topics.contains(name)) {
        throw std::runtime_error("The participant " + m_name + " already has a topic named " + name);
    }
    RegisterType(type, registeredTypeName);
    fdds::Topic* created = participant.create_topic(name, registeredTypeName, ToTopicQos(qos));
    if (created == nullptr) {
        throw std::runtime_error("Cannot create the topic " + name + " of type " + registeredTypeName +
                                 " in participant " + m_name + ": Fast DDS refused it");
    }
    auto topic = std::make_shared<Topic>(created, name, registeredTypeName, type);
    m_topics.emplace(name, topic);
    return topic;
}

} // namespace platform
