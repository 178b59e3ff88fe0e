#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

#include "passive/RTPSGuidKey.h"

// Lets a warning that traffic can repeat at will be written once per subject (a vendor id, a writer GUID) and
// counts the repetitions that were not written. At most MAX_SUBJECTS subjects are remembered, so a flood of distinct
// subjects costs bounded memory and log: beyond that, new subjects are only counted. Safe from any thread.
class RepeatedWarnings {
public:
    static constexpr size_t MAX_SUBJECTS = 1024;

    // True when the warning about `subject` is to be written: its first occurrence while there is room.
    bool First(const RTPSGuidKey& subject);
    // Occurrences that were not written.
    uint64_t Suppressed() const { return m_suppressed.load(); }
    // Subjects whose warning was written.
    size_t Subjects() const;

private:
    mutable std::mutex m_mutex;
    std::set<RTPSGuidKey> m_subjects;
    std::atomic<uint64_t> m_suppressed{0};
};
