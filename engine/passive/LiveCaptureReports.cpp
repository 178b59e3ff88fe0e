#include "passive/LiveCaptureReports.h"

#include "core/Logger.h"
#include "passive/PassiveEngineDB.h"
#include "passive/capture/PassiveEthernetPacketsProcessor.h"

LiveCaptureReports::LiveCaptureReports(std::shared_ptr<PassiveEngineDB> db) : m_db(std::move(db)) {}

LiveCaptureReports::~LiveCaptureReports() {
    Stop();
}

void LiveCaptureReports::Add(std::string adapter, std::shared_ptr<const PassiveEthernetPacketsProcessor> capture) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_captures.push_back(Capture{std::move(adapter), std::move(capture), m_db->Counters().Take()});
    if (!m_thread.joinable() && !m_stopping) {
        m_thread = std::thread([this] { TellPeriodically(); });
    }
}

void LiveCaptureReports::Stop() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LiveCaptureReports::LogStopped() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const Capture& capture : m_captures) {
        uint64_t dropped = 0;
        ZLOG_INFO << "Captured " << capture.adapter << ": " << Text(capture, true, dropped);
    }
}

std::string LiveCaptureReports::Text(const Capture& capture, bool stopped, uint64_t& dropped) const {
    const PipelineCounters::Snapshot run = m_db->Counters().Take() - capture.start;
    const PassiveEthernetPacketsProcessor::LiveDrops lost = capture.processor->LiveDropCounts();
    uint64_t droppedFrames = 0;
    uint64_t lostDatagrams = 0;
    uint64_t framesNotIpv4 = 0;
    if (stopped) {
        const Ipv4UdpDecoder::Counters frames = capture.processor->Statistics();
        const IPFragmentsHandler::Counters fragments = capture.processor->ReassemblyStatistics();
        droppedFrames = frames.truncated + frames.malformed;
        framesNotIpv4 = frames.notIpv4;
        lostDatagrams = fragments.inconsistentDatagrams + fragments.datagramsTimedOut + fragments.datagramsEvicted;
    }
    dropped = run.Dropped() + droppedFrames + lostDatagrams + lost.byKernel + lost.overQueueBound;
    return run.Text(droppedFrames, lostDatagrams, framesNotIpv4,
                    {{lost.byKernel, "frames dropped by the kernel (libpcap)"},
                     {lost.overQueueBound, "samples over the RTPS message queue bound"}});
}

void LiveCaptureReports::TellPeriodically() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, INTERVAL, [this] { return m_stopping; })) {
        for (Capture& capture : m_captures) {
            uint64_t dropped = 0;
            const std::string text = Text(capture, false, dropped);
            if (dropped > capture.droppedWhenLastTold) {
                capture.droppedWhenLastTold = dropped;
                ZLOG_INFO << "Capturing " << capture.adapter << ": " << text;
            }
        }
    }
}
