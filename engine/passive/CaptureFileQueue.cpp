#include "passive/CaptureFileQueue.h"

#include <exception>
#include <stdexcept>

#include "core/Logger.h"

bool CaptureFileQueue::Ticket::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [this] { return m_done; });
    return m_outcome.dissected;
}

void CaptureFileQueue::Ticket::Finish(Outcome outcome) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_outcome = std::move(outcome);
    }
    m_finished.notify_all();
}

CaptureFileQueue::Outcome CaptureFileQueue::NotStartedAtShutdown(const std::string& path) {
    ZLOG_WARNING << "Not dissected: " << path << " (the engine shut down)";
    return Outcome::NotDissected(SHUT_DOWN);
}

CaptureFileQueue::CaptureFileQueue(Dissect dissect) : m_dissect(std::move(dissect)) {}

CaptureFileQueue::~CaptureFileQueue() {
    Stop();
}

std::shared_ptr<CaptureFileQueue::Ticket> CaptureFileQueue::Add(std::string path) {
    auto ticket = std::make_shared<Ticket>();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) {
            throw std::runtime_error("the engine is shut down");
        }
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Loop(); });
        }
        m_files.push_back(Entry{std::move(path), ticket});
    }
    m_added.notify_one();
    return ticket;
}

size_t CaptureFileQueue::Pending() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_files.size() + (m_dissecting ? 1 : 0);
}

void CaptureFileQueue::Stop() {
    std::deque<Entry> dropped;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_files);
    }
    m_added.notify_one();
    for (const Entry& entry : dropped) {
        entry.ticket->Finish(NotStartedAtShutdown(entry.path));
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CaptureFileQueue::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_added.wait(lock, [this] { return m_stopped || !m_files.empty(); });
        if (m_stopped) {
            return;
        }
        Entry next = std::move(m_files.front());
        m_files.pop_front();
        m_dissecting = true;
        lock.unlock();
        // An exception leaves the file undissected for its waiter; it must not end the thread, and with it the
        // process.
        Outcome outcome;
        try {
            outcome = m_dissect(next.path);
        } catch (const std::exception& error) {
            ZLOG_ERROR << "Dissecting " << next.path << " failed: " << error.what();
            outcome = Outcome::NotDissected(std::string("its dissection failed: ") + error.what());
        } catch (...) {
            ZLOG_ERROR << "Dissecting " << next.path << " failed with an exception that is not a std::exception";
            outcome = Outcome::NotDissected("its dissection failed with an exception that is not a std::exception");
        }
        lock.lock();
        m_dissecting = false;
        lock.unlock();
        // Finished once the queue no longer counts the file, so that its waiter, once woken, finds it done.
        next.ticket->Finish(std::move(outcome));
        lock.lock();
    }
}
