#include "platform/domain/WriterRepresentations.h"

#include <vector>

namespace platform {

namespace {

bool HasExtensibleType(const DynamicType& declared, std::vector<const DynamicType*>& seen) {
    const DynamicType& type = declared.Resolved();
    for (const DynamicType* visited : seen) {
        if (visited == &type) {
            return false;
        }
    }
    seen.push_back(&type);
    switch (type.Kind()) {
    case TypeKind::STRUCTURE:
        if (type.GetExtensibility() != Extensibility::FINAL) {
            return true;
        }
        for (const StructMember& member : type.AllMembers()) {
            if (HasExtensibleType(*member.type, seen)) {
                return true;
            }
        }
        return false;
    case TypeKind::UNION:
        if (type.GetExtensibility() != Extensibility::FINAL) {
            return true;
        }
        for (const UnionMember& member : type.UnionMembers()) {
            if (HasExtensibleType(*member.type, seen)) {
                return true;
            }
        }
        return false;
    case TypeKind::ARRAY:
    case TypeKind::SEQUENCE: return HasExtensibleType(*type.ElementType(), seen);
    default: return false;
    }
}

} // namespace

bool WriterRepresentations::NeedsXcdr2(const DynamicType& type) {
    std::vector<const DynamicType*> seen;
    return HasExtensibleType(type, seen);
}

void WriterRepresentations::Add(const std::string& registeredTypeName, bool xcdr2) {
    std::lock_guard lock(m_mutex);
    if (xcdr2) {
        m_xcdr2.insert(registeredTypeName);
    } else {
        m_xcdr2.erase(registeredTypeName);
    }
}

bool WriterRepresentations::IsXcdr2(std::string_view registeredTypeName) const {
    std::lock_guard lock(m_mutex);
    return m_xcdr2.contains(registeredTypeName);
}

} // namespace platform
