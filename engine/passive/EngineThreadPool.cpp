#include "passive/EngineThreadPool.h"

#include <stdexcept>
#include <string>
#include <system_error>

EngineThreadPool::EngineThreadPool(size_t threads) : boost::asio::thread_pool(0) {
    m_threads.reserve(threads);
    try {
        for (size_t i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { attach(); });
        }
    } catch (const std::system_error& error) {
        const size_t started = m_threads.size();
        stop();
        join();
        throw std::runtime_error("Cannot start the engine's thread pool: the system refused thread " +
                                 std::to_string(started + 1) + " of " + std::to_string(threads) + " (" +
                                 error.what() + ")");
    }
}

EngineThreadPool::~EngineThreadPool() {
    stop();
    join();
}

void EngineThreadPool::join() {
    if (!m_workReleased) {
        m_workReleased = true;
        wait(); // releases the pool's own hold on the scheduler; it joins none of these threads
    }
    std::vector<std::thread> threads;
    threads.swap(m_threads);
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach(); // a worker ending its own pool: it leaves when its task returns
        } else {
            thread.join();
        }
    }
}
