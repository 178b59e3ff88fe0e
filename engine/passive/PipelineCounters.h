#pragma once
// What the passive pipeline delivered and what it dropped, counted by the stage that decides, so that the end of a
// capture file can be summed up in one line at info: the detailed reasons stay at debug or warning, once per event.
// The counters only grow; a run reports the difference between two snapshots.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

class PipelineCounters {
public:
    // The kinds from MALFORMED_SUBMESSAGES to LAST_DROP are drops; the others count what went out.
    enum Kind {
        USER_SAMPLES,          // user samples handed to the sample sink
        MALFORMED_SUBMESSAGES, // DATA or batch submessages whose header does not decode
        TRUNCATED_MESSAGES,    // RTPS messages too short for their header or with a submessage running past the end
        BATCHES_NOT_FITTING,   // batches whose sample list does not fit their submessage (whole or rest dropped)
        UNKNOWN_WRITERS,       // user samples or batches of a writer that discovery has not mapped
        UNKNOWN_TYPES,         // user samples or batches of a writer whose newest announcement names an unknown type
        UNDECODABLE_SAMPLES,   // user samples whose payload does not decode as the writer's type
        HELD_OVER_BOUND,       // user samples or batches beyond the bound of what waits for its writer's announcement
        BATCHES_OVER_BOUND,    // batches that a live capture dropped with the data-batch queue at its bound
        SAMPLES_OVER_BOUND,    // user samples that a live capture dropped with their type's queue at its bound
        QUEUED_AT_SHUTDOWN,    // messages still queued in a stage when the engine shut down
        HANDLER_ERRORS,        // calls of the host's listener handlers that failed (not drops: the sample went out)
        FRAGMENTED_SAMPLES,    // user samples sent as DATA_FRAG, which are not reassembled (skipped, not dropped)
        KIND_COUNT,
        LAST_DROP = QUEUED_AT_SHUTDOWN
    };

    struct Snapshot {
        uint64_t values[KIND_COUNT] = {};

        uint64_t operator[](Kind kind) const { return values[kind]; }
        Snapshot operator-(const Snapshot& earlier) const {
            Snapshot difference;
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                difference.values[kind] = values[kind] - earlier.values[kind];
            }
            return difference;
        }
        uint64_t Dropped() const {
            uint64_t dropped = 0;
            for (int kind = MALFORMED_SUBMESSAGES; kind <= LAST_DROP; ++kind) {
                dropped += values[kind];
            }
            return dropped;
        }
        // A count of the capture's own and the reason it stands for.
        struct Reason {
            uint64_t count;
            const char* text;
        };

        // "N user samples, M dropped (reasons)", the reasons with their counts, only those that occurred, then
        // ", K handler errors" when a handler failed, ", S fragmented samples skipped (DATA_FRAG)" when there were
        // such samples and ", F frames not IPv4" when the capture held such frames.
        // The frames and fragmented datagrams that the capture dropped, those not IPv4, and the capture's own further
        // reasons (`more`, which come last among the reasons) are given by the caller.
        std::string Text(uint64_t droppedFrames, uint64_t lostDatagrams, uint64_t framesNotIpv4,
                         std::initializer_list<Reason> more = {}) const {
            static constexpr const char* REASONS[LAST_DROP + 1] = {
                "", "malformed submessages", "truncated RTPS messages", "batches that do not fit",
                "unknown writer", "unknown type", "undecodable samples", "held for an announcement over the bound",
                "batches over the data-batch queue bound", "samples over the user-data queue bound",
                "queued at shutdown"};
            std::string reasons;
            const auto add = [&reasons](uint64_t count, const char* reason) {
                if (count != 0) {
                    reasons += (reasons.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
                }
            };
            for (int kind = MALFORMED_SUBMESSAGES; kind <= LAST_DROP; ++kind) {
                add(values[kind], REASONS[kind]);
            }
            add(droppedFrames, "truncated or malformed frames");
            add(lostDatagrams, "incomplete fragmented datagrams");
            uint64_t moreDropped = 0;
            for (const Reason& reason : more) {
                add(reason.count, reason.text);
                moreDropped += reason.count;
            }
            return std::to_string(values[USER_SAMPLES]) + " user samples, " +
                   std::to_string(Dropped() + droppedFrames + lostDatagrams + moreDropped) + " dropped" +
                   (reasons.empty() ? "" : " (" + reasons + ")") +
                   (values[HANDLER_ERRORS] == 0 ? ""
                                                : ", " + std::to_string(values[HANDLER_ERRORS]) + " handler errors") +
                   (values[FRAGMENTED_SAMPLES] == 0
                        ? ""
                        : ", " + std::to_string(values[FRAGMENTED_SAMPLES]) +
                              " fragmented samples skipped (DATA_FRAG)") +
                   (framesNotIpv4 == 0 ? "" : ", " + std::to_string(framesNotIpv4) + " frames not IPv4");
        }
    };

    void Add(Kind kind, uint64_t count = 1) { m_values[kind].fetch_add(count, std::memory_order_relaxed); }

    Snapshot Take() const {
        Snapshot snapshot;
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            snapshot.values[kind] = m_values[kind].load(std::memory_order_relaxed);
        }
        return snapshot;
    }

private:
    std::atomic<uint64_t> m_values[KIND_COUNT] = {};
};
