#include "platform/cdr/CdrRules.h"

#include <algorithm>

namespace platform::cdr_rules {

Form FormOf(const DynamicType& aggregate, CdrVersion version) {
    switch (aggregate.GetExtensibility()) {
    case Extensibility::MUTABLE:
        return Form::PARAMETER_LIST;
    case Extensibility::APPENDABLE:
        return version == CdrVersion::XCDR2 ? Form::DELIMITED : Form::PLAIN;
    case Extensibility::FINAL:
        break;
    }
    return Form::PLAIN;
}

Form FormOf(CdrLayout layout) {
    switch (layout) {
    case CdrLayout::DELIMITED:
        return Form::DELIMITED;
    case CdrLayout::PARAMETER_LIST:
        return Form::PARAMETER_LIST;
    case CdrLayout::PLAIN:
        break;
    }
    return Form::PLAIN;
}

uint32_t WireSize(const DynamicType& resolved) {
    switch (resolved.Kind()) {
    case TypeKind::BOOLEAN:
    case TypeKind::BYTE:
    case TypeKind::CHAR8:
        return 1;
    case TypeKind::INT16:
    case TypeKind::UINT16:
    case TypeKind::CHAR16:
        return 2;
    case TypeKind::INT32:
    case TypeKind::UINT32:
    case TypeKind::FLOAT32:
        return 4;
    case TypeKind::INT64:
    case TypeKind::UINT64:
    case TypeKind::FLOAT64:
        return 8;
    case TypeKind::FLOAT128:
        return 16;
    case TypeKind::ENUMERATION:
        return resolved.BitBound() <= 8 ? 1 : resolved.BitBound() <= 16 ? 2 : 4;
    default:
        return 0;
    }
}

namespace {

uint32_t Minimum(const DynamicType& type, CdrVersion version, int depth) {
    if (const uint32_t size = WireSize(type); size != 0) {
        return size;
    }
    if (depth > 3) {
        return 0; // a lower bound is enough: deeper levels only make it larger
    }
    switch (type.Kind()) {
    case TypeKind::STRING:
    case TypeKind::WSTRING:
    case TypeKind::SEQUENCE:
        return 4;
    case TypeKind::ARRAY: {
        if (ElementsDelimited(type.ElementType()->Resolved(), version)) {
            return 4;
        }
        const uint64_t total =
            static_cast<uint64_t>(type.TotalElementCount()) * Minimum(type.ElementType()->Resolved(), version, depth + 1);
        return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    }
    case TypeKind::UNION:
        if (FormOf(type, version) != Form::PLAIN) {
            return 4;
        }
        return Minimum(type.DiscriminatorType()->Resolved(), version, depth + 1);
    case TypeKind::STRUCTURE: {
        if (FormOf(type, version) != Form::PLAIN) {
            return 4;
        }
        uint64_t total = 0;
        for (const StructMember& member : type.AllMembers()) {
            if (member.isOptional) {
                total += version == CdrVersion::XCDR2 ? 1 : 4;
            } else {
                total += Minimum(member.type->Resolved(), version, depth + 1);
            }
        }
        return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    }
    default:
        return 0;
    }
}

} // namespace

uint32_t MinimumWireSize(const DynamicType& resolved, CdrVersion version) {
    return Minimum(resolved, version, 0);
}

} // namespace platform::cdr_rules
