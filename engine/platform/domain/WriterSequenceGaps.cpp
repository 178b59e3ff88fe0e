#include "platform/domain/WriterSequenceGaps.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int64_t WORD_BITS = 64;

} // namespace

void WriterSequenceGaps::Writer::Mark(int64_t sequence) {
    if (recorded.empty()) {
        firstBit = next - next % WORD_BITS;
    }
    const auto word = static_cast<size_t>((sequence - firstBit) / WORD_BITS);
    if (word >= recorded.size()) {
        recorded.resize(word + 1, 0);
    }
    recorded[word] |= uint64_t{1} << ((sequence - firstBit) % WORD_BITS);
}

bool WriterSequenceGaps::Writer::Marked(int64_t sequence) const {
    const auto word = static_cast<size_t>((sequence - firstBit) / WORD_BITS);
    return word < recorded.size() && (recorded[word] >> ((sequence - firstBit) % WORD_BITS) & 1) != 0;
}

uint64_t WriterSequenceGaps::Writer::SettleMissing() {
    if (!Pending()) {
        return 0;
    }
    uint64_t marked = 0;
    for (int64_t sequence = next; sequence <= highest; ++sequence) {
        marked += Marked(sequence) ? 1 : 0;
    }
    const auto missing = static_cast<uint64_t>(highest - next + 1) - marked;
    next = highest + 1;
    recorded.clear();
    return missing;
}

WriterSequenceGaps::Writer* WriterSequenceGaps::Find(const InstanceHandle& writer, int64_t sequence) {
    if (m_lastWriter != nullptr && m_lastKey == writer.keyHash) {
        return m_lastWriter;
    }
    auto found = m_writers.find(writer.keyHash);
    if (found == m_writers.end()) {
        if (m_writers.size() >= MAX_WRITERS) {
            m_writers.clear();
            m_unsettled.clear();
        }
        found = m_writers.emplace(writer.keyHash, Writer{}).first;
        found->second.next = sequence;
        found->second.highest = sequence - 1;
    }
    m_lastWriter = &found->second;
    m_lastKey = writer.keyHash;
    return m_lastWriter;
}

uint64_t WriterSequenceGaps::Record(const InstanceHandle& writer, int64_t sequence) {
    if (!writer.valid || sequence <= 0) {
        return 0; // made by the reader itself (a writer left), not numbered by a writer
    }
    Writer& state = *Find(writer, sequence);
    if (sequence < state.next) {
        return 0;
    }
    if (sequence == state.next && !state.Pending()) {
        state.next = state.highest = sequence; // in order: nothing to remember
        ++state.next;
        return 0;
    }
    if (sequence - state.next >= MAX_PENDING) {
        // Too far ahead to wait for what lies between (and to mark it: a jump of a writer's number, however large,
        // must not size the memory): what is pending settles, and every number skipped is lost.
        uint64_t missing = state.SettleMissing();
        missing += static_cast<uint64_t>(sequence - state.next);
        state.next = sequence + 1;
        state.highest = sequence;
        return missing;
    }
    state.Mark(sequence);
    state.highest = std::max(state.highest, sequence);
    while (state.next <= state.highest && state.Marked(state.next)) {
        ++state.next;
    }
    while (!state.recorded.empty() && state.firstBit + WORD_BITS <= state.next) {
        state.recorded.pop_front();
        state.firstBit += WORD_BITS;
    }
    if (!state.Pending()) {
        state.recorded.clear();
        return 0;
    }
    if (!state.unsettled) {
        state.unsettled = true;
        m_unsettled.push_back(&state);
    }
    return 0;
}

uint64_t WriterSequenceGaps::Settle() {
    uint64_t missing = 0;
    for (Writer* writer : m_unsettled) {
        missing += writer->SettleMissing();
        writer->unsettled = false;
    }
    m_unsettled.clear();
    return missing;
}

} // namespace platform
