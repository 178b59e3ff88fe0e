#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// Lets the error about a data writer whose type the engine cannot use be written once per (topic, type) pair, so
// that a participant announcing many such writers names every type that is missing, and counts the announcements
// that were not written again. At most MAX_PAIRS pairs are remembered, so a flood of distinct pairs costs bounded
// memory and log: beyond that, new pairs are only counted. Forget starts over (each capture file names its own).
// Safe from any thread.
class UnknownTypeWarnings {
public:
    static constexpr size_t MAX_PAIRS = 1024;

    // True when the error about this pair is to be written: its first occurrence while there is room.
    bool First(const std::string& topicName, const std::string& typeName);
    // Announcements that were not written.
    uint64_t Suppressed() const { return m_suppressed.load(std::memory_order_relaxed); }
    // Errors written, over the object's life (a pair named again after Forget counts again).
    uint64_t Named() const { return m_written.load(std::memory_order_relaxed); }
    // Forgets the pairs named so far, so that they are named again.
    void Forget();

private:
    mutable std::mutex m_mutex;
    std::set<std::pair<std::string, std::string>> m_named;
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_suppressed{0};
};
