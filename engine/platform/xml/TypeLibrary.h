#pragma once
// The dynamic types defined by a set of DDS-XML documents, found by their module-scoped names.
#include "platform/types/DynamicType.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class TypeLibrary {
public:
    // Names must be new; the loader refuses duplicates before adding.
    void Add(const std::string& scopedName, TypePtr type, bool nested);

    // "a::b::T" (a leading "::" is accepted); null when no such type.
    TypePtr Find(std::string_view scopedName) const;
    // Structures declared with nested="true" or topLevel="false" are not meant as topic types.
    bool IsNested(std::string_view scopedName) const;
    // Structures, unions, enumerations and aliases in declaration order.
    const std::vector<std::string>& Names() const { return m_names; }
    bool Empty() const { return m_names.empty(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Entry {
        TypePtr type;
        bool nested = false;
    };
    const Entry* Lookup(std::string_view scopedName) const;

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> m_types;
    std::vector<std::string> m_names;
};

} // namespace platform
