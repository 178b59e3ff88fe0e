#include "passive/RepeatedWarnings.h"

bool RepeatedWarnings::First(const RTPSGuidKey& subject) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_subjects.size() < MAX_SUBJECTS && m_subjects.insert(subject).second) {
            return true;
        }
    }
    ++m_suppressed;
    return false;
}

size_t RepeatedWarnings::Subjects() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_subjects.size();
}
