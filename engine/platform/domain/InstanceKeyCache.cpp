#include "platform/domain/InstanceKeyCache.h"

#include <exception>
#include <span>
#include <vector>

#include <fastdds/dds/log/Log.hpp>

#include "platform/cdr/Cdr.h"
#include "platform/cdr/CdrEncoder.h"
#include "platform/cdr/Encapsulation.h"
#include "platform/cdr/KeyHash.h"
#include "platform/types/DynamicType.h"

namespace platform {

namespace {

constexpr std::array<std::byte, 4> BigEndianHeader(uint16_t encapsulation) {
    return {std::byte{static_cast<uint8_t>(encapsulation >> 8)}, std::byte{static_cast<uint8_t>(encapsulation & 0xff)},
            std::byte{0x00}, std::byte{0x00}};
}

// Encapsulation header of a CDR2 big-endian payload: the form of the key hash's input. The key members of a mutable
// type, in that form, are what a key-only PL_CDR2 payload holds (bare, without member headers).
constexpr std::array<std::byte, 4> CDR2_BE_HEADER = BigEndianHeader(CDR2_BE);
constexpr std::array<std::byte, 4> PL_CDR2_BE_HEADER = BigEndianHeader(PL_CDR2_BE);

DynamicData DecodeKeyStream(const TypePtr& type, std::span<const std::byte> keyStream) {
    const bool mutableType = type->Resolved().GetExtensibility() == Extensibility::MUTABLE;
    const std::array<std::byte, 4>& header = mutableType ? PL_CDR2_BE_HEADER : CDR2_BE_HEADER;
    std::vector<std::byte> payload(header.begin(), header.end());
    payload.insert(payload.end(), keyStream.begin(), keyStream.end());
    return DecodeKey(type, payload);
}

// Fast DDS 2.9 takes the serialized key of a dispose or unregister that comes without a key hash (Cyclone DDS sends
// them so), when it holds at most 16 bytes, for the key hash itself, encapsulation header included. A handle that
// starts with such a header (CDR big endian aside, which small big-endian keys resemble) is read as that payload;
// payloads are 4-byte aligned, so it is tried at each aligned length, shortest first: the bare key members that such
// peers send would otherwise be read with the zeros after them as a longer form.
std::optional<DynamicData> KeyOfPayloadHandle(const TypePtr& type, const std::array<uint8_t, 16>& handle) {
    const bool encapsulated = handle[0] == 0 && handle[1] >= 0x01 && handle[1] <= 0x0b && handle[1] != 0x04 &&
                              handle[1] != 0x05 && handle[2] == 0 && handle[3] <= 3;
    if (!encapsulated) {
        return std::nullopt;
    }
    const std::span<const std::byte> bytes = std::as_bytes(std::span(handle));
    for (size_t length = 8; length <= bytes.size(); length += 4) {
        try {
            return DecodeKey(type, bytes.first(length));
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

} // namespace

InstanceKeyCache::InstanceKeyCache(TypePtr type)
    : m_type(std::move(type)), m_keyFitsHandle(!KeyHash::MayExceed16Bytes(*m_type)) {}

DynamicData InstanceKeyCache::KeyOnly(const DynamicData& sample) {
    return DecodeKeyStream(sample.DeclaredType(), CdrEncoder::EncodeKeyStream(sample.View()));
}

void InstanceKeyCache::Remember(const InstanceHandle& handle, const DynamicData& sample) {
    if (!handle.valid) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_keys.contains(handle.keyHash)) {
            return;
        }
    }
    std::optional<DynamicData> key;
    try {
        key = KeyOnly(sample);
    } catch (const std::exception& error) {
        // The sample itself is still delivered; only its instance's later disposes go without key.
        EPROSIMA_LOG_WARNING(ZENDRIX_READER, "Cannot keep the key of an instance of " << m_type->Name() << ": "
                                                                                     << error.what());
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_keys.size() >= MAX_ENTRIES) {
        m_keys.clear();
    }
    m_keys.emplace(handle.keyHash, std::move(*key));
}

std::optional<DynamicData> InstanceKeyCache::Find(const InstanceHandle& handle) const {
    if (!handle.valid) {
        return std::nullopt;
    }
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_keys.find(handle.keyHash);
        if (found != m_keys.end()) {
            return found->second;
        }
    }
    if (std::optional<DynamicData> key = KeyOfPayloadHandle(m_type, handle.keyHash)) {
        return key;
    }
    if (!m_keyFitsHandle) {
        return std::nullopt;
    }
    return DecodeKeyStream(m_type, std::as_bytes(std::span(handle.keyHash)));
}

} // namespace platform
