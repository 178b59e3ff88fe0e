#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The capture files given to an engine, read one at a time in the order they were given, on one thread of the
// queue's own (started with the first file, joined by Stop). One file in the pipeline at a time lets each file's
// summary and repeated-sample window be its own, and a file reads the discovery records of the files before it. A
// queued file costs its path only, so any number of calls can wait.
class CaptureFileQueue {
public:
    // What became of one queued file.
    class Ticket {
    public:
        // Waits until the file has been dissected, or dropped because the queue stopped. Returns false in the latter
        // case.
        bool Wait();
        // The read error that ended the file early; empty when it was read to its end. Read after Wait.
        const std::string& ReadError() const { return m_readError; }

    private:
        friend class CaptureFileQueue;
        void Finish(std::optional<std::string> readError);

        std::mutex m_mutex;
        std::condition_variable m_finished;
        bool m_done = false;
        bool m_dissected = false;
        std::string m_readError;
    };

    // Dissects one file on the queue's thread: returns its read error (empty when none), or nothing when the reading
    // was cut short by the engine's end.
    using Dissect = std::function<std::optional<std::string>(const std::string& path)>;

    explicit CaptureFileQueue(Dissect dissect);
    ~CaptureFileQueue();
    CaptureFileQueue(const CaptureFileQueue&) = delete;
    CaptureFileQueue& operator=(const CaptureFileQueue&) = delete;

    // Queues the file. Throws std::runtime_error once the queue has stopped, and what starting the thread throws.
    std::shared_ptr<Ticket> Add(std::string path);
    // Files queued or being dissected.
    size_t Pending() const;
    // Drops the queued files (their waiters learn it) and joins the thread once the file being dissected, if any,
    // is done; the caller ends that file's reading first. No file is accepted afterwards.
    void Stop();

private:
    struct Entry {
        std::string path;
        std::shared_ptr<Ticket> ticket;
    };

    void Loop();

    Dissect m_dissect;
    mutable std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<Entry> m_files;
    bool m_dissecting = false;
    bool m_stopped = false;
    std::thread m_thread;
};
