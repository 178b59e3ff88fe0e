#include "passive/ParameterListReader.h"

#include <cstring>

#include "dissection/DissectorHelperFunctions.h"

ParameterListReader::ParameterListReader(std::span<const std::byte> bytes, bool littleEndian)
    : m_reader(bytes, littleEndian, 1), m_littleEndian(littleEndian) {}

bool ParameterListReader::Next(Parameter& parameter) {
    if (m_reader.Remaining() < 2) {
        m_truncated = true;
        return false;
    }
    parameter.id = m_reader.ReadUnaligned<uint16_t>();
    if (parameter.id == PID_SENTINEL) {
        return false;
    }
    if (m_reader.Remaining() < 2) {
        m_truncated = true;
        return false;
    }
    parameter.length = m_reader.ReadUnaligned<uint16_t>();
    if (parameter.length > m_reader.Remaining()) {
        m_truncated = true;
        return false;
    }
    parameter.value = m_reader.ReadBytes(parameter.length);
    return true;
}

uint32_t ParameterListReader::ReadUInt32(const Parameter& parameter) const {
    platform::CdrReader value(parameter.value, m_littleEndian, 1);
    return value.ReadUnaligned<uint32_t>();
}

std::string ParameterListReader::ReadString(const Parameter& parameter) {
    if (parameter.value.size() <= 4) {
        return {};
    }
    const auto* first = reinterpret_cast<const char*>(parameter.value.data()) + 4;
    const size_t available = parameter.value.size() - 4;
    const void* nul = std::memchr(first, '\0', available);
    return std::string(first, nul == nullptr ? available : static_cast<size_t>(static_cast<const char*>(nul) - first));
}

uint32_t ParameterListReader::EntityId(const Parameter& parameter) {
    platform::CdrReader value(parameter.value.last(4), false, 1);
    return value.ReadUnaligned<uint32_t>();
}

std::string ParameterListReader::EntityIdText(const Parameter& parameter) {
    return DissectorHelperFunctions::NumberToHexString(EntityId(parameter));
}
