/*
 * Turns participant definitions into finished configurations by merging each one with its chain of
 * bases, its domain and its QoS profiles. Load first registers the definitions and then resolves
 * each one without types, so broken references surface at load time; Build runs the same Resolve
 * later for one name, this time looking up types. Resolve gets the chain from Chain, extends a
 * copy of the domain, then fills in topics, publishers and subscribers, with EntityQos layering
 * the QoS of each entity. Definitions point into the loaded documents, which must stay alive as
 * long as Build may be called.
 */
#include "platform/xml/ParticipantLibraries.h"

#include "platform/xml/QosPolicyReader.h"
#include "platform/xml/XmlValues.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace platform {
namespace {

constexpr size_t MAX_BASE_DEPTH = 64;

std::string Attribute(pugi::xml_node node, const char* name) {
    return std::string(TrimXmlSpace(node.attribute(name).value()));
}

// Searches from the right, so only the last part is kept: Lib::Part gives Part, and a name without
// a separator comes back whole.
std::string ShortName(const std::string& qualified) {
    const size_t separator = qualified.rfind("::");
    return separator == std::string::npos ? qualified : qualified.substr(separator + 2);
}

// Resolves the QoS of one entity: the default profile, the element's base profiles, the element's own settings.
class EntityQos {
public:
    // Starts from the default profile if one is set, otherwise from empty settings. The topic name
    // is kept as a view, so its string must stay in place until the last Add.
    EntityQos(const QosProfileLibrary& profiles, QosEntityKind kind, std::string_view topicName)
        : m_profiles(profiles), m_kind(kind), m_topicName(topicName) {
        if (!profiles.DefaultProfileName().empty()) {
            m_settings = profiles.Settings(profiles.DefaultProfileName(), kind, topicName);
        }
    }

    // An absent QoS element leaves the settings as they are, so callers can pass the result of
    // child() unchecked. Otherwise the base profiles go on in the order WrittenQosBases returns
    // them, and the element's own settings last.
    void Add(const XmlDocument& document, pugi::xml_node element) {
        if (!element) {
            return;
        }
        for (const std::string& written : WrittenQosBases(element)) {
            const std::string base = m_profiles.ResolveBaseName(written, {});
            if (base.empty()) {
                document.Fail(element, "base_name names an undefined QoS profile " + written);
            }
            m_settings.Overlay(m_profiles.Settings(base, m_kind, m_topicName));
        }
        m_settings.Overlay(QosSettings::FromElement(document, element));
    }

    // Works on fresh defaults for the entity kind and applies the collected settings to them. The
    // given name fills entityName only if it is still empty after that.
    QosPolicies Policies(const std::string& entityName) const {
        QosPolicies policies = QosPolicies::Defaults(m_kind);
        ApplyQosSettings(m_settings, policies);
        if (policies.entityName.empty()) {
            policies.entityName = entityName;
        }
        return policies;
    }

private:
    const QosProfileLibrary& m_profiles;
    QosEntityKind m_kind;
    std::string_view m_topicName;
    QosSettings m_settings;
};

// Keeps a node together with its document, since the groups of one chain can come from different
// files and a failure has to be reported against the right one.
struct Located {
    const XmlDocument* document;
    pugi::xml_node node;
};

// Publishers (or subscribers) of a participant chain by name; a derived one replaces its base's of that name.
std::vector<std::pair<std::string, Located>>
Groups(const std::vector<std::pair<const XmlDocument*, pugi::xml_node>>& chain, const char* element) {
    std::vector<std::pair<std::string, Located>> groups;
    for (const auto& [document, participant] : chain) {
        // Holds the names of this participant alone: a repeat here is an error, while the same
        // name in another link of the chain is an override.
        std::vector<std::string> own;
        for (const pugi::xml_node group : participant.children(element)) {
            std::string name = Attribute(group, "name");
            if (name.empty()) {
                document->Fail(group, std::string(element) + " without a name");
            }
            if (std::find(own.begin(), own.end(), name) != own.end()) {
                document->Fail(group, "duplicate " + std::string(element) + " " + name);
            }
            own.push_back(name);
            const auto existing =
                std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == name; });
            if (existing != groups.end()) {
                // The override keeps the base's position but replaces the whole element, so the
                // base's endpoints and QoS in that group are dropped, not merged. Base groups P1,
                // P2 and derived groups P2, P3 give P1 from the base, then P2 and P3 from the
                // derived participant.
                existing->second = {document, group};
            } else {
                groups.emplace_back(std::move(name), Located{document, group});
            }
        }
    }
    return groups;
}

// Names need to be unique only within this group and element kind. The domain passed in is the
// participant's extended copy, so topic_ref can also name a topic that the participant or one of
// its bases defines.
std::vector<EndpointConfig> Endpoints(const Located& group, const char* element, QosEntityKind kind,
                                      const DomainDefinition& domain, const QosProfileLibrary& profiles) {
    const char* qosElement = kind == QosEntityKind::DATAWRITER ? "datawriter_qos" : "datareader_qos";
    std::vector<EndpointConfig> endpoints;
    std::unordered_set<std::string> names;
    for (const pugi::xml_node endpoint : group.node.children(element)) {
        EndpointConfig config{Attribute(endpoint, "name"), Attribute(endpoint, "topic_ref"), {}};
        if (config.name.empty()) {
            group.document->Fail(endpoint, std::string(element) + " without a name");
        }
        if (!names.insert(config.name).second) {
            group.document->Fail(endpoint, "duplicate " + std::string(element) + " " + config.name);
        }
        if (domain.FindTopic(config.topicName) == nullptr) {
            group.document->Fail(endpoint,
                                 "topic_ref '" + config.topicName + "' names no topic of domain " + domain.name);
        }
        // Holds a view of config.topicName, so config may be moved into the vector only once Add
        // is done.
        EntityQos qos(profiles, kind, config.topicName);
        qos.Add(*group.document, endpoint.child(qosElement));
        config.qos = qos.Policies(config.name);
        endpoints.push_back(std::move(config));
    }
    return endpoints;
}

} // namespace

ParticipantLibraries ParticipantLibraries::Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents,
                                                const DomainLibraries& domains, const QosProfileLibrary& profiles,
                                                std::vector<std::string>& notes) {
    ParticipantLibraries libraries;
    for (const auto& document : documents) {
        const pugi::xml_node root = document->Root();
        if (std::string_view(root.name()) != "dds") {
            continue;
        }
        for (const pugi::xml_node library : root.children("domain_participant_library")) {
            const std::string libraryName = Attribute(library, "name");
            if (libraryName.empty()) {
                document->Fail(library, "domain_participant_library without a name");
            }
            for (const pugi::xml_node participant : library.children("domain_participant")) {
                const std::string participantName = Attribute(participant, "name");
                if (participantName.empty()) {
                    document->Fail(participant, "domain_participant without a name");
                }
                std::string name = libraryName + "::" + participantName;
                const auto [entry, added] =
                    libraries.m_participants.try_emplace(name, Definition{name, document.get(), participant});
                if (!added) {
                    document->Fail(participant, "duplicate domain_participant " + name + ", first defined at " +
                                                    entry->second.document->Locate(entry->second.node));
                }
                libraries.m_names.push_back(std::move(name));
            }
        }
    }
    // A second pass, because a base may be defined further down or in a later document. The
    // configurations are discarded; the pass serves to raise failures early and to collect the
    // notes, which Build does not gather again.
    for (const std::string& name : libraries.m_names) {
        libraries.Resolve(libraries.m_participants.at(name), domains, profiles, nullptr, &notes);
    }
    return libraries;
}

// Follows base_name upwards from the definition, then reverses the result, so callers see the
// outermost base first and the definition itself last. The pointers refer to elements of
// m_participants, which an unordered_map keeps in place even when it grows.
std::vector<const ParticipantLibraries::Definition*> ParticipantLibraries::Chain(const Definition& definition) const {
    std::vector<const Definition*> chain{&definition};
    while (true) {
        const Definition& current = *chain.back();
        const std::string written = Attribute(current.node, "base_name");
        if (written.empty()) {
            break;
        }
        // The written name is tried as a full name first, then inside the library of the
        // participant that wrote it: base_name Base in Lib::Derived is looked up as Base and then
        // as Lib::Base.
        std::string baseName = written;
        if (!m_participants.contains(baseName)) {
            baseName = current.name.substr(0, current.name.rfind("::") + 2) + written;
        }
        const auto base = m_participants.find(baseName);
        if (base == m_participants.end()) {
            current.document->Fail(current.node, "base_name names an undefined domain_participant " + written);
        }
        // Comparing addresses is enough, as each definition exists once in the map. The size test
        // limits a chain to 64 definitions, the starting one included.
        if (std::find(chain.begin(), chain.end(), &base->second) != chain.end() || chain.size() >= MAX_BASE_DEPTH) {
            std::string cycle;
            for (const Definition* link : chain) cycle += link->name + " -> ";
            definition.document->Fail(definition.node, "base_name cycle: " + cycle + base->second.name);
        }
        chain.push_back(&base->second);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

ParticipantConfig ParticipantLibraries::Build(std::string_view participantName, const DomainLibraries& domains,
                                              const QosProfileLibrary& profiles, const TypeLibrary& types) const {
    const auto found = m_participants.find(std::string(participantName));
    if (found == m_participants.end()) {
        throw std::runtime_error("No domain_participant named " + std::string(participantName) +
                                 " in the loaded DDS-XML documents");
    }
    return Resolve(found->second, domains, profiles, &types, nullptr);
}

// With null types, each topic's type stays null and the check that it is defined is skipped; with
// null notes, the remarks on repeated names are dropped.
ParticipantConfig ParticipantLibraries::Resolve(const Definition& definition, const DomainLibraries& domains,
                                                const QosProfileLibrary& profiles, const TypeLibrary* types,
                                                std::vector<std::string>* notes) const {
    const std::vector<const Definition*> chain = Chain(definition);
    ParticipantConfig config;
    config.name = definition.name;

    const Definition* domainOwner = nullptr;
    // The chain runs from base to derived, so the last domain_ref found wins: a derived
    // participant can switch to another domain, or inherit the base's by leaving the attribute
    // out.
    for (const Definition* link : chain) {
        if (!Attribute(link->node, "domain_ref").empty()) {
            domainOwner = link;
        }
    }
    if (domainOwner == nullptr) {
        definition.document->Fail(definition.node, "domain_participant without a domain_ref");
    }
    const std::string domainRef = Attribute(domainOwner->node, "domain_ref");
    const DomainDefinition* declared = domains.Find(domainRef);
    if (declared == nullptr) {
        domainOwner->document->Fail(domainOwner->node, "domain_ref names an undefined domain " + domainRef);
    }
    // A participant may register types and define topics of its own, in addition to its domain's.
    DomainDefinition effective = *declared;
    std::vector<std::string> repeated;
    // The copy already holds the domain's entries and the links follow from base to derived, so
    // for a repeated name the domain's entry beats a base's, and a base's beats the derived one's.
    // Publishers and subscribers work the other way round. Extending a copy keeps one
    // participant's additions out of the domain that others share.
    for (const Definition* link : chain) effective.AddEntities(*link->document, link->node, repeated);
    if (notes != nullptr) {
        notes->insert(notes->end(), repeated.begin(), repeated.end());
    }
    const DomainDefinition* domain = &effective;
    config.domainName = domain->name;
    config.domainId = domain->domainId;

    EntityQos participantQos(profiles, QosEntityKind::PARTICIPANT, {});
    // Layers the participant_qos elements from base to derived, each with its own base profiles,
    // so the definition's own settings are applied last.
    for (const Definition* link : chain) participantQos.Add(*link->document, link->node.child("participant_qos"));
    config.qos = participantQos.Policies(ShortName(definition.name));

    for (const TopicDefinition& topic : domain->topics) {
        // The lookup cannot return null here, because AddEntities admits a topic only if its
        // registered type is found in the same definition.
        const RegisteredTypeDefinition& registered = *domain->FindRegisteredType(topic.registerTypeRef);
        TopicConfig topicConfig{topic.name, registered.name, registered.typeRef, nullptr, {}};
        if (types != nullptr) {
            topicConfig.type = types->Find(registered.typeRef);
            if (topicConfig.type == nullptr) {
                // Reported at the register_type element, where the type reference comes from, and
                // in that element's document, which may differ from the participant's.
                registered.document->Fail(registered.node,
                                          "type " + registered.typeRef + " is defined by no loaded DDS-XML document");
            }
        }
        EntityQos topicQos(profiles, QosEntityKind::TOPIC, topic.name);
        topicQos.Add(*topic.document, topic.node.child("topic_qos"));
        topicConfig.qos = topicQos.Policies(topic.name);
        config.topics.push_back(std::move(topicConfig));
    }

    std::vector<std::pair<const XmlDocument*, pugi::xml_node>> nodes;
    for (const Definition* link : chain) nodes.emplace_back(link->document, link->node);
    // A group inherited from a base is built again here with this participant's effective domain,
    // so its topic_ref values are checked against that domain and not the one the base would use
    // on its own.
    for (const auto& [name, group] : Groups(nodes, "publisher")) {
        EntityQos qos(profiles, QosEntityKind::PUBLISHER, {});
        qos.Add(*group.document, group.node.child("publisher_qos"));
        config.publishers.push_back(
            {name, qos.Policies(name), Endpoints(group, "data_writer", QosEntityKind::DATAWRITER, *domain, profiles)});
    }
    for (const auto& [name, group] : Groups(nodes, "subscriber")) {
        EntityQos qos(profiles, QosEntityKind::SUBSCRIBER, {});
        qos.Add(*group.document, group.node.child("subscriber_qos"));
        config.subscribers.push_back(
            {name, qos.Policies(name), Endpoints(group, "data_reader", QosEntityKind::DATAREADER, *domain, profiles)});
    }
    return config;
}

} // namespace platform
