#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// When the lease of each discovered participant ends, by GUID prefix (words 1 to 3 of its keys), so that a
// participant that stopped announcing itself loses its records. Times are capture times in nanoseconds. Not
// synchronised: the owner's lock guards it together with the records.
class ParticipantLeases {
public:
    using Prefix = std::array<uint32_t, 3>;

    // The participant's lease now ends at `deadline`.
    void Renew(const Prefix& prefix, int64_t deadline);
    void Remove(const Prefix& prefix);
    // Forgets and returns the participants whose lease ended before `now`.
    std::vector<Prefix> Expire(int64_t now);
    void Clear();
    size_t Size() const { return m_deadlines.size(); }

private:
    std::map<Prefix, int64_t> m_deadlines;
    std::multimap<int64_t, Prefix> m_prefixes;
};
