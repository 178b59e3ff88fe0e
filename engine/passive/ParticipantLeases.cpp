#include "passive/ParticipantLeases.h"

void ParticipantLeases::Renew(const Prefix& prefix, int64_t deadline) {
    Remove(prefix);
    m_deadlines.emplace(prefix, deadline);
    m_prefixes.emplace(deadline, prefix);
}

void ParticipantLeases::Remove(const Prefix& prefix) {
    const auto found = m_deadlines.find(prefix);
    if (found == m_deadlines.end()) {
        return;
    }
    auto [first, last] = m_prefixes.equal_range(found->second);
    for (; first != last; ++first) {
        if (first->second == prefix) {
            m_prefixes.erase(first);
            break;
        }
    }
    m_deadlines.erase(found);
}

std::vector<ParticipantLeases::Prefix> ParticipantLeases::Expire(int64_t now) {
    std::vector<Prefix> expired;
    while (!m_prefixes.empty() && m_prefixes.begin()->first < now) {
        expired.push_back(m_prefixes.begin()->second);
        m_deadlines.erase(m_prefixes.begin()->second);
        m_prefixes.erase(m_prefixes.begin());
    }
    return expired;
}

void ParticipantLeases::Clear() {
    m_deadlines.clear();
    m_prefixes.clear();
}
