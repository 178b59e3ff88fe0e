/*
 * Decides under one mutex whether a record may still be written, by a count per reason and source.
 */
#include "passive/capture/RepeatedRecords.h"

bool RepeatedRecords::Write(std::string_view reason, std::string_view source) {
    std::string key;
    key.reserve(reason.size() + 1 + source.size());
    // The NUL keeps pairs such as "ab", "c" and "a", "bc" apart.
    key.append(reason).append(1, '\0').append(source);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_written.find(key);
        if (found == m_written.end() && m_written.size() < MAX_SOURCES) {
            found = m_written.emplace(std::move(key), 0).first;
        }
        if (found != m_written.end() && found->second < WRITTEN_PER_SOURCE) {
            ++found->second;
            return true;
        }
    }
    m_suppressed.fetch_add(1, std::memory_order_relaxed);
    return false;
}
