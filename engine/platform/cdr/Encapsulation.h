#pragma once
// Encapsulation identifiers of serialized payloads (DDS-RTPS 10.5, DDS-XTypes 7.6.3.1.2): the first two bytes of a
// payload, big endian, followed by two option bytes whose last two bits count the padding at the payload's end.
#include <cstdint>
#include <string_view>

namespace platform {

enum class CdrVersion : uint8_t { XCDR1 = 1, XCDR2 = 2 };

// How the outermost aggregate is laid out: plain members, members after a DHEADER, or a member list with headers.
enum class CdrLayout : uint8_t { PLAIN, DELIMITED, PARAMETER_LIST };

struct Encapsulation {
    uint16_t id;
    std::string_view name;
    CdrVersion version;
    CdrLayout layout;
    bool littleEndian;

    // Largest alignment the version applies: 8 in XCDR1, 4 in XCDR2.
    uint32_t MaxAlignment() const { return version == CdrVersion::XCDR1 ? 8u : 4u; }
};

inline constexpr uint16_t CDR_BE = 0x0000;
inline constexpr uint16_t CDR_LE = 0x0001;
inline constexpr uint16_t PL_CDR_BE = 0x0002;
inline constexpr uint16_t PL_CDR_LE = 0x0003;
inline constexpr uint16_t CDR2_BE = 0x0006;
inline constexpr uint16_t CDR2_LE = 0x0007;
inline constexpr uint16_t D_CDR2_BE = 0x0008;
inline constexpr uint16_t D_CDR2_LE = 0x0009;
inline constexpr uint16_t PL_CDR2_BE = 0x000a;
inline constexpr uint16_t PL_CDR2_LE = 0x000b;

// The row of `id`, or null for an encapsulation this codec does not handle (XML, JSON, ...).
const Encapsulation* FindEncapsulation(uint16_t id);

// The encapsulation of `version` and `layout` in the given byte order.
const Encapsulation& EncapsulationFor(CdrVersion version, CdrLayout layout, bool littleEndian);

} // namespace platform
