#pragma once
// What the live captures of a passive engine delivered and lost, told at info in the words of the end-of-file summary:
// "Capturing ADAPTER: N user samples, M dropped (reasons)" every INTERVAL while more was lost than at the last such
// line (someone watching a busy network learns that it is losing data), and "Captured ADAPTER: ..." once the capture
// has stopped. The counts are the pipeline's since the capture started, with the frames the capture itself lost.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "passive/PipelineCounters.h"

class PassiveEngineDB;
class PassiveEthernetPacketsProcessor;

class LiveCaptureReports {
public:
    static constexpr std::chrono::seconds INTERVAL{10};

    explicit LiveCaptureReports(std::shared_ptr<PassiveEngineDB> db);
    // Stops the periodic lines.
    ~LiveCaptureReports();
    LiveCaptureReports(const LiveCaptureReports&) = delete;
    LiveCaptureReports& operator=(const LiveCaptureReports&) = delete;

    // Counts from now on for the capture of that adapter; the first one starts the thread of the periodic lines.
    void Add(std::string adapter, std::shared_ptr<const PassiveEthernetPacketsProcessor> capture);
    // Ends the periodic lines at once and waits for their thread.
    void Stop();
    // Writes the line of every capture's end; call once the captures' loops have returned.
    void LogStopped();

private:
    struct Capture {
        std::string adapter;
        std::shared_ptr<const PassiveEthernetPacketsProcessor> processor;
        PipelineCounters::Snapshot start;
        uint64_t droppedWhenLastTold = 0;
    };

    // "N user samples, M dropped (reasons)" and the number dropped; the decoder's counts are read only once the
    // loop has returned (`stopped`).
    std::string Text(const Capture& capture, bool stopped, uint64_t& dropped) const;
    void TellPeriodically();

    std::shared_ptr<PassiveEngineDB> m_db;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<Capture> m_captures;
    std::thread m_thread;
};
