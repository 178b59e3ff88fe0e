#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Turns a hang into a failure: unless it is destroyed within the time given, it prints what did not finish and ends
// the test program with a failing status, so that a deadlocked test fails instead of stalling the run.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The status the test program ends with when the limit passes.
    static constexpr int kHungStatus = 86;

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;
};
