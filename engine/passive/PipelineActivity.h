#pragma once
// Counts the runs of the passive pipeline's stages, so that the engine can tell when work that was taken off a queue
// is still being processed: a queue is empty from the moment a run takes its item, long before the run has handed
// its results to the next queue or to the sample sink.
#include <atomic>
#include <cstdint>

class PipelineActivity {
public:
    // Marks one stage run (or one capture file being read) for its lifetime.
    class Scope {
    public:
        explicit Scope(PipelineActivity& activity) : m_activity(activity) {
            m_activity.m_started.fetch_add(1, std::memory_order_seq_cst);
        }
        ~Scope() { m_activity.m_finished.fetch_add(1, std::memory_order_seq_cst); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PipelineActivity& m_activity;
    };

    // Runs finished so far; read before a look at the queues.
    uint64_t Finished() const { return m_finished.load(std::memory_order_seq_cst); }
    // Whether no run started since `finishedBefore` was read, nor was in progress then. Together with queues found
    // empty in between, nothing was moving through the pipeline at that moment.
    bool QuietSince(uint64_t finishedBefore) const {
        return m_started.load(std::memory_order_seq_cst) == finishedBefore;
    }

    // Whether a run is in progress now.
    bool Busy() const {
        const uint64_t finished = m_finished.load(std::memory_order_seq_cst);
        return m_started.load(std::memory_order_seq_cst) != finished;
    }

private:
    std::atomic<uint64_t> m_started{0};
    std::atomic<uint64_t> m_finished{0};
};
