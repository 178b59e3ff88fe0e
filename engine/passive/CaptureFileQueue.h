#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// The capture files given to an engine, read one at a time in the order they were given, on one thread of the
// queue's own (started with the first file, joined by Stop). One file in the pipeline at a time lets each file's
// summary and repeated-sample window be its own, and a file reads the discovery records of the files before it. A
// queued file costs its path only, so any number of calls can wait.
class CaptureFileQueue {
public:
    // What became of one file: read to its end or up to a damaged record (`readError`, empty when none), or not
    // dissected completely, for `reason`.
    struct Outcome {
        bool dissected = false;
        std::string readError;
        std::string reason;

        static Outcome Dissected(std::string readError) { return Outcome{true, std::move(readError), ""}; }
        static Outcome NotDissected(std::string reason) { return Outcome{false, "", std::move(reason)}; }
    };
    // Why a file queued or being read when the engine shut down was not dissected completely.
    static constexpr const char* SHUT_DOWN = "the engine is shutting down";
    // The outcome of a file whose reading the engine's shutdown prevented; names it at warning.
    static Outcome NotStartedAtShutdown(const std::string& path);

    // What became of one queued file.
    class Ticket {
    public:
        // Waits until the file has been dissected, or given up. Returns whether it was dissected.
        bool Wait();
        // What became of the file. Read after Wait.
        const Outcome& Result() const { return m_outcome; }

    private:
        friend class CaptureFileQueue;
        void Finish(Outcome outcome);

        std::mutex m_mutex;
        std::condition_variable m_finished;
        bool m_done = false;
        Outcome m_outcome;
    };

    // Dissects one file on the queue's thread.
    using Dissect = std::function<Outcome(const std::string& path)>;

    explicit CaptureFileQueue(Dissect dissect);
    ~CaptureFileQueue();
    CaptureFileQueue(const CaptureFileQueue&) = delete;
    CaptureFileQueue& operator=(const CaptureFileQueue&) = delete;

    // Queues the file. Throws std::runtime_error once the queue has stopped, and what starting the thread throws.
    std::shared_ptr<Ticket> Add(std::string path);
    // Files queued or being dissected.
    size_t Pending() const;
    // Drops the queued files (their waiters learn it, and the log names each at warning) and joins the thread once
    // the file being dissected, if any, is done; the caller ends that file's reading first. No file is accepted
    // afterwards.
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
