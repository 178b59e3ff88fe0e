#pragma once
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "passive/RTPSGuidKey.h"

// Remembers which sequence numbers of each writer were delivered recently, so that a retransmitted DATA or a
// datagram captured twice (a duplicated set of IPv4 fragments) yields its sample once. Per writer it keeps the
// highest sequence number seen and the WINDOW numbers below it; a number further behind is older than anything
// remembered and passes. At most MAX_WRITERS writers are followed; the one followed longest is then forgotten.
// Safe from any thread.
class DeliveredSequenceWindow {
public:
    static constexpr uint64_t WINDOW = 1024;
    static constexpr size_t MAX_WRITERS = 16384;

    // True the first time (writer, sequenceNumber) is seen within the window; false for a repetition, which is
    // counted.
    bool FirstDelivery(const RTPSGuidKey& writer, uint64_t sequenceNumber);
    // Forgets every writer (a new capture file may replay sequence numbers legitimately).
    void Clear();
    // Repetitions refused so far.
    uint64_t Duplicates() const { return m_duplicates.load(); }
    size_t Writers() const;

private:
    struct Writer {
        uint64_t highest = 0;
        std::bitset<WINDOW> seen; // bit i: highest - i was delivered
    };

    mutable std::mutex m_mutex;
    std::map<RTPSGuidKey, Writer> m_writers;
    std::deque<RTPSGuidKey> m_order; // writers in the order they were first seen
    std::atomic<uint64_t> m_duplicates{0};
};
