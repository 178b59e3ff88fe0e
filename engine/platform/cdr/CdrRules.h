#pragma once
// Rules of the XCDR encodings shared by the decoder, the encoder and the key hash (DDS-XTypes 1.3, 7.4).
#include "platform/cdr/Encapsulation.h"
#include "platform/types/DynamicType.h"

#include <cstdint>

namespace platform::cdr_rules {

// How an aggregate (structure or union) is laid out on the wire.
enum class Form : uint8_t {
    PLAIN,          // members one after the other (final; appendable in XCDR1)
    DELIMITED,      // XCDR2 appendable: DHEADER, then the members
    PARAMETER_LIST, // mutable: XCDR1 parameter list / XCDR2 DHEADER and EMHEADER per member
};

Form FormOf(const DynamicType& aggregate, CdrVersion version);
Form FormOf(CdrLayout layout);

// Bytes of one primitive or enumeration value on the wire; 0 for other kinds. Enumerations take 1, 2 or 4 bytes
// by their bit bound.
uint32_t WireSize(const DynamicType& resolved);

// XCDR2 puts a DHEADER before an array's or a sequence's elements unless they are primitives or enumerations.
inline bool ElementsDelimited(const DynamicType& elementResolved, CdrVersion version) {
    return version == CdrVersion::XCDR2 && WireSize(elementResolved) == 0;
}

// Fewest bytes a value of `resolved` can take: bounds how many sequence elements the bytes left can hold.
uint32_t MinimumWireSize(const DynamicType& resolved, CdrVersion version);

// XCDR1 parameter ids (DDS-XTypes 7.4.1.2.1).
inline constexpr uint16_t PID_EXTENDED = 0x3F01;
inline constexpr uint16_t PID_LIST_END = 0x3F02;
inline constexpr uint16_t PID_IGNORE = 0x3F03;
inline constexpr uint16_t PID_MUST_UNDERSTAND = 0x4000;
inline constexpr uint16_t PID_ID_MASK = 0x3FFF;
inline constexpr uint32_t EXTENDED_MUST_UNDERSTAND = 0x40000000u;
inline constexpr uint32_t EXTENDED_ID_MASK = 0x0FFFFFFFu;

// XCDR2 EMHEADER (DDS-XTypes 7.4.3.4.7): must-understand flag, length code, member id.
inline constexpr uint32_t EM_MUST_UNDERSTAND = 0x80000000u;
inline constexpr uint32_t EM_ID_MASK = 0x0FFFFFFFu;
inline constexpr uint32_t EmLengthCode(uint32_t header) { return (header >> 28) & 7u; }

} // namespace platform::cdr_rules
