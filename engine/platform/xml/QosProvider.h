#pragma once
// The DDS-XML document store: type libraries, QoS profiles, domains and participant definitions of a set of
// DDS-XML documents given as text and as files.
//
// SetProviderParams replaces the whole content: it loads every document anew and swaps the result in only when all
// of it loaded; on failure the provider keeps what it had. Reads may run on several threads at once; each sees
// one complete content.
#include "platform/types/DynamicType.h"
#include "platform/xml/ParticipantConfig.h"
#include "platform/xml/ProviderParams.h"
#include "platform/xml/QosPolicies.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProviderContent;

class QosProvider {
public:
    // Receives one line per element read but not modelled (platform-specific QoS settings and the like).
    using DebugReporter = std::function<void(const std::string&)>;

    // The name of the one type library: every type of every loaded document is in it.
    static constexpr std::string_view TYPE_LIBRARY = "DDS-XML types";

    explicit QosProvider(DebugReporter reporter = {});
    ~QosProvider();

    // Loads the documents the parameters name; throws std::runtime_error naming file, line and element.
    void SetProviderParams(const ProviderParams& params);
    ProviderParams GetProviderParams() const;
    // Forgets every document and parameter.
    void UnloadProfiles();

    // Type libraries: empty when no document defines a type.
    std::vector<std::string> TypeLibraries() const;
    // Scoped type name ("a::b::T"); throws when the library or the type is unknown.
    TypePtr Type(std::string_view library, std::string_view typeName) const;
    TypePtr Type(std::string_view typeName) const;
    std::vector<std::string> TypeNames() const;
    // A struct declared nested="true" or topLevel="false": not meant as a topic type.
    bool IsNestedType(std::string_view typeName) const;

    // "Library::Profile" names: user profiles in document order, then the built-in ones.
    std::vector<std::string> QosProfileNames() const;
    bool HasQosProfile(std::string_view profileName) const;
    // The QoS a profile gives an entity kind, for a topic when one is named; throws for an unknown profile.
    QosPolicies ProfileQos(std::string_view profileName, QosEntityKind kind, std::string_view topicName = {}) const;
    // The default profile's data reader QoS, the DDS default when no profile is marked default.
    QosPolicies DataReaderQos() const;
    // The default profile's data reader QoS for a topic; throws when no profile is marked default.
    QosPolicies DataReaderQosWithTopicName(std::string_view topicName) const;
    QosPolicies DataWriterQos() const;
    QosPolicies DataWriterQosWithTopicName(std::string_view topicName) const;

    std::vector<std::string> DomainNames() const;
    std::vector<std::string> ParticipantNames() const;
    // The participant "Library::Participant" with its domain, topics, types, publishers, subscribers and QoS.
    ParticipantConfig CreateParticipantConfig(std::string_view participantName) const;

private:
    std::shared_ptr<const ProviderContent> Content() const;
    QosPolicies DefaultProfileQos(QosEntityKind kind, std::string_view topicName, bool requireDefault) const;

    DebugReporter m_reporter;
    mutable std::mutex m_mutex;
    std::shared_ptr<const ProviderContent> m_content;
};

} // namespace platform
