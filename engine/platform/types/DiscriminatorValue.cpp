#include "platform/types/DiscriminatorValue.h"

#include <limits>

namespace platform {

bool DiscriminatorFits(TypeKind kind, int64_t value) {
    switch (kind) {
    case TypeKind::BOOLEAN: return value == 0 || value == 1;
    case TypeKind::BYTE: case TypeKind::CHAR8: return value >= -128 && value <= 255;
    case TypeKind::INT16: case TypeKind::UINT16: case TypeKind::CHAR16: return value >= -32768 && value <= 65535;
    case TypeKind::INT32: case TypeKind::UINT32: case TypeKind::ENUMERATION:
        return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<uint32_t>::max();
    case TypeKind::INT64: case TypeKind::UINT64: return true;
    default: return false;
    }
}

int64_t WrapDiscriminator(TypeKind kind, int64_t value) {
    switch (kind) {
    case TypeKind::BOOLEAN: return value != 0 ? 1 : 0;
    case TypeKind::BYTE: case TypeKind::CHAR8: return static_cast<uint8_t>(value);
    case TypeKind::INT16: return static_cast<int16_t>(value);
    case TypeKind::UINT16: case TypeKind::CHAR16: return static_cast<uint16_t>(value);
    case TypeKind::INT32: case TypeKind::ENUMERATION: return static_cast<int32_t>(value);
    case TypeKind::UINT32: return static_cast<uint32_t>(value);
    default: return value;
    }
}

int64_t LargestDiscriminator(TypeKind kind) {
    switch (kind) {
    case TypeKind::BOOLEAN: return 1;
    case TypeKind::BYTE: case TypeKind::CHAR8: return 255;
    case TypeKind::INT16: return 32767;
    case TypeKind::UINT16: case TypeKind::CHAR16: return 65535;
    case TypeKind::INT32: case TypeKind::ENUMERATION: return std::numeric_limits<int32_t>::max();
    case TypeKind::UINT32: return std::numeric_limits<uint32_t>::max();
    default: return std::numeric_limits<int64_t>::max();
    }
}

} // namespace platform
