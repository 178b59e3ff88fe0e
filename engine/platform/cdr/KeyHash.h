#pragma once
// The DDS instance key hash (DDS-RTPS 9.6.4.8, DDS-XTypes 7.6.8): the key members serialized in XCDR2 big endian,
// every aggregate as final; zero-padded to 16 bytes when the key's largest serialized size fits in 16 bytes,
// otherwise the MD5 digest of the serialization.
#include "platform/data/DataView.h"

#include <array>
#include <cstdint>

namespace platform {

class KeyHash {
public:
    static std::array<uint8_t, 16> Compute(const DataView& sample);
    // Whether a key of `type` can serialize to more than 16 bytes (unbounded strings and sequences always can).
    static bool MayExceed16Bytes(const DynamicType& type);
};

} // namespace platform
