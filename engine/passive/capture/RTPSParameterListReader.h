#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/cdr/CdrReader.h"

// Reads a DDS-RTPS parameter list (inline QoS, SPDP and SEDP announcements) from a cursor that stands at its first
// parameter and whose byte order is the list's. Each parameter is a 16-bit id, a 16-bit length and that many value
// bytes; PID_SENTINEL ends the list. A parameter header or value that crosses the cursor's end, or a list without a
// sentinel, makes the list malformed; nothing is read beyond the cursor's end. No value is interpreted here.
class RTPSParameterListReader {
public:
    enum class Step { Parameter, End, Malformed };

    explicit RTPSParameterListReader(platform::CdrReader& reader) : m_reader(reader) {}

    // The next parameter (Id, Value); End after the sentinel, with the cursor just behind it.
    [[nodiscard]] Step Next();

    uint16_t Id() const { return m_id; }
    std::span<const std::byte> Value() const { return m_value; }

    // Moves the cursor just behind the list's sentinel; false when the list is malformed.
    [[nodiscard]] static bool Skip(platform::CdrReader& reader);

private:
    platform::CdrReader& m_reader;
    uint16_t m_id = 0;
    std::span<const std::byte> m_value;
};
