#pragma once
// Counts the samples a reader never got, from the sequence numbers of what it takes: every writer numbers its
// samples one by one, so a number the reader never took is a sample lost on the way (in the network, in a full
// socket buffer, replaced or refused by a full history, or dropped by the reader's own queue).
//
// A number is counted only once it can no longer arrive. Fast DDS hands out a keyed reader's samples instance by
// instance, so a take may see a writer's number 11 before its number 2; but each writer's samples enter the history
// in their order (a reliable reader makes them available in order, a best-effort one refuses a number below one it
// holds). So once a take has emptied the history (Settle), a number below the highest taken of its writer that was
// not taken is gone. Until then the numbers taken out of order are remembered, at most MAX_PENDING past a writer's
// lowest missing one (no history holds more): beyond, the missing numbers are counted at once.
//
// A writer's first sample starts its count (a late joiner misses nothing it was meant to get); a number below the
// writer's settled ones counts nothing. At most MAX_WRITERS writers are followed; when full it starts afresh, which
// can only miss a gap, never invent one. Not thread-safe: the reader records its takes one at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/sample/InstanceHandle.h"

namespace platform {

class WriterSequenceGaps {
public:
    static constexpr size_t MAX_WRITERS = 4096;
    static constexpr int64_t MAX_PENDING = int64_t{1} << 20;

    // A sample of the writer that the reader took (or dropped, counting it itself). Returns the numbers that this
    // one moves beyond MAX_PENDING: missing, and counted lost now.
    uint64_t Record(const InstanceHandle& writer, int64_t sequence);
    // The reader's history is empty: returns the numbers below each writer's highest that were never recorded,
    // and counts them settled.
    uint64_t Settle();
    // Whether some writer may have numbers taken out of order, which a Settle would decide.
    bool Pending() const { return !m_unsettled.empty(); }

private:
    using WriterKey = std::array<uint8_t, 16>;

    struct Writer {
        int64_t next = 0;    // every number below is accounted for
        int64_t highest = 0; // the highest recorded; below `next` when nothing is pending
        // While something is pending: which numbers from `firstBit` on were recorded, 64 to a word.
        int64_t firstBit = 0;
        std::deque<uint64_t> recorded;
        bool unsettled = false; // listed in m_unsettled

        bool Pending() const { return next <= highest; }
        void Mark(int64_t sequence);
        bool Marked(int64_t sequence) const;
        // The numbers from `next` to `highest` never recorded, which then count as settled.
        uint64_t SettleMissing();
    };

    Writer* Find(const InstanceHandle& writer, int64_t sequence);

    std::map<WriterKey, Writer> m_writers;
    std::vector<Writer*> m_unsettled;
    // The writer of the last sample: most readers have one writer, found without a search.
    Writer* m_lastWriter = nullptr;
    WriterKey m_lastKey{};
};

} // namespace platform
