/*
 * Every query takes a shared pointer to the current content under the mutex and then works on that
 * content without the lock. Loading builds a complete replacement first and only swaps the pointer
 * under the lock, so readers wait for no parsing and never see half a load. QoS queries start from
 * the DDS defaults of the entity kind and lay the settings of a profile over them.
 */
#include "platform/xml/QosProvider.h"

#include "platform/xml/ProviderContent.h"
#include "platform/xml/QosPolicyReader.h"

#include <stdexcept>

namespace platform {

// Loading with empty parameters gives m_content a value at once, so queries made before any
// SetProviderParams have a content to read.
QosProvider::QosProvider(DebugReporter reporter)
    : m_reporter(std::move(reporter)), m_content(ProviderContent::Load({})) {}

QosProvider::~QosProvider() = default;

// The returned copy keeps the content alive for the caller even when another thread replaces
// m_content in the meantime.
std::shared_ptr<const ProviderContent> QosProvider::Content() const {
    std::lock_guard lock(m_mutex);
    return m_content;
}

void QosProvider::SetProviderParams(const ProviderParams& params) {
    // Loading comes before the lock and the assignment, so a throw here leaves the present content
    // untouched.
    std::shared_ptr<const ProviderContent> loaded = ProviderContent::Load(params);
    if (m_reporter) {
        // The notes go out before the mutex is taken: a reporter that queries this provider would
        // otherwise deadlock. Such a query still sees the old content.
        for (const std::string& note : loaded->notes)
            m_reporter(note);
    }
    std::lock_guard lock(m_mutex);
    m_content = std::move(loaded);
}

ProviderParams QosProvider::GetProviderParams() const { return Content()->params; }

void QosProvider::UnloadProfiles() {
    std::shared_ptr<const ProviderContent> empty = ProviderContent::Load({});
    std::lock_guard lock(m_mutex);
    m_content = std::move(empty);
}

std::vector<std::string> QosProvider::TypeLibraries() const {
    if (Content()->types.Empty()) {
        return {};
    }
    return {std::string(TYPE_LIBRARY)};
}

TypePtr QosProvider::Type(std::string_view library, std::string_view typeName) const {
    // A library without types counts as absent, in step with TypeLibraries(), which lists no name
    // then.
    if (library != TYPE_LIBRARY || Content()->types.Empty()) {
        throw std::runtime_error("No type library named " + std::string(library));
    }
    return Type(typeName);
}

TypePtr QosProvider::Type(std::string_view typeName) const {
    TypePtr type = Content()->types.Find(typeName);
    if (type == nullptr) {
        throw std::runtime_error("No type named " + std::string(typeName) + " in the loaded DDS-XML documents");
    }
    return type;
}

std::vector<std::string> QosProvider::TypeNames() const { return Content()->types.Names(); }

bool QosProvider::IsNestedType(std::string_view typeName) const { return Content()->types.IsNested(typeName); }

std::vector<std::string> QosProvider::QosProfileNames() const { return Content()->profiles.ProfileNames(); }

bool QosProvider::HasQosProfile(std::string_view profileName) const {
    return Content()->profiles.Contains(profileName);
}

QosPolicies QosProvider::ProfileQos(std::string_view profileName, QosEntityKind kind,
                                    std::string_view topicName) const {
    // The settings carry raw document pointers, so the content is held until they have been
    // applied.
    const std::shared_ptr<const ProviderContent> content = Content();
    QosPolicies policies = QosPolicies::Defaults(kind);
    ApplyQosSettings(content->profiles.Settings(profileName, kind, topicName), policies);
    return policies;
}

QosPolicies QosProvider::DefaultProfileQos(QosEntityKind kind, std::string_view topicName, bool requireDefault) const {
    const std::shared_ptr<const ProviderContent> content = Content();
    // This is a reference into the content, valid because the local pointer holds that content.
    const std::string& profile = content->profiles.DefaultProfileName();
    if (profile.empty()) {
        // Queries by topic name insist on a default profile, while the plain ones fall back to the
        // DDS defaults.
        if (requireDefault) {
            throw std::runtime_error("No QoS profile is marked is_default_qos, so there is no " +
                                     std::string(QosElementName(kind)) + " for topic " + std::string(topicName));
        }
        return QosPolicies::Defaults(kind);
    }
    QosPolicies policies = QosPolicies::Defaults(kind);
    ApplyQosSettings(content->profiles.Settings(profile, kind, topicName), policies);
    return policies;
}

QosPolicies QosProvider::DataReaderQos() const { return DefaultProfileQos(QosEntityKind::DATAREADER, {}, false); }

QosPolicies QosProvider::DataReaderQosWithTopicName(std::string_view topicName) const {
    return DefaultProfileQos(QosEntityKind::DATAREADER, topicName, true);
}

QosPolicies QosProvider::DataWriterQos() const { return DefaultProfileQos(QosEntityKind::DATAWRITER, {}, false); }

QosPolicies QosProvider::DataWriterQosWithTopicName(std::string_view topicName) const {
    return DefaultProfileQos(QosEntityKind::DATAWRITER, topicName, true);
}

std::vector<std::string> QosProvider::DomainNames() const { return Content()->domains.Names(); }

std::vector<std::string> QosProvider::ParticipantNames() const { return Content()->participants.Names(); }

ParticipantConfig QosProvider::CreateParticipantConfig(std::string_view participantName) const {
    // Domains, profiles and types must come from the same load as the participant that refers to
    // them, hence one pointer for all four.
    const std::shared_ptr<const ProviderContent> content = Content();
    return content->participants.Build(participantName, content->domains, content->profiles, content->types);
}

} // namespace platform
