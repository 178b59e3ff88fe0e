/*
 * Reads domain libraries out of parsed documents and answers lookups by qualified domain name.
 * Load walks the documents and their libraries, ReadDomain builds and checks one domain, and
 * AddEntities fills in its registered types and topics. AddEntities can also run on a domain that
 * is already filled, adding to what is there. Definitions keep raw pointers and nodes into the
 * source documents, so those documents have to outlive them.
 */
#include "platform/xml/DomainLibraries.h"

#include "platform/xml/XmlValues.h"

namespace platform {
namespace {

// The highest domain id the RTPS port mapping allows with the default port settings.
constexpr int64_t MAX_DOMAIN_ID = 232;

std::string Attribute(pugi::xml_node node, const char* name) {
    return std::string(TrimXmlSpace(node.attribute(name).value()));
}

} // namespace

// The index holds positions, not addresses, so it stays valid when the vector grows or the whole
// definition is copied. The returned pointer does not: a later AddEntities may move the elements.
const RegisteredTypeDefinition* DomainDefinition::FindRegisteredType(std::string_view name) const {
    const auto found = registeredTypeIndex.find(std::string(name));
    return found == registeredTypeIndex.end() ? nullptr : &registeredTypes[found->second];
}

const TopicDefinition* DomainDefinition::FindTopic(std::string_view name) const {
    const auto found = topicIndex.find(std::string(name));
    return found == topicIndex.end() ? nullptr : &topics[found->second];
}

// Registered types go in before topics, so a topic may refer to a type written below it in the
// same container.
void DomainDefinition::AddEntities(const XmlDocument& document, pugi::xml_node container,
                                   std::vector<std::string>& notes) {
    for (const pugi::xml_node registered : container.children("register_type")) {
        RegisteredTypeDefinition definition{Attribute(registered, "name"), Attribute(registered, "type_ref"), &document,
                                            registered};
        if (definition.name.empty()) {
            document.Fail(registered, "register_type without a name");
        }
        if (definition.typeRef.empty()) {
            if (Attribute(registered, "kind") != "userGenerated") {
                document.Fail(registered, "register_type without a type_ref");
            }
            definition.typeRef = definition.name;
        }
        // The index entry takes the position the definition is about to get, so a repeat must skip
        // the push_back or index and vector would drift apart. For the names A, A, B the index
        // ends with A at 0 and B at 1.
        if (!registeredTypeIndex.try_emplace(definition.name, registeredTypes.size()).second) {
            notes.push_back(document.Locate(registered) + ": repeated register_type; the first one is used");
            continue;
        }
        registeredTypes.push_back(std::move(definition));
    }
    for (const pugi::xml_node topic : container.children("topic")) {
        TopicDefinition definition{Attribute(topic, "name"), Attribute(topic, "register_type_ref"), &document, topic};
        if (definition.name.empty()) {
            document.Fail(topic, "topic without a name");
        }
        // Checked ahead of the test for repeats, so a repeated topic with a bad reference is
        // refused and not merely noted. Code that later looks up a stored topic's registered type
        // relies on this check.
        if (FindRegisteredType(definition.registerTypeRef) == nullptr) {
            document.Fail(topic, "register_type_ref '" + definition.registerTypeRef +
                                     "' names no register_type of domain " + name);
        }
        if (!topicIndex.try_emplace(definition.name, topics.size()).second) {
            notes.push_back(document.Locate(topic) + ": repeated topic; the first one is used");
            continue;
        }
        topics.push_back(std::move(definition));
    }
}

DomainLibraries DomainLibraries::Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents,
                                      std::vector<std::string>& notes) {
    DomainLibraries libraries;
    for (const auto& document : documents) {
        const pugi::xml_node root = document->Root();
        if (std::string_view(root.name()) != "dds") {
            continue;
        }
        for (const pugi::xml_node library : root.children("domain_library")) {
            const std::string libraryName = Attribute(library, "name");
            if (libraryName.empty()) {
                document->Fail(library, "domain_library without a name");
            }
            for (const pugi::xml_node domain : library.children("domain")) {
                libraries.ReadDomain(*document, libraryName, domain, notes);
            }
        }
    }
    return libraries;
}

void DomainLibraries::ReadDomain(const XmlDocument& document, const std::string& library, pugi::xml_node node,
                                 std::vector<std::string>& notes) {
    const std::string domainName = Attribute(node, "name");
    if (domainName.empty()) {
        document.Fail(node, "domain without a name");
    }
    DomainDefinition domain;
    domain.name = library + "::" + domainName;
    domain.document = &document;
    domain.node = node;
    // Without the attribute the id stays 0; 232 is accepted and 233 refused. The range check comes
    // before the narrowing cast to 32 bits.
    if (const pugi::xml_attribute id = node.attribute("domain_id")) {
        const std::optional<int64_t> value = ParseXmlInteger(id.value());
        if (!value || *value < 0 || *value > MAX_DOMAIN_ID) {
            document.Fail(node, std::string("domain_id '") + id.value() + "' is not a number from 0 to " +
                                    std::to_string(MAX_DOMAIN_ID));
        }
        domain.domainId = static_cast<int32_t>(*value);
    }
    domain.AddEntities(document, node, notes);
    // Copied out because the domain is moved into the map next, while its name is still needed for
    // the error text and for m_names.
    const std::string name = domain.name;
    const auto [entry, added] = m_domains.try_emplace(name, std::move(domain));
    if (!added) {
        // When the name is taken, entry points at the earlier domain, which supplies the location
        // for the message.
        document.Fail(node, "duplicate domain " + name + ", first defined at " +
                                entry->second.document->Locate(entry->second.node));
    }
    m_names.push_back(name);
}

const DomainDefinition* DomainLibraries::Find(std::string_view domainName) const {
    const auto found = m_domains.find(std::string(domainName));
    return found == m_domains.end() ? nullptr : &found->second;
}

} // namespace platform
