/*
 * Reads QoS profiles from the documents, adds the built-in ones, and answers which settings a
 * profile gives an entity kind and topic. Loading runs in phases: all profiles are read, then
 * their base names are rewritten to full names, then the user profiles are checked for cycles and
 * bad values. The later phases depend on the earlier ones, because a base may be defined after its
 * user or in another document. Lookups then walk the bases recursively and lay each profile's own
 * settings on top.
 */
#include "platform/xml/QosProfileLibrary.h"

#include "platform/xml/BuiltinQosProfiles.h"
#include "platform/xml/QosPolicyReader.h"
#include "platform/xml/XmlValues.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace platform {
namespace {

// Base chains longer than this are refused; no sensible configuration comes near it.
constexpr int MAX_BASE_DEPTH = 64;

constexpr std::array<QosEntityKind, 6> ENTITY_KINDS{
    QosEntityKind::PARTICIPANT, QosEntityKind::PUBLISHER,  QosEntityKind::SUBSCRIBER,
    QosEntityKind::TOPIC,       QosEntityKind::DATAWRITER, QosEntityKind::DATAREADER,
};

// Compares against QosElementName so that the element names are spelled in one place; a new entity
// kind must also be added to ENTITY_KINDS to be read.
std::optional<QosEntityKind> EntityKindOf(std::string_view elementName) {
    for (const QosEntityKind kind : ENTITY_KINDS) {
        if (QosElementName(kind) == elementName) {
            return kind;
        }
    }
    return std::nullopt;
}

// Translates a full name in the experimental library to the same profile name in the built-in
// library, and returns an empty string for names outside it. The translated name is not checked
// here; callers must look it up.
std::string ExperimentalAsBuiltin(std::string_view profileName) {
    std::string prefix(BUILTIN_QOS_LIBRARY_EXPERIMENTAL);
    prefix += "::";
    if (!profileName.starts_with(prefix)) {
        return {};
    }
    return std::string(BUILTIN_QOS_LIBRARY) + "::" + std::string(profileName.substr(prefix.size()));
}

} // namespace

// Tests a topic name against a comma-separated list of shell patterns, case-sensitively; one match
// is enough. For "Sq*, Circle" the first pass tries "Sq*" and the second "Circle", with the space
// trimmed. Empty entries are skipped, so an empty filter matches nothing.
bool TopicFilterMatches(std::string_view filter, std::string_view topicName) {
    // fnmatch needs null-terminated strings, which a string_view does not promise, hence the
    // copies of topic and pattern.
    const std::string topic(topicName);
    while (true) {
        const size_t comma = filter.find(',');
        // On the last entry `comma` is npos, and substr then takes all that is left.
        const std::string pattern(TrimXmlSpace(filter.substr(0, comma)));
        if (!pattern.empty() && fnmatch(pattern.c_str(), topic.c_str(), 0) == 0) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        filter.remove_prefix(comma + 1);
    }
}

QosProfileLibrary QosProfileLibrary::Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents,
                                          std::vector<std::string>& notes) {
    QosProfileLibrary library;
    for (const auto& document : documents) {
        const pugi::xml_node root = document->Root();
        if (std::string_view(root.name()) != "dds") {
            continue;
        }
        for (const pugi::xml_node qosLibrary : root.children("qos_library")) {
            library.ReadLibrary(*document, qosLibrary, notes);
        }
    }
    // Names are kept in reading order, so this count divides the list: with three user profiles,
    // indexes 0 to 2 are theirs and the built-ins start at 3. Reading the built-ins earlier would
    // break both uses of it below.
    const size_t userProfiles = library.m_names.size();
    // The library holds on to this document because the profiles read from it keep pointers into
    // it.
    library.m_builtinDocument = BuiltinQosDocument();
    library.ReadLibrary(*library.m_builtinDocument, library.m_builtinDocument->Root().child("qos_library"), notes);
    library.m_builtinNames.assign(library.m_names.begin() + static_cast<ptrdiff_t>(userProfiles),
                                  library.m_names.end());

    // Only now are all names known, so forward references and references to built-ins can resolve.
    // Resolving rewrites the bases in place, and the checks and lookups that follow rely on the
    // full names.
    for (const std::string& name : library.m_names) {
        Profile& profile = library.m_profiles.at(name);
        library.ResolveBases(*profile.document, profile.node, profile.library, profile.bases);
        for (QosElement& element : profile.elements) {
            library.ResolveBases(*element.document, element.node, profile.library, element.bases);
        }
    }
    // Shared by all the checks, so a base used by many profiles is walked once. The pointers stay
    // valid because no profile is added to the map any more.
    std::unordered_set<const Profile*> checked;
    for (size_t i = 0; i < userProfiles; ++i) {
        const Profile& profile = library.m_profiles.at(library.m_names[i]);
        std::vector<const Profile*> chain;
        library.CheckBases(profile, chain, checked);
        library.CheckValues(profile, notes);
    }
    return library;
}

// Reads the profiles of one library element and registers them as "library::profile". Missing
// names, duplicates and a second default are errors, while elements that are not modelled only add
// a note. Base names are stored as written until ResolveBases replaces them.
void QosProfileLibrary::ReadLibrary(const XmlDocument& document, pugi::xml_node qosLibrary,
                                    std::vector<std::string>& notes) {
    const std::string libraryName(TrimXmlSpace(qosLibrary.attribute("name").value()));
    if (libraryName.empty()) {
        document.Fail(qosLibrary, "qos_library without a name");
    }
    for (const pugi::xml_node child : qosLibrary.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(child.name()) != "qos_profile") {
            notes.push_back(document.Locate(child) + ": not a qos_profile; not modelled");
            continue;
        }
        const std::string_view profileName = TrimXmlSpace(child.attribute("name").value());
        if (profileName.empty()) {
            document.Fail(child, "qos_profile without a name");
        }
        Profile profile{
            libraryName + "::" + std::string(profileName), libraryName, WrittenQosBases(child), {}, &document, child};
        for (const pugi::xml_node element : child.children()) {
            if (element.type() != pugi::node_element || std::string_view(element.name()) == "base_name") {
                continue;
            }
            const std::optional<QosEntityKind> kind = EntityKindOf(element.name());
            if (!kind) {
                notes.push_back(document.Locate(element) + ": QoS of another entity; not modelled");
                continue;
            }
            // An empty filter marks an element that applies whatever the topic; Collect relies on
            // that.
            profile.elements.push_back(
                QosElement{*kind, std::string(TrimXmlSpace(element.attribute("topic_filter").value())),
                           WrittenQosBases(element), QosSettings::FromElement(document, element), &document, element});
        }
        const pugi::xml_attribute isDefault = child.attribute("is_default_qos");
        if (isDefault) {
            const std::optional<bool> flag = ParseXmlBoolean(isDefault.value());
            if (!flag) {
                document.Fail(child, std::string("is_default_qos '") + isDefault.value() + "' is not a boolean");
            }
            // An empty m_defaultProfile means no default so far. The rule spans all libraries and
            // documents, not just this one.
            if (*flag && !m_defaultProfile.empty()) {
                const Profile& first = m_profiles.at(m_defaultProfile);
                document.Fail(child, "a second default QoS profile; the first is " + m_defaultProfile + " at " +
                                         first.document->Locate(first.node));
            }
            if (*flag) {
                m_defaultProfile = profile.name;
            }
        }
        // Copied because `profile` is moved from on the next line, while the name is still needed
        // for the message and the list.
        const std::string name = profile.name;
        const auto [entry, added] = m_profiles.try_emplace(name, std::move(profile));
        if (!added) {
            document.Fail(child, "duplicate QoS profile " + name + ", first defined at " +
                                     entry->second.document->Locate(entry->second.node));
        }
        m_names.push_back(name);
    }
}

// Returns the full name of the base, or an empty string when there is none. A name without "::" is
// searched only in the library of the profile that uses it: "Base" written in "Lib" means
// "Lib::Base" and nothing else.
std::string QosProfileLibrary::ResolveBaseName(std::string_view written, std::string_view library) const {
    if (written.find("::") == std::string_view::npos) {
        std::string sameLibrary = std::string(library) + "::" + std::string(written);
        return Contains(sameLibrary) ? sameLibrary : std::string();
    }
    if (m_profiles.contains(std::string(written))) {
        return std::string(written);
    }
    std::string builtin = ExperimentalAsBuiltin(written);
    return !builtin.empty() && m_profiles.contains(builtin) ? builtin : std::string();
}

void QosProfileLibrary::ResolveBases(const XmlDocument& document, pugi::xml_node node, std::string_view library,
                                     std::vector<std::string>& bases) const {
    for (std::string& base : bases) {
        std::string resolved = ResolveBaseName(base, library);
        if (resolved.empty()) {
            document.Fail(node, "base_name names an undefined QoS profile " + base);
        }
        base = std::move(resolved);
    }
}

// Walks the base graph depth first. `chain` holds the profiles on the current path and `checked`
// those already finished. Bases of every element are followed whatever their kind, so two profiles
// naming each other are refused even when the references sit in elements of different kinds.
void QosProfileLibrary::CheckBases(const Profile& profile, std::vector<const Profile*>& chain,
                                   std::unordered_set<const Profile*>& checked) const {
    if (checked.contains(&profile)) {
        return;
    }
    // Meeting a profile already on the path closes a cycle, and the message spells out the path,
    // as in "A -> B -> A". This test precedes the depth test so that a short cycle is reported as
    // a cycle.
    if (std::find(chain.begin(), chain.end(), &profile) != chain.end()) {
        std::string cycle;
        for (const Profile* link : chain) cycle += link->name + " -> ";
        const Profile& start = *chain.front();
        start.document->Fail(start.node, "base_name cycle: " + cycle + profile.name);
    }
    if (static_cast<int>(chain.size()) >= MAX_BASE_DEPTH) {
        profile.document->Fail(profile.node, "base_name chain deeper than " + std::to_string(MAX_BASE_DEPTH));
    }
    chain.push_back(&profile);
    for (const std::string& base : profile.bases) CheckBases(Get(base), chain, checked);
    for (const QosElement& element : profile.elements) {
        for (const std::string& base : element.bases) CheckBases(Get(base), chain, checked);
    }
    chain.pop_back();
    // Marked only after all its bases have passed; marking it on entry would make the first test
    // hide cycles.
    checked.insert(&profile);
}

// Applies each element to a throwaway record, so a bad value stops the load instead of a later
// lookup. Bases are not laid in, since every user profile gets its own turn.
void QosProfileLibrary::CheckValues(const Profile& profile, std::vector<std::string>& notes) const {
    for (const QosElement& element : profile.elements) {
        QosPolicies scratch;
        ApplyQosSettings(element.settings, scratch);
        for (const UnknownQosElement& unknown : scratch.unknown) {
            notes.push_back(unknown.location + ": QoS setting " + unknown.path + " of " + profile.name +
                            " is not modelled; kept as unknown");
        }
    }
}

bool QosProfileLibrary::Contains(std::string_view profileName) const { return Find(profileName) != nullptr; }

// The exact name is tried first, so a profile the user defined in the experimental library wins
// over the built-in one of the same name.
const QosProfileLibrary::Profile* QosProfileLibrary::Find(std::string_view profileName) const {
    if (const auto found = m_profiles.find(std::string(profileName)); found != m_profiles.end()) {
        return &found->second;
    }
    const std::string builtin = ExperimentalAsBuiltin(profileName);
    if (builtin.empty()) {
        return nullptr;
    }
    const auto found = m_profiles.find(builtin);
    return found == m_profiles.end() ? nullptr : &found->second;
}

const QosProfileLibrary::Profile& QosProfileLibrary::Get(std::string_view profileName) const {
    const Profile* profile = Find(profileName);
    if (profile == nullptr) {
        throw std::runtime_error("No QoS profile named " + std::string(profileName));
    }
    return *profile;
}

// Returns the merged settings, which stay empty when neither the profile nor its bases have an
// element that fits. An unknown profile name throws.
QosSettings QosProfileLibrary::Settings(std::string_view profileName, QosEntityKind kind,
                                        std::string_view topicName) const {
    QosSettings settings;
    Collect(Get(profileName), kind, topicName, settings, 0);
    return settings;
}

void QosProfileLibrary::Collect(const Profile& profile, QosEntityKind kind, std::string_view topicName,
                                QosSettings& settings, int depth) const {
    // Loading refused cycles; the guard keeps a bad library from recursing without end.
    if (depth > MAX_BASE_DEPTH) {
        throw std::runtime_error("base_name chain of " + profile.name + " is too deep");
    }
    // Bases go in first and in written order, so that later bases, and finally the profile's own
    // element, are laid over them.
    for (const std::string& base : profile.bases) Collect(Get(base), kind, topicName, settings, depth + 1);
    const QosElement* chosen = nullptr;
    // One element at most is taken from each profile. The first whose filter matches the topic
    // wins, even if an unfiltered one stands before it; without a topic name, filtered elements
    // are passed over.
    for (const QosElement& element : profile.elements) {
        if (element.kind != kind || element.topicFilter.empty()) {
            continue;
        }
        if (!topicName.empty() && TopicFilterMatches(element.topicFilter, topicName)) {
            chosen = &element;
            break;
        }
    }
    // Falls back to the first unfiltered element of the kind; the test at the top ends the loop
    // once one is chosen.
    for (const QosElement& element : profile.elements) {
        if (chosen != nullptr) {
            break;
        }
        if (element.kind == kind && element.topicFilter.empty()) {
            chosen = &element;
        }
    }
    if (chosen == nullptr) {
        // What the profile's bases contributed is kept.
        return;
    }
    // The element's own bases come after the profile's and before its own settings. If the
    // profile's base sets a depth of 5, the element's base 8 and the element itself 10, they are
    // laid down in that order, with 10 on top.
    for (const std::string& base : chosen->bases) Collect(Get(base), kind, topicName, settings, depth + 1);
    settings.Overlay(chosen->settings);
}

} // namespace platform
