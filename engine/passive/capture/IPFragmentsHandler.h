#pragma once
// Reassembly of fragmented IPv4 datagrams for one capture loop.
//
// What is kept: the datagrams that are still incomplete, each identified as RFC 791 says by its source and
// destination address and its identification (only UDP reaches this class), with its fragments ordered by byte
// offset, the number of data bytes held, whether its last fragment (more-fragments clear) has arrived and the
// capture time of its first fragment. Fragments may arrive in any order and datagrams may interleave; a datagram is
// handed out once, as soon as its fragments cover it from offset 0 to the end of the last fragment without a hole,
// and is forgotten at that moment. A copy of a fragment already held (same offset, same length) is ignored; a
// fragment that overlaps another one differently, lies beyond the datagram's end or claims a second end makes the
// datagram inconsistent, and it is dropped whole (such data cannot be told apart from a corrupted stream).
//
// Who owns it: the capture processor, one handler per capture loop; only the loop's thread uses it, without a lock.
// The fragments hold copies of their data; the completed datagram is a new vector owned by its IPCompleteMessage.
//
// What bounds it: a fragment cannot end beyond 65535 bytes (the largest IPv4 datagram), so one datagram holds at most
// 64 KiB. All datagrams together hold at most `maxHeldBytes` data bytes, at most `maxDatagrams` datagrams, and at
// most `maxHeldMemory` bytes of memory, data and bookkeeping together: every fragment is charged its data plus
// FRAGMENT_OVERHEAD bytes (its records, its copy's vector, its map node) and every datagram DATAGRAM_OVERHEAD bytes
// (its key, map and list nodes), which cover what they take (bench/ReassemblyMemoryBench measures it). A new fragment
// that would exceed a bound evicts the oldest incomplete datagrams first; a datagram that alone would exceed the
// memory bound is dropped. A copy of a fragment already held evicts nothing. A datagram whose first fragment is
// older than `timeout` (capture time, so that replaying a file behaves as capturing it did) is dropped when a later
// fragment arrives. Every drop writes one warning and is counted.
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "passive/capture/IPCompleteMessage.h"
#include "passive/capture/IPFragment.h"
#include "passive/capture/RepeatedRecords.h"

class IPFragmentsHandler {
public:
    static constexpr size_t FRAGMENT_OVERHEAD = 512;
    static constexpr size_t DATAGRAM_OVERHEAD = 256;

    struct Limits {
        size_t maxHeldBytes = 8 * 1024 * 1024;
        size_t maxDatagrams = 1024;
        size_t maxHeldMemory = 16 * 1024 * 1024;
        std::chrono::microseconds timeout = std::chrono::seconds(30); // as Linux's ipfrag_time
    };

    enum class Outcome {
        Held,        // kept; the datagram is not complete yet
        Completed,   // the datagram is complete: GetCompleteIPMessage hands it out
        Duplicate,   // a copy of a fragment already held; ignored
        Inconsistent, // overlaps or contradicts the fragments held; the whole datagram was dropped
        Malformed,   // no data, or data beyond 65535 bytes; ignored
        TooLarge,    // the datagram alone would exceed the memory bound; it was dropped whole
    };

    struct Counters {
        uint64_t fragmentsHeld = 0;
        uint64_t datagramsCompleted = 0;
        uint64_t duplicates = 0;
        uint64_t inconsistentDatagrams = 0;
        uint64_t malformedFragments = 0;
        uint64_t datagramsTimedOut = 0;
        uint64_t datagramsEvicted = 0;
        // Warnings of the above beyond the first few per reason and source, counted instead of written.
        uint64_t warningsNotLogged = 0;
    };

    IPFragmentsHandler();
    explicit IPFragmentsHandler(Limits limits);

    // Forgets every datagram held.
    void Restart();

    [[nodiscard]] Outcome AddFragment(std::shared_ptr<IPFragment> fragment);

    // The datagram that the last AddFragment completed, once; empty otherwise.
    std::shared_ptr<IPCompleteMessage> GetCompleteIPMessage();

    size_t HeldDatagrams() const { return m_datagrams.size(); }
    size_t HeldBytes() const { return m_heldBytes; }
    // Data and bookkeeping charged for what is held; never above `maxHeldMemory`.
    size_t HeldMemory() const { return m_heldMemory; }
    const Counters& Statistics() const { return m_counters; }

private:
    using Key = std::tuple<std::string, std::string, uint16_t>; // source, destination, identification
    struct Datagram;
    using Arrivals = std::list<Key>; // keys in the order of the datagrams' first fragments, oldest first

    struct Datagram {
        std::map<uint16_t, std::shared_ptr<IPFragment>> fragments; // by byte offset
        size_t heldBytes = 0;
        size_t heldMemory = 0;
        bool lastFragmentReceived = false;
        size_t end = 0; // end of the last fragment's data, once received
        int64_t firstCaptureMicros = 0;
        Arrivals::iterator arrival;
    };

    void Drop(std::map<Key, Datagram>::iterator datagram);
    void DropExpired(int64_t nowMicros);
    // Evicts the oldest other datagrams until `bytes` of data costing `memory` fit; false when they cannot fit even
    // with `keep` alone left.
    bool MakeRoomFor(size_t bytes, size_t memory, const Key& keep);
    std::shared_ptr<IPCompleteMessage> Assemble(Datagram& datagram) const;
    // Whether the warning of that reason about a datagram from `source` is to be written; counts it when not.
    bool Warn(std::string_view reason, std::string_view source);

    Limits m_limits;
    std::map<Key, Datagram> m_datagrams;
    Arrivals m_arrivals;
    size_t m_heldBytes = 0;
    size_t m_heldMemory = 0;
    std::shared_ptr<IPCompleteMessage> m_complete;
    Counters m_counters;
    RepeatedRecords m_warnings;
};
