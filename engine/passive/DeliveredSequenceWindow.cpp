#include "passive/DeliveredSequenceWindow.h"

bool DeliveredSequenceWindow::FirstDelivery(const RTPSGuidKey& writer, uint64_t sequenceNumber) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto [found, inserted] = m_writers.try_emplace(writer);
    Writer& state = found->second;
    if (inserted) {
        m_order.push_back(writer);
        if (m_order.size() > MAX_WRITERS) {
            m_writers.erase(m_order.front());
            m_order.pop_front();
        }
        state.highest = sequenceNumber;
        state.seen.set(0);
        return true;
    }
    if (sequenceNumber > state.highest) {
        const uint64_t ahead = sequenceNumber - state.highest;
        if (ahead >= WINDOW) {
            state.seen.reset();
        } else {
            state.seen <<= ahead;
        }
        state.highest = sequenceNumber;
        state.seen.set(0);
        return true;
    }
    const uint64_t behind = state.highest - sequenceNumber;
    if (behind >= WINDOW) {
        return true;
    }
    if (state.seen.test(behind)) {
        ++m_duplicates;
        return false;
    }
    state.seen.set(behind);
    return true;
}

void DeliveredSequenceWindow::Clear() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_writers.clear();
    m_order.clear();
}

size_t DeliveredSequenceWindow::Writers() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_writers.size();
}
