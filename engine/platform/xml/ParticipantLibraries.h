#pragma once
// The participant definitions of <domain_participant_library> elements, and their resolution into a
// ParticipantConfig against the domains, QoS profiles and types of the same document set.
//
// A participant may name a base participant (base_name): it takes the base's domain_ref unless it has its own,
// lays its participant_qos over the base's, and adds its publishers and subscribers to the base's (one of the same
// name replaces the base's). Entity QoS starts from the default QoS profile when one is marked, then the QoS
// element's base_name profiles, then the element's own settings.
#include "platform/xml/DomainLibraries.h"
#include "platform/xml/ParticipantConfig.h"
#include "platform/xml/QosProfileLibrary.h"
#include "platform/xml/TypeLibrary.h"
#include "platform/xml/XmlDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class ParticipantLibraries {
public:
    // Reads the participant definitions and checks every one against `domains` and `profiles` (domain, topic,
    // QoS references and values, base cycles). Types are looked up only when a configuration is built, since the
    // files defining them may be loaded into another provider.
    static ParticipantLibraries Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents,
                                     const DomainLibraries& domains, const QosProfileLibrary& profiles,
                                     std::vector<std::string>& notes);

    bool Contains(std::string_view participantName) const {
        return m_participants.contains(std::string(participantName));
    }
    const std::vector<std::string>& Names() const { return m_names; }

    // Throws std::runtime_error naming the file, line and element of the first reference that does not resolve,
    // including a registered type whose definition `types` lacks.
    ParticipantConfig Build(std::string_view participantName, const DomainLibraries& domains,
                            const QosProfileLibrary& profiles, const TypeLibrary& types) const;

private:
    struct Definition {
        std::string name;
        const XmlDocument* document;
        pugi::xml_node node;
    };

    // Without `types` the registered types are not looked up; `notes` (may be null) receives what is ignored.
    ParticipantConfig Resolve(const Definition& definition, const DomainLibraries& domains,
                              const QosProfileLibrary& profiles, const TypeLibrary* types,
                              std::vector<std::string>* notes) const;
    // The participant and its bases, outermost base first.
    std::vector<const Definition*> Chain(const Definition& definition) const;

    std::unordered_map<std::string, Definition> m_participants;
    std::vector<std::string> m_names;
};

} // namespace platform
