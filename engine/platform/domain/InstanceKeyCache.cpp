#include "platform/domain/InstanceKeyCache.h"

#include <vector>

#include "platform/cdr/Cdr.h"
#include "platform/cdr/CdrEncoder.h"
#include "platform/cdr/KeyHash.h"
#include "platform/types/DynamicType.h"

namespace platform {

namespace {

// Encapsulation header of a CDR2 big-endian payload: the form of the key hash's input.
constexpr std::array<std::byte, 4> CDR2_BE_HEADER{std::byte{0x00}, std::byte{0x06}, std::byte{0x00}, std::byte{0x00}};

DynamicData DecodeKeyStream(const TypePtr& type, std::span<const std::byte> keyStream) {
    std::vector<std::byte> payload(CDR2_BE_HEADER.begin(), CDR2_BE_HEADER.end());
    payload.insert(payload.end(), keyStream.begin(), keyStream.end());
    return DecodeKey(type, payload);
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
    DynamicData key = KeyOnly(sample);
    std::lock_guard lock(m_mutex);
    if (m_keys.size() >= MAX_ENTRIES) {
        m_keys.clear();
    }
    m_keys.emplace(handle.keyHash, std::move(key));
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
    if (!m_keyFitsHandle) {
        return std::nullopt;
    }
    return DecodeKeyStream(m_type, std::as_bytes(std::span(handle.keyHash)));
}

} // namespace platform
