#pragma once
// The passive engine's worker pool: a boost::asio::thread_pool whose threads are started here rather than by boost.
// When the system refuses a thread, boost's own constructor waits for ever for the threads it already started
// (they wait for work that never ends); this one stops them, joins them and throws.
#include <boost/asio/thread_pool.hpp>

#include <cstddef>
#include <thread>
#include <vector>

class EngineThreadPool : public boost::asio::thread_pool {
public:
    // Starts `threads` workers. Throws std::runtime_error naming how many could be started when the system refuses
    // one; the ones started are stopped and joined first.
    explicit EngineThreadPool(size_t threads);
    // Stops the pool and joins its workers (one that destroys its own pool is detached instead).
    ~EngineThreadPool();
    EngineThreadPool(const EngineThreadPool&) = delete;
    EngineThreadPool& operator=(const EngineThreadPool&) = delete;

    // As boost::asio::thread_pool::join: lets the workers end once no work is left (at once after stop()) and
    // waits for them; a worker calling it is detached instead of joined.
    void join();

private:
    std::vector<std::thread> m_threads;
    bool m_workReleased = false;
};
