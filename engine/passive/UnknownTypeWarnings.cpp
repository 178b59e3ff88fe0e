#include "passive/UnknownTypeWarnings.h"

bool UnknownTypeWarnings::First(const std::string& topicName, const std::string& typeName) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_named.size() < MAX_PAIRS && m_named.emplace(topicName, typeName).second) {
            m_written.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
    }
    m_suppressed.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void UnknownTypeWarnings::Forget() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_named.clear();
}
