#pragma once
// The key of each instance a reader has seen, by instance handle: Fast DDS 2.9 cannot give an instance's key back
// (DataReader::get_key_value is unsupported), and a sample without valid data (dispose, unregister) carries only the
// handle.
//
// An entry is a key-only sample made when a valid sample of a new instance is taken. A handle never seen is still
// answered when the type's key always fits in 16 bytes: the handle is then the key itself (XCDR2 big endian, zero
// padded), or when it is a key-only payload of at most 16 bytes that Fast DDS took for the key hash. The cache holds
// at most MAX_ENTRIES instances; when full it starts afresh.
#include <array>
#include <map>
#include <mutex>
#include <optional>

#include "platform/data/DynamicData.h"
#include "platform/sample/InstanceHandle.h"

namespace platform {

class InstanceKeyCache {
public:
    static constexpr size_t MAX_ENTRIES = 65536;

    explicit InstanceKeyCache(TypePtr type);

    void Remember(const InstanceHandle& handle, const DynamicData& sample);
    std::optional<DynamicData> Find(const InstanceHandle& handle) const;

    // The key members of a sample alone, every other member default.
    static DynamicData KeyOnly(const DynamicData& sample);

private:
    TypePtr m_type;
    bool m_keyFitsHandle;
    mutable std::mutex m_mutex;
    std::map<std::array<uint8_t, 16>, DynamicData> m_keys;
};

} // namespace platform
