/*
 * Keeps the types in a hash map for lookup and their names in a vector for order.
 */
#include "platform/xml/TypeLibrary.h"

namespace platform {

// A repeated name would keep its first type yet be listed twice, which is why names must be new.
void TypeLibrary::Add(const std::string& scopedName, TypePtr type, bool nested) {
    m_types.emplace(scopedName, Entry{std::move(type), nested});
    m_names.push_back(scopedName);
}

const TypeLibrary::Entry* TypeLibrary::Lookup(std::string_view scopedName) const {
    if (scopedName.starts_with("::")) {
        scopedName.remove_prefix(2);
    }
    const auto found = m_types.find(scopedName);
    return found == m_types.end() ? nullptr : &found->second;
}

TypePtr TypeLibrary::Find(std::string_view scopedName) const {
    const Entry* entry = Lookup(scopedName);
    return entry == nullptr ? nullptr : entry->type;
}

bool TypeLibrary::IsNested(std::string_view scopedName) const {
    const Entry* entry = Lookup(scopedName);
    return entry != nullptr && entry->nested;
}

} // namespace platform
