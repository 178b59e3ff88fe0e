/*
 * Forwards the codec's public calls to the decoder, encoder and key hash. Encode first derives an
 * encapsulation from the sample's type, whereas EncodeAs looks up the one the caller names.
 * Overloads for DynamicData go through its view, so both forms of a sample take the same path.
 */
#include "platform/cdr/Cdr.h"

#include "platform/cdr/CdrDecoder.h"
#include "platform/cdr/CdrEncoder.h"
#include "platform/cdr/KeyHash.h"

#include <cstdio>
#include <stdexcept>

namespace platform {

DynamicData Decode(const TypePtr& type, std::span<const std::byte> payload) {
    // The last argument separates a full sample (false) from a key-only payload (true).
    return CdrDecoder::Decode(type, payload, false);
}

DynamicData DecodeKey(const TypePtr& type, std::span<const std::byte> payload) {
    return CdrDecoder::Decode(type, payload, true);
}

const Encapsulation& NaturalEncapsulation(const DynamicType& type, CdrVersion version, bool littleEndian) {
    const DynamicType& resolved = type.Resolved();
    // PLAIN stands for every type that is neither structure nor union, since FormOf is asked only
    // about those two, and also for aggregates whose form is plain.
    CdrLayout layout = CdrLayout::PLAIN;
    if (resolved.Kind() == TypeKind::STRUCTURE || resolved.Kind() == TypeKind::UNION) {
        switch (cdr_rules::FormOf(resolved, version)) {
        case cdr_rules::Form::DELIMITED:
            layout = CdrLayout::DELIMITED;
            break;
        case cdr_rules::Form::PARAMETER_LIST:
            layout = CdrLayout::PARAMETER_LIST;
            break;
        case cdr_rules::Form::PLAIN:
            break;
        }
    }
    // The form depends on the version as well as the type, so the same type can get different
    // layouts under XCDR1 and XCDR2.
    return EncapsulationFor(version, layout, littleEndian);
}

std::vector<std::byte> Encode(const DataView& data, CdrVersion version, bool littleEndian) {
    return CdrEncoder::Encode(data, NaturalEncapsulation(data.Type(), version, littleEndian));
}

std::vector<std::byte> Encode(const DynamicData& data, CdrVersion version, bool littleEndian) {
    return Encode(data.View(), version, littleEndian);
}

std::vector<std::byte> EncodeAs(const DataView& data, uint16_t encapsulationId) {
    const Encapsulation* encapsulation = FindEncapsulation(encapsulationId);
    // An unknown id is refused before any encoding starts, and the error names both the type and
    // the id.
    if (encapsulation == nullptr) {
        // "0x" with four hex digits and the NUL takes 7 of the 8 bytes.
        char id[8];
        std::snprintf(id, sizeof id, "0x%04x", encapsulationId);
        throw std::runtime_error("Cannot encode a '" + data.Type().Name() + "' sample: unknown encapsulation id " + id);
    }
    return CdrEncoder::Encode(data, *encapsulation);
}

std::array<uint8_t, 16> ComputeKeyHash(const DataView& sample) { return KeyHash::Compute(sample); }

std::array<uint8_t, 16> ComputeKeyHash(const DynamicData& sample) { return KeyHash::Compute(sample.View()); }

} // namespace platform
