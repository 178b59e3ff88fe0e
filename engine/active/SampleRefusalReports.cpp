#include "active/SampleRefusalReports.h"

namespace {

std::string WithoutNumbers(const std::string& reason) {
    std::string kind;
    kind.reserve(reason.size());
    for (const char c : reason) {
        if (c >= '0' && c <= '9') {
            if (kind.empty() || kind.back() != '#') {
                kind += '#';
            }
        } else {
            kind += c;
        }
    }
    return kind;
}

} // namespace

SampleRefusalReports::Verdict SampleRefusalReports::Record(const std::string& reason) {
    const std::string kind = WithoutNumbers(reason);
    const std::lock_guard lock(m_mutex);
    size_t* count = &m_others;
    if (const auto found = m_seen.find(kind); found != m_seen.end()) {
        count = &found->second;
    } else if (m_seen.size() < MAX_REASONS) {
        count = &m_seen.emplace(kind, 0).first->second;
    }
    ++*count;
    if (*count < MAX_LOGGED_PER_REASON) {
        return Verdict::LOG;
    }
    return *count == MAX_LOGGED_PER_REASON ? Verdict::LOG_LAST : Verdict::COUNT;
}
