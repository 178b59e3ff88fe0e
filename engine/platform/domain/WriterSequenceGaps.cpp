#include "platform/domain/WriterSequenceGaps.h"

namespace platform {

uint64_t WriterSequenceGaps::Record(const InstanceHandle& writer, int64_t sequence) {
    if (!writer.valid || sequence <= 0) {
        return 0; // made by the reader itself (a writer left), not numbered by a writer
    }
    const auto found = m_lastSequence.find(writer.keyHash);
    if (found == m_lastSequence.end()) {
        if (m_lastSequence.size() >= MAX_WRITERS) {
            m_lastSequence.clear();
        }
        m_lastSequence.emplace(writer.keyHash, sequence);
        return 0;
    }
    if (sequence <= found->second) {
        return 0;
    }
    const auto missing = static_cast<uint64_t>(sequence - found->second - 1);
    found->second = sequence;
    return missing;
}

} // namespace platform
