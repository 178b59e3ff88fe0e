#pragma once
// The domains that <domain_library> elements define: domain id, registered types and topics.
#include "platform/xml/XmlDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct RegisteredTypeDefinition {
    std::string name;    // the name the type is registered under
    std::string typeRef; // the type definition it registers (the name itself for kind="userGenerated")
    const XmlDocument* document = nullptr;
    pugi::xml_node node;
};

struct TopicDefinition {
    std::string name;
    std::string registerTypeRef;
    const XmlDocument* document = nullptr;
    pugi::xml_node node;
};

struct DomainDefinition {
    std::string name; // "Library::Domain"
    int32_t domainId = 0;
    std::vector<RegisteredTypeDefinition> registeredTypes; // first of each name only
    std::vector<TopicDefinition> topics;                   // first of each name only
    const XmlDocument* document = nullptr;
    pugi::xml_node node;

    const RegisteredTypeDefinition* FindRegisteredType(std::string_view name) const;
    const TopicDefinition* FindTopic(std::string_view name) const;
    // Adds the register_type and topic children of `container` (a domain, or a participant that adds its own).
    void AddEntities(const XmlDocument& document, pugi::xml_node container, std::vector<std::string>& notes);

    // Positions in the vectors above by name.
    std::unordered_map<std::string, size_t> registeredTypeIndex;
    std::unordered_map<std::string, size_t> topicIndex;
};

class DomainLibraries {
public:
    // Refuses duplicate domains, topics naming no registered type of their domain, bad domain ids; a repeated
    // register_type or topic name keeps the first and adds a note.
    static DomainLibraries Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents,
                                std::vector<std::string>& notes);

    const DomainDefinition* Find(std::string_view domainName) const;
    const std::vector<std::string>& Names() const { return m_names; }

private:
    void ReadDomain(const XmlDocument& document, const std::string& library, pugi::xml_node domain,
                    std::vector<std::string>& notes);

    std::unordered_map<std::string, DomainDefinition> m_domains;
    std::vector<std::string> m_names;
};

} // namespace platform
