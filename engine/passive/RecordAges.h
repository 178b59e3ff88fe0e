#pragma once
#include <cstdint>
#include <map>
#include <optional>

#include "passive/RTPSGuidKey.h"

// The keys of a record map in the order they were first added, so that the oldest record can be dropped when the
// map is full. Not synchronised: the owner's lock guards it together with the map.
class RecordAges {
public:
    // Adds `key` as the newest one unless it is there already (a replaced record keeps its age).
    void Add(const RTPSGuidKey& key);
    void Remove(const RTPSGuidKey& key);
    std::optional<RTPSGuidKey> Oldest() const;
    void Clear();

private:
    uint64_t m_next = 0;
    std::map<RTPSGuidKey, uint64_t> m_ages;
    std::map<uint64_t, RTPSGuidKey> m_keys;
};
