#pragma once
// A domain participant built from a participant definition: its topics with their registered types, publishers
// with named data writers and subscribers with named data readers, all with the definition's QoS.
//
// Whether the participant starts enabled follows the participant factory (ParticipantFactory); its publishers,
// subscribers, topics and endpoints are enabled with it when its own and their parents' QoS say so, as DDS defines.
// The participant owns the Fast DDS entities; the objects it hands out may outlive it, but once it is closed their
// operations throw. Publication discovery is reported through PublicationReader from the moment it is enabled.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/domain/DataReader.h"
#include "platform/domain/DataWriter.h"
#include "platform/domain/PublicationDiscoveryReader.h"
#include "platform/domain/Publisher.h"
#include "platform/domain/Subscriber.h"
#include "platform/domain/Topic.h"
#include "platform/domain/WriterRepresentations.h"
#include "platform/xml/ParticipantConfig.h"

namespace eprosima::fastdds::dds {
class DomainParticipant;
}

namespace platform {

class DomainParticipant {
public:
    static constexpr int32_t DOMAIN_ID_USE_CONFIG = -1;

    // domainId: the domain to join, or DOMAIN_ID_USE_CONFIG for the definition's. Throws std::runtime_error naming
    // the entity that Fast DDS refused.
    static std::shared_ptr<DomainParticipant> Create(const ParticipantConfig& config,
                                                     int32_t domainId = DOMAIN_ID_USE_CONFIG);
    ~DomainParticipant();
    DomainParticipant(const DomainParticipant&) = delete;
    DomainParticipant& operator=(const DomainParticipant&) = delete;

    const std::string& Name() const { return m_name; }
    int32_t DomainId() const { return m_domainId; }
    Guid GetGuid() const;

    void Enable();
    bool IsEnabled() const;
    // Deletes every entity; idempotent. Stop the wait-sets that take from its readers first.
    void Close();

    std::shared_ptr<Subscriber> FindSubscriber(const std::string& name) const;
    // The names of its subscribers, in the order they were created.
    std::vector<std::string> SubscriberNames() const;
    std::shared_ptr<Publisher> FindPublisher(const std::string& name) const;
    // Full names: "<subscriber name>::<reader entity name>", "<publisher name>::<writer entity name>".
    std::shared_ptr<DataReader> LookupDataReader(const std::string& fullName) const;
    std::shared_ptr<DataWriter> LookupDataWriter(const std::string& fullName) const;
    std::shared_ptr<Topic> FindTopic(const std::string& name) const;

    // A new topic of `type` registered under `registeredTypeName` (registered now unless it already is, with the
    // same type). Throws when a topic of that name exists.
    std::shared_ptr<Topic> CreateTopic(const std::string& name, const TypePtr& type,
                                       const std::string& registeredTypeName, const QosPolicies& qos);

    const std::shared_ptr<PublicationDiscoveryReader>& PublicationReader() const { return m_publications; }

private:
    // Forwards Fast DDS's publication discovery to m_publications.
    class Listener;

    DomainParticipant(std::string name, int32_t domainId);
    void Build(const ParticipantConfig& config);
    void RegisterType(const TypePtr& type, const std::string& registeredTypeName);
    eprosima::fastdds::dds::DomainParticipant& Live(const char* operation) const;

    std::string m_name;
    int32_t m_domainId;
    std::shared_ptr<WriterRepresentations> m_writerRepresentations;
    std::shared_ptr<PublicationDiscoveryReader> m_publications;
    std::unique_ptr<Listener> m_listener;
    mutable std::mutex m_mutex;
    eprosima::fastdds::dds::DomainParticipant* m_participant = nullptr;
    std::map<std::string, std::shared_ptr<Topic>> m_topics;
    std::vector<std::shared_ptr<Publisher>> m_publishers;
    std::vector<std::shared_ptr<Subscriber>> m_subscribers;
};

} // namespace platform
