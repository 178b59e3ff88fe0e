#pragma once
// The data representation our writers use per registered type name, as their discovery announcements must tell it.
// Fast DDS 2.9 keeps a writer's representation to itself, so RepresentationTransport adds it to the announcement
// from this table. Shared by a participant, its type registrations and its transport; safe from any thread.
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/types/DynamicType.h"

namespace platform {

class WriterRepresentations {
public:
    // XCDR2 when the type or any type it contains is appendable or mutable (their XCDR1 form is not accepted by
    // every peer, and XCDR2 is what peers of such types read); XCDR1 for types made of final ones only.
    static bool NeedsXcdr2(const DynamicType& type);

    void Add(const std::string& registeredTypeName, bool xcdr2);
    // False (XCDR1) for a name never added.
    bool IsXcdr2(std::string_view registeredTypeName) const;

private:
    mutable std::mutex m_mutex;
    std::set<std::string, std::less<>> m_xcdr2;
};

} // namespace platform
