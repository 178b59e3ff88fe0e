#pragma once
// A pool of worker threads that run the handlers of attached conditions when they trigger.
//
// Each attached condition is in one of these states, kept under one process-wide mutex that every wait-set and
// condition shares (held only for bookkeeping, never while a handler runs):
//   idle       not triggered, nothing to do;
//   queued     triggered and in the ready queue, waiting for a worker;
//   locked     a worker runs its handler; a trigger arriving now is remembered (m_triggered) and the condition is
//              queued again when the lock is released, so that no wake-up is lost.
// A handler may release the lock early (UnlockCondition): another worker may then run the same handler for the next
// trigger while the first run goes on. Each run owns the lock under a run number, so the end of a run releases the
// lock only when that run still holds it.
// Detach and Stop wait until the handlers they concern have returned (a handler that detaches its own condition does
// not wait for itself); afterwards no run of them starts. Handler exceptions are caught and ignored, and the lock
// is released after them. The conditions are shared with their entities; the wait-set holds the attached ones.
// A worker that runs out of work watches the ready queue for a short while before it sleeps: a condition that
// triggers again at once (a reader receiving a stream) is then run without a wake-up through the kernel, which
// would cost the triggering thread, often the DDS receive thread, more than the watching costs the worker. Between
// looks the worker yields the processor, so that on a busy host the watch takes no time from the threads that feed
// the queue.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/domain/StatusCondition.h"

namespace platform {

struct AsyncWaitSetProperty {
    int32_t threadPoolSize = 1;
    std::string threadNamePrefix = "AsyncWaitSet";
    // The priority class of the wait-set among others; kept for callers, without effect here.
    int32_t level = 0;
};

class AsyncWaitSet {
public:
    explicit AsyncWaitSet(AsyncWaitSetProperty property);
    ~AsyncWaitSet();
    AsyncWaitSet(const AsyncWaitSet&) = delete;
    AsyncWaitSet& operator=(const AsyncWaitSet&) = delete;

    const AsyncWaitSetProperty& Property() const { return m_property; }

    // Starts the worker threads; a second start does nothing. Throws std::runtime_error when the system refuses a
    // thread, after stopping and joining the ones started.
    void Start();
    // Lets running handlers finish and joins the threads; no handler starts after it returns. The wait-set may be
    // started again.
    void Stop();

    // A condition belongs to at most one wait-set; attaching it twice to the same one does nothing.
    void AttachCondition(const StatusConditionPtr& condition);
    void DetachCondition(const StatusConditionPtr& condition);
    // Called by a handler: lets another worker run the same condition's handler for its next trigger.
    void UnlockCondition(const StatusConditionPtr& condition);

    // The name of the wait-set thread that calls, empty on other threads. Linux shows thread names of at most 15
    // characters, so the system name is the prefix cut to that length; this is the full one.
    static const std::string& CurrentThreadName();

private:
    friend class StatusCondition;

    static std::mutex& StateMutex();
    // Called with the state mutex held.
    void Enqueue(StatusCondition& condition);
    void Work();
    // Watches the ready queue without the state mutex until it holds a condition or IDLE_WATCH has passed.
    void WatchQueue() const;

    static constexpr std::chrono::microseconds IDLE_WATCH{50};

    AsyncWaitSetProperty m_property;
    std::condition_variable m_ready; // a condition is queued, or the wait-set stops
    std::condition_variable m_idle;  // a handler returned
    std::map<StatusCondition*, StatusConditionPtr> m_attached;
    std::deque<StatusCondition*> m_queue;
    std::atomic<size_t> m_readyCount{0}; // m_queue's size, for WatchQueue
    std::vector<std::thread> m_threads;
    bool m_running = false;
    uint64_t m_nextRun = 1;
};

} // namespace platform
