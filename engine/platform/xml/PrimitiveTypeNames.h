#pragma once
// The primitive type names DDS-XML files use, the legacy spellings included.
#include "platform/types/TypeKind.h"

#include <optional>
#include <string_view>

namespace platform {

// The kind a `type` attribute names ("int32", "unsignedLong", ...); none for "string", "wstring", "nonBasic" and
// unknown names.
std::optional<TypeKind> PrimitiveKindByName(std::string_view name);

} // namespace platform
