#include "passive/RecordAges.h"

void RecordAges::Add(const RTPSGuidKey& key) {
    if (m_ages.try_emplace(key, m_next).second) {
        m_keys.emplace(m_next++, key);
    }
}

void RecordAges::Remove(const RTPSGuidKey& key) {
    const auto found = m_ages.find(key);
    if (found != m_ages.end()) {
        m_keys.erase(found->second);
        m_ages.erase(found);
    }
}

std::optional<RTPSGuidKey> RecordAges::Oldest() const {
    if (m_keys.empty()) {
        return std::nullopt;
    }
    return m_keys.begin()->second;
}

void RecordAges::Clear() {
    m_ages.clear();
    m_keys.clear();
}
