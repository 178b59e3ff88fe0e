#pragma once
// Counts the samples a reader never got, from the sequence numbers of what it takes: every writer numbers its
// samples one by one, so a jump in a writer's numbers is the count of its samples lost on the way (in the network,
// in a full socket buffer, replaced or refused by a full history, or dropped by the reader's own queue). A writer's
// first sample starts its count (a late joiner misses nothing it was meant to get); a number at or below the last
// one counts nothing. At most MAX_WRITERS writers are followed; when full it starts afresh, which can only miss a
// gap, never invent one. Not thread-safe: the reader records its takes one at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/sample/InstanceHandle.h"

namespace platform {

class WriterSequenceGaps {
public:
    static constexpr size_t MAX_WRITERS = 4096;

    // The number of the writer's samples missing right before this one.
    uint64_t Record(const InstanceHandle& writer, int64_t sequence);

private:
    std::map<std::array<uint8_t, 16>, int64_t> m_lastSequence;
};

} // namespace platform
