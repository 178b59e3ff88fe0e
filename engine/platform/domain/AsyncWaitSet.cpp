#include "platform/domain/AsyncWaitSet.h"

#include <pthread.h>
#include <sched.h>

#include <stdexcept>
#include <system_error>

namespace platform {

namespace {

thread_local std::string t_threadName;
// The condition whose handler this thread runs, so that a handler detaching its own condition does not wait for
// itself.
thread_local const StatusCondition* t_runningCondition = nullptr;

constexpr size_t MAX_SYSTEM_THREAD_NAME = 15;

} // namespace

std::mutex& AsyncWaitSet::StateMutex() {
    static std::mutex mutex;
    return mutex;
}

const std::string& AsyncWaitSet::CurrentThreadName() {
    return t_threadName;
}

AsyncWaitSet::AsyncWaitSet(AsyncWaitSetProperty property) : m_property(std::move(property)) {
    if (m_property.threadPoolSize < 1) {
        throw std::runtime_error("An asynchronous wait-set needs at least one thread; thread_pool_size is " +
                                 std::to_string(m_property.threadPoolSize));
    }
}

AsyncWaitSet::~AsyncWaitSet() {
    Stop();
    std::lock_guard lock(StateMutex());
    for (auto& [raw, condition] : m_attached) {
        raw->m_waitSet = nullptr;
        raw->m_queued = false;
    }
}

void AsyncWaitSet::Start() {
    std::unique_lock lock(StateMutex());
    if (m_running) {
        return;
    }
    m_running = true;
    try {
        for (int32_t i = 0; i < m_property.threadPoolSize; ++i) {
            m_threads.emplace_back([this] { Work(); });
        }
    } catch (const std::system_error& error) {
        // The workers already started wait for this lock; they are stopped and joined before the failure is told.
        const size_t started = m_threads.size();
        lock.unlock();
        Stop();
        throw std::runtime_error("Cannot start the wait-set " + m_property.threadNamePrefix +
                                 ": the system refused thread " + std::to_string(started + 1) + " of " +
                                 std::to_string(m_property.threadPoolSize) + " (" + error.what() + ")");
    }
}

void AsyncWaitSet::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(StateMutex());
        m_running = false;
        threads.swap(m_threads);
    }
    m_ready.notify_all();
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach(); // a handler stopping its own wait-set: this thread ends when its handler returns
        } else {
            thread.join();
        }
    }
}

void AsyncWaitSet::AttachCondition(const StatusConditionPtr& condition) {
    if (!condition) {
        throw std::runtime_error("Cannot attach a null condition to the wait-set " + m_property.threadNamePrefix);
    }
    std::lock_guard lock(StateMutex());
    if (condition->m_waitSet == this) {
        return;
    }
    if (condition->m_waitSet != nullptr) {
        throw std::runtime_error("The condition is already attached to another wait-set than " +
                                 m_property.threadNamePrefix);
    }
    m_attached.emplace(condition.get(), condition);
    condition->m_waitSet = this;
    if (condition->m_triggered && !condition->m_locked) {
        Enqueue(*condition);
    }
}

void AsyncWaitSet::DetachCondition(const StatusConditionPtr& condition) {
    if (!condition) {
        return;
    }
    std::unique_lock lock(StateMutex());
    const auto found = m_attached.find(condition.get());
    if (found == m_attached.end()) {
        return;
    }
    const StatusConditionPtr keep = found->second;
    m_attached.erase(found);
    condition->m_waitSet = nullptr;
    condition->m_queued = false; // the queue entry is skipped: the condition is no longer attached
    const int own = t_runningCondition == condition.get() ? 1 : 0;
    m_idle.wait(lock, [&] { return condition->m_running <= own; });
}

void AsyncWaitSet::UnlockCondition(const StatusConditionPtr& condition) {
    if (!condition) {
        return;
    }
    std::lock_guard lock(StateMutex());
    if (condition->m_waitSet != this || !condition->m_locked) {
        return;
    }
    condition->m_locked = false;
    if (condition->m_triggered) {
        Enqueue(*condition);
    }
}

void AsyncWaitSet::Enqueue(StatusCondition& condition) {
    if (condition.m_queued) {
        return;
    }
    condition.m_queued = true;
    m_queue.push_back(&condition);
    m_readyCount.store(m_queue.size(), std::memory_order_release);
    m_ready.notify_one();
}

void AsyncWaitSet::WatchQueue() const {
    const auto end = std::chrono::steady_clock::now() + IDLE_WATCH;
    while (m_readyCount.load(std::memory_order_acquire) == 0) {
        sched_yield();
        if (std::chrono::steady_clock::now() >= end) {
            return;
        }
    }
}

void AsyncWaitSet::Work() {
    t_threadName = m_property.threadNamePrefix;
    pthread_setname_np(pthread_self(), m_property.threadNamePrefix.substr(0, MAX_SYSTEM_THREAD_NAME).c_str());
    std::unique_lock lock(StateMutex());
    while (true) {
        if (m_running && m_queue.empty()) {
            lock.unlock();
            WatchQueue();
            lock.lock();
        }
        m_ready.wait(lock, [this] { return !m_running || !m_queue.empty(); });
        if (!m_running) {
            return;
        }
        StatusCondition* raw = m_queue.front();
        m_queue.pop_front();
        m_readyCount.store(m_queue.size(), std::memory_order_relaxed);
        const auto found = m_attached.find(raw);
        if (found == m_attached.end()) {
            continue; // detached after it was queued
        }
        StatusConditionPtr condition = found->second;
        condition->m_queued = false;
        if (condition->m_locked || !condition->m_triggered) {
            continue;
        }
        // The handler takes what the changes made available.
        condition->m_triggered = false;
        condition->m_changedStatuses = 0;
        condition->m_locked = true;
        const uint64_t run = m_nextRun++;
        condition->m_lockOwner = run;
        ++condition->m_running;
        StatusCondition::Handler handler = condition->m_handler;
        lock.unlock();

        t_runningCondition = condition.get();
        try {
            if (handler) {
                handler();
            }
        } catch (...) {
            // A handler's failure is its own; the wait-set goes on dispatching.
        }
        // The last reference to what the handler holds may go here; its destructor may detach this condition.
        handler = nullptr;
        t_runningCondition = nullptr;

        lock.lock();
        --condition->m_running;
        if (condition->m_locked && condition->m_lockOwner == run) {
            condition->m_locked = false;
        }
        if (condition->m_waitSet == this && condition->m_triggered && !condition->m_locked) {
            Enqueue(*condition);
        }
        m_idle.notify_all();
        lock.unlock();
        condition.reset();
        lock.lock();
    }
}

} // namespace platform

