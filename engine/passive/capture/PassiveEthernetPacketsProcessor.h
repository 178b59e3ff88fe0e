#pragma once
// Layer capture (engine/passive/capture, zendrix_capture): live and file capture, IPv4 reassembly, UDP and RTPS
// decoding into the records the passive stages take, and the work queues. Uses the helpers, the log and the
// platform's bounds-checked reader only; what the passive engine decides (which warning repeats) comes in as a
// callback.
// Naming: class data members `m_x`; the decoded wire records (RTPS message and submessage headers) name their
// fields after the wire in snake case. A GUID is the message header's prefix, as bytes (`guid_prefix`), text
// (`guid_prefix_text`) and little-endian words (`guid_prefix_words`), with the entity id of a submessage header.
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "passive/capture/IPFragmentsHandler.h"
#include "passive/capture/Ipv4UdpDecoder.h"
#include "passive/capture/MessageQueueManager.h"
#include "passive/capture/RTPSMessage.h"

struct pcap;

// The front end of the passive pipeline: reads Ethernet frames through libpcap, live from a network adapter or from
// a pcap file, and appends every UDP datagram whose payload begins with "RTPS" to the RTPS message queue. Fragmented
// datagrams are reassembled first; every other frame is dropped and counted (Statistics).
//
// An adapter cannot be held back: when the RTPS message queue is at its bound, a live capture drops the RTPS message
// before the router decodes anything of it and counts its samples (DATA and batch submessages; LiveDrops); the
// kernel counts the frames that did not fit the capture buffer (KERNEL_BUFFER_BYTES).
//
// The capture loop (Operation) runs on a thread of its own for an adapter (RunOnThread), as one task of a pool (Run),
// or on the caller's thread, as the engine's file-reading thread runs it for a file. Terminate stops the loop, waits
// until it has left, and only then releases the queue, the reassembly state and the capture handle; a loop task that
// starts after Terminate returns at once.
class PassiveEthernetPacketsProcessor : public std::enable_shared_from_this<PassiveEthernetPacketsProcessor> {
public:
    enum SourceType { NIC = 0, RECORDING_FILE = 1 };

    static constexpr const char* CAPTURE_FILTER = "ip and not tcp";

    PassiveEthernetPacketsProcessor();
    ~PassiveEthernetPacketsProcessor();
    PassiveEthernetPacketsProcessor(const PassiveEthernetPacketsProcessor&) = delete;
    PassiveEthernetPacketsProcessor& operator=(const PassiveEthernetPacketsProcessor&) = delete;

    // Opens the adapter (its libpcap name) or the capture file (a path, relative ones against the working
    // directory). Throws std::runtime_error when it cannot.
    void Init(const std::string& sourceName, std::shared_ptr<MessageQueueManager<RTPSMessage>> queue,
              SourceType sourceType);

    // The capture loop: returns when Terminate stops it, at the end of a file, or after a read error.
    void Operation();

    // Opens the capture file and closes it again, silently: throws what Init would throw for it.
    static void CheckCaptureFile(const std::string& name);
    // A file's path as Init resolves it, against the working directory.
    static std::string ResolvedPath(const std::string& name);

    // Posts the capture loop to the pool and returns at once. The task holds a shared reference to the processor,
    // which must therefore be owned by a std::shared_ptr.
    void Run(std::shared_ptr<boost::asio::thread_pool> threadPool);

    // Starts the capture loop on a thread of its own.
    void RunOnThread();

    // Makes the loop wait before it queues a message while `backlog`, given the samples that the loop has queued
    // so far, counts more than `limit` messages and samples in the pipeline, so that reading a file does not outrun
    // the stages behind it. Every message queued then carries the count of its samples. Set before the loop runs.
    void LimitBacklog(std::function<size_t(uint64_t samplesQueued)> backlog, size_t limit);

    void Terminate();

    const std::string& Path() const { return m_path; }
    // libpcap's text for the read error that ended the loop (a truncated record, an oversized one); empty when the
    // loop ended otherwise.
    std::string ReadError() const;
    // What the loop kept and dropped; read them once the loop has returned.
    Ipv4UdpDecoder::Counters Statistics() const;
    IPFragmentsHandler::Counters ReassemblyStatistics() const;

    // What a live capture lost: the frames the kernel dropped, its buffer being full (libpcap's ps_drop and
    // ps_ifdrop, read every STATISTICS_INTERVAL while frames come and when the loop ends), and the samples of the
    // messages dropped with the RTPS message queue at its bound. Readable at any time.
    struct LiveDrops {
        uint64_t byKernel = 0;
        uint64_t overQueueBound = 0;
    };
    // The kernel's capture buffer of an adapter, in bytes.
    static constexpr int KERNEL_BUFFER_BYTES = 64 * 1024 * 1024;
    LiveDrops LiveDropCounts() const;
    // Bytes an RTPS message counts against the queue's bound besides its datagram: its records and its run.
    static constexpr size_t MESSAGE_OVERHEAD = 512;

private:
    void OpenAdapter(const std::string& name);
    void OpenFile(const std::string& name);
    // The open capture of a file of Ethernet frames; throws when it is not one.
    static pcap* OpenCaptureFile(const std::string& path);
    bool EnterLoop();
    void LeaveLoop();
    // Returns once the backlog is within its limit or the loop is stopped; `samples` are those of the message about
    // to be queued. The backlog is counted every BACKLOG_CHECK_INTERVAL messages or BACKLOG_CHECK_SAMPLES samples,
    // whichever come first: counting it locks every stage's queue, which the stages' workers contend for, and the
    // limit may be passed by that much. Small samples come a hundred to a message: counted by messages alone, a burst
    // of them would put thousands of samples in flight, whose records the workers then free into the router's heap.
    void WaitForRoom(uint32_t samples);
    static constexpr size_t BACKLOG_CHECK_INTERVAL = 64;
    static constexpr size_t BACKLOG_CHECK_SAMPLES = 256;
    // Reads libpcap's statistics of a live capture into m_kernelDrops.
    void ReadKernelDrops();
    static constexpr std::chrono::milliseconds STATISTICS_INTERVAL{200};

    IPFragmentsHandler m_fragmentsHandler;
    Ipv4UdpDecoder m_decoder{m_fragmentsHandler};
    std::atomic<bool> m_running{false};
    pcap* m_handle = nullptr;
    std::shared_ptr<MessageQueueManager<RTPSMessage>> m_queue;
    std::thread m_thread;
    std::string m_path;
    std::function<size_t(uint64_t)> m_backlog;
    size_t m_backlogLimit = 0;
    size_t m_messagesSinceBacklogCheck = 0;
    size_t m_samplesSinceBacklogCheck = 0;
    uint64_t m_samplesQueued = 0;
    bool m_live = false;
    std::chrono::steady_clock::time_point m_statisticsRead;
    std::atomic<uint64_t> m_kernelDrops{0};
    std::atomic<uint64_t> m_samplesOverQueueBound{0};

    // Terminate waits on this until no loop is inside the capture handle.
    mutable std::mutex m_loopMutex;
    std::condition_variable m_loopLeft;
    bool m_inLoop = false;
    bool m_terminated = false;
    std::string m_readError;
};
