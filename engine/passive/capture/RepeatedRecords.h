#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// Lets a log record that traffic can repeat at will (a malformed announcement, a duplicate IPv4 fragment) be
// written only the first WRITTEN_PER_SOURCE times per reason and source, and counts the others. At most MAX_SOURCES
// (reason, source) pairs are remembered, so that a flood from ever new sources costs bounded memory and log: beyond
// them, records are only counted. Safe from any thread.
class RepeatedRecords {
public:
    static constexpr uint32_t WRITTEN_PER_SOURCE = 3;
    static constexpr size_t MAX_SOURCES = 256;

    // True when the record is to be written.
    bool Write(std::string_view reason, std::string_view source);
    // Records that were not written.
    uint64_t Suppressed() const { return m_suppressed.load(std::memory_order_relaxed); }

private:
    std::mutex m_mutex;
    std::map<std::string, uint32_t, std::less<>> m_written;
    std::atomic<uint64_t> m_suppressed{0};
};
