#pragma once
// Union discriminator values are kept in one canonical 64-bit form per discriminator kind: unsigned kinds zero-
// extended (octet and char by code), signed kinds sign-extended, booleans 0/1, enumerations by ordinal, 64-bit
// unsigned values by their bit pattern. Labels (32 bits signed) take the same form, so that a label -1 matches the
// discriminator 0xFFFFFFFF of an unsigned long discriminator and 255 of an octet one.
#include "platform/types/TypeKind.h"

#include <cstdint>

namespace platform {

// Whether `value` can be assigned to a discriminator of `kind`: within the signed or unsigned range of its width.
bool DiscriminatorFits(TypeKind kind, int64_t value);

// The canonical form of `value` for a discriminator of `kind` (truncated to the kind's width).
int64_t WrapDiscriminator(TypeKind kind, int64_t value);

// The largest canonical value of `kind`.
int64_t LargestDiscriminator(TypeKind kind);

} // namespace platform
