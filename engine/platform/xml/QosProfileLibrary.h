#pragma once
// The QoS profiles of a document set plus the built-in ones, with base_name inheritance and topic filters.
//
// A profile "Lib::P" inherits from the profiles its base_name attribute or <base_name> elements name (a name
// without "::" means a profile of the same library); a QoS element inside it may name a base of its own. The QoS
// of one entity kind for a topic is resolved by laying, in order: each base profile's, the chosen element's own
// base's, then the element's own settings; the element chosen is the first whose topic_filter matches the topic,
// else the first without a filter. Bases are checked when loading: undefined names and cycles are refused.
#include "platform/xml/QosPolicies.h"
#include "platform/xml/QosSettings.h"
#include "platform/xml/XmlDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class QosProfileLibrary {
public:
    // Settings that no policy models are added to `notes` ("file:line: ... not modelled"), never refused.
    static QosProfileLibrary Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents,
                                  std::vector<std::string>& notes);

    // "Lib::Profile"; the experimental built-in library prefix names the built-in profiles too.
    bool Contains(std::string_view profileName) const;
    // User profiles in document order, then the built-in ones.
    const std::vector<std::string>& ProfileNames() const { return m_names; }
    // The profile marked is_default_qos="true", empty when none.
    const std::string& DefaultProfileName() const { return m_defaultProfile; }

    // The profile's settings for an entity kind and topic (empty topic: only elements without topic_filter).
    // Throws std::runtime_error for an unknown profile.
    QosSettings Settings(std::string_view profileName, QosEntityKind kind, std::string_view topicName) const;

    // Resolves a base name written in `library` to a known profile name; empty when none.
    std::string ResolveBaseName(std::string_view written, std::string_view library) const;

private:
    struct QosElement {
        QosEntityKind kind;
        std::string topicFilter;        // empty: no filter
        std::vector<std::string> bases; // as written until loading resolves them
        QosSettings settings;
        const XmlDocument* document;
        pugi::xml_node node;
    };
    struct Profile {
        std::string name;
        std::string library;
        std::vector<std::string> bases; // as written until loading resolves them
        std::vector<QosElement> elements;
        const XmlDocument* document;
        pugi::xml_node node;
    };

    void ReadLibrary(const XmlDocument& document, pugi::xml_node library, std::vector<std::string>& notes);
    void ResolveBases(const XmlDocument& document, pugi::xml_node node, std::string_view library,
                      std::vector<std::string>& bases) const;
    void CheckBases(const Profile& profile, std::vector<const Profile*>& chain,
                    std::unordered_set<const Profile*>& checked) const;
    void CheckValues(const Profile& profile, std::vector<std::string>& notes) const;
    const Profile* Find(std::string_view profileName) const;
    const Profile& Get(std::string_view profileName) const;
    void Collect(const Profile& profile, QosEntityKind kind, std::string_view topicName, QosSettings& settings,
                 int depth) const;

    std::unordered_map<std::string, Profile> m_profiles;
    std::vector<std::string> m_names;
    std::vector<std::string> m_builtinNames;
    std::string m_defaultProfile;
    std::shared_ptr<const XmlDocument> m_builtinDocument;
};

// True when `topicName` matches one of the comma-separated shell patterns ('*', '?') of `filter`.
bool TopicFilterMatches(std::string_view filter, std::string_view topicName);

} // namespace platform
