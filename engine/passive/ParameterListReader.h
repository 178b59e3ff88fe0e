#pragma once
// Walks the parameter list of a discovery announcement (DDS-RTPS ParameterList: 16-bit id, 16-bit length, value,
// the next parameter right behind it). Lengths are taken exactly as given, without rounding up to a multiple of 4.
// The walk ends at PID_SENTINEL or at the end of the serialized payload; a parameter whose header or value would
// cross that end ends it too, as truncated, and is not returned.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/cdr/CdrReader.h"

class ParameterListReader {
public:
    struct Parameter {
        uint16_t id = 0;
        uint16_t length = 0;
        std::span<const std::byte> value;
    };

    static constexpr uint16_t PID_SENTINEL = 0x0001;

    // bytes: from the first parameter to the end of the serialized payload.
    ParameterListReader(std::span<const std::byte> bytes, bool littleEndian);

    // The next parameter; false at the sentinel or at the end of the bytes.
    bool Next(Parameter& parameter);
    // Whether the walk ended at the end of the bytes or on a parameter that crosses it, rather than at the sentinel.
    bool Truncated() const { return m_truncated; }

    // A 32-bit value in the list's byte order; the value must hold at least 4 bytes.
    uint32_t ReadUInt32(const Parameter& parameter) const;
    // The characters of a CDR string value: behind its 4-byte length (which is not used) up to the first NUL, or to
    // the end of the value when it holds none.
    static std::string ReadString(const Parameter& parameter);
    // 8 lower-case hex digits of the last 4 bytes of a GUID value, in wire order, and those bytes read big-endian.
    static std::string EntityIdText(const Parameter& parameter);
    static uint32_t EntityId(const Parameter& parameter);

private:
    platform::CdrReader m_reader;
    bool m_littleEndian;
    bool m_truncated = false;
};
