#pragma once
// The work queue that joins two stages of the passive pipeline.
//
// What is kept: the items that a producer appended and no consumer run has taken yet, oldest first, as shared
// references; the consumer task (a stage's Operation bound to the stage); a shared reference to the thread pool that
// runs it. There is no consumer thread: every Enqueue posts exactly one run of the task to the pool, and every run
// takes exactly one item with Pop, so a queue's items are processed by as many pool threads at once as the pool has
// (taken in order, finished in any order; a one-thread pool processes them strictly one after the other).
//
// Who owns it: the stage that creates it, through a std::shared_ptr; consumers hold it through a std::weak_ptr and a
// run that finds it gone or empty (only during shutdown: its items were discarded with it) returns at once. The
// task is shared by every posted run (one reference each, not a copy of the task and what it holds), so whatever the
// task holds (a shared reference to its consumer) lives until the last posted run has executed or the pool has been
// destroyed.
//
// What bounds it: its Bound, in items and in the bytes that producers declare for them, once a producer asks Full()
// before appending and drops what does not fit (a live capture, which cannot be held back); a queue whose producers
// never ask is bounded by nothing but memory, and a producer faster than its consumers grows the item queue and the
// pool's own task queue together (one run per item). Stopping the pool leaves appended items in the queue (their
// runs never execute) until the queue is destroyed, which discards them.
//
// A run never lets an exception out into the pool's thread (that would end the process): what escapes the
// consumer is logged at error and the run ends.
#include <boost/asio/defer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/function.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "core/Logger.h"

template <class T>
class MessageQueueManager {
public:
    // How Enqueue hands the run of an item to the pool.
    enum class HandOff {
        // The run joins the pool's queue at once, behind the runs handed over before it: the order in which the
        // stages' items start follows the order in which they were handed on. Stages whose records others read
        // (discovery) keep it, so that a record is stored before the samples routed after its announcement look
        // for it, as far as the pool's threads allow.
        POST,
        // From a run on one of the pool's threads (the router handing a sample on), the run waits in that thread's
        // own list until the current run returns and then joins the pool's queue, so the stages hand items on
        // without taking the pool's lock and waking a sleeping thread for each one; from other threads it is a
        // post. For stages whose items no other stage waits for (samples).
        DEFER
    };

    // What Full() compares the queue's content with; zero: no limit of that kind.
    struct Bound {
        size_t items = 0;
        size_t bytes = 0;
    };

    MessageQueueManager(std::shared_ptr<boost::asio::thread_pool> threadPool, boost::function<void()> task,
                        HandOff handOff = HandOff::POST, Bound bound = {})
        : m_threadPool(std::move(threadPool)), m_task(std::make_shared<const boost::function<void()>>(std::move(task))),
          m_handOff(handOff), m_bound(bound) {
        ZLOG_DEBUG << "MessageQueueManager";
    }

    ~MessageQueueManager() {
        ZLOG_DEBUG << "~MessageQueueManager";
        m_threadPool.reset();
        m_stopped = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }

    MessageQueueManager(const MessageQueueManager&) = delete;
    MessageQueueManager& operator=(const MessageQueueManager&) = delete;

    // Appends the item and hands one run of the consumer task to the pool as the queue's HandOff says; the run
    // never executes on the calling thread. A deferred run waits for the current run of its thread to return, hence
    // no run on the pool may enqueue to a deferring queue and then keep its thread for long.
    // `bytes` is what the item counts against the bound's bytes until a run takes it. Without `mayDefer` the run is
    // posted whatever the HandOff: for a caller whose run may go on for long.
    void Enqueue(std::shared_ptr<T> item, size_t bytes = 0, bool mayDefer = true) {
        ZLOG_TRACE << "Enqueue";
        if (m_stopped) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(Entry{std::move(item), bytes});
            m_items.store(m_queue.size(), std::memory_order_relaxed);
            m_bytes.store(m_bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
        }
        m_condition.notify_one();
        if (m_handOff == HandOff::DEFER && mayDefer) {
            boost::asio::defer(*m_threadPool, [task = m_task]() { RunGuarded(*task); });
        } else {
            boost::asio::post(*m_threadPool, [task = m_task]() { RunGuarded(*task); });
        }
    }

    // The oldest item, removed from the queue; empty when there is none.
    std::shared_ptr<T> Pop() {
        ZLOG_TRACE << "Pop";
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty()) {
            return nullptr;
        }
        std::shared_ptr<T> item = std::move(m_queue.front().item);
        m_bytes.store(m_bytes.load(std::memory_order_relaxed) - m_queue.front().bytes, std::memory_order_relaxed);
        m_queue.pop_front();
        m_items.store(m_queue.size(), std::memory_order_relaxed);
        return item;
    }

    // Whether the queue holds as many items or bytes as its bound allows. Takes no lock, so that a producer can ask
    // for every item it is about to make; producers on several threads may each append one item past the bound.
    bool Full() const {
        return (m_bound.items != 0 && m_items.load(std::memory_order_relaxed) >= m_bound.items) ||
               (m_bound.bytes != 0 && m_bytes.load(std::memory_order_relaxed) >= m_bound.bytes);
    }

    bool IsEmpty() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.empty();
    }

    size_t Size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.size();
    }

private:
    static void RunGuarded(const boost::function<void()>& task) {
        try {
            task();
        } catch (const std::exception& e) {
            ZLOG_ERROR << "Work queue task failed: " << e.what();
        } catch (...) {
            ZLOG_ERROR << "Work queue task failed with an exception that is not a std::exception";
        }
    }

    struct Entry {
        std::shared_ptr<T> item;
        size_t bytes;
    };

    std::shared_ptr<boost::asio::thread_pool> m_threadPool;
    std::atomic<bool> m_stopped{false};
    std::deque<Entry> m_queue;
    // Copies of the queue's length and of its items' bytes, written under m_mutex, read by Full() without it.
    std::atomic<size_t> m_items{0};
    std::atomic<size_t> m_bytes{0};
    mutable std::mutex m_mutex;
    // Notified after every append; no stage waits on it.
    std::condition_variable m_condition;
    std::shared_ptr<const boost::function<void()>> m_task;
    HandOff m_handOff;
    Bound m_bound;
};
