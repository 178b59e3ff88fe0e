/*
 * Reads Ethernet frames from an adapter or a capture file and queues the RTPS messages found in
 * them. Init opens the source, then Run or RunOnThread starts Operation, the single reading loop,
 * which passes frames through the decoder. When the consumers fall behind, a live source drops
 * messages at the queue's bound, while a configured backlog limit makes the loop wait. m_loopMutex
 * guards entering and leaving the loop, so that Terminate can stop it and wait for its end before
 * it releases the queue and the handle that the loop uses without a lock.
 */
#include "passive/capture/PassiveEthernetPacketsProcessor.h"

#include <pcap/pcap.h>

#include <boost/asio/post.hpp>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "core/Logger.h"
#include "passive/capture/RTPSSubmessageWalker.h"

namespace {

constexpr int SNAPSHOT_LENGTH = 65536;
constexpr int PROMISCUOUS = 1;
constexpr int READ_TIMEOUT_MS = 1;

// Frees the adapter list on every way out of OpenAdapter, exceptions included. The selected entry
// points into this list, so it is valid only as long as the list is.
struct DeviceList {
    pcap_if_t* devices = nullptr;
    ~DeviceList() {
        if (devices != nullptr) {
            pcap_freealldevs(devices);
        }
    }
};

// Frees the filter program, but only once `compiled` says that compilation succeeded. The program
// may go after pcap_setfilter, which leaves the handle with its own copy.
struct CompiledFilter {
    bpf_program program{};
    bool compiled = false;
    ~CompiledFilter() {
        if (compiled) {
            pcap_freecode(&program);
        }
    }
};

// Closes the handle unless it is released to its owner.
struct HandleGuard {
    pcap_t* handle;
    ~HandleGuard() {
        if (handle != nullptr) {
            pcap_close(handle);
        }
    }
    pcap_t* Release() { return std::exchange(handle, nullptr); }
};

} // namespace

PassiveEthernetPacketsProcessor::PassiveEthernetPacketsProcessor() = default;

PassiveEthernetPacketsProcessor::~PassiveEthernetPacketsProcessor() {
    // The engine terminates its processors before it drops them; this covers an owner that did not.
    if (m_thread.joinable() || m_handle != nullptr) {
        Terminate();
    }
}

// Throws std::runtime_error when the source cannot be opened or is not Ethernet. m_handle is
// assigned only after the source has passed its checks.
void PassiveEthernetPacketsProcessor::Init(const std::string& sourceName,
                                           std::shared_ptr<MessageQueueManager<RTPSMessage>> queue,
                                           SourceType sourceType) {
    ZLOG_DEBUG << "Init";
    m_running = true;
    m_queue = std::move(queue);
    if (sourceType == NIC) {
        m_live = true;
        OpenAdapter(sourceName);
    } else {
        OpenFile(sourceName);
    }
}

void PassiveEthernetPacketsProcessor::OpenAdapter(const std::string& name) {
    char error[PCAP_ERRBUF_SIZE] = {};
    DeviceList list;
    if (pcap_findalldevs(&list.devices, error) == -1) {
        throw std::runtime_error(std::string("Error retrieving NICs list.") + error);
    }
    if (list.devices == nullptr) {
        throw std::runtime_error(std::string("Init") + "Error. No interfaces found on the machine");
    }
    std::string detected;
    const pcap_if_t* selected = nullptr;
    for (const pcap_if_t* device = list.devices; device != nullptr; device = device->next) {
        const char* description = device->description != nullptr ? device->description : "";
        detected += std::string(device->name) + " - " + description + " ; ";
        // The name must match exactly. The loop runs on after a match because `detected` has to
        // name all adapters if there is none.
        if (selected == nullptr && name == device->name) {
            selected = device;
        }
    }
    if (selected == nullptr) {
        throw std::runtime_error(std::string("Init") + " Interface name '" + name +
                                 "' was not found. List of detected NICs : " + detected);
    }
    // As pcap_open_live opens it, with a kernel buffer of a known size: libpcap's default (2 MB) holds only tens of
    // milliseconds of a busy adapter, so a capture thread that the scheduler holds back briefly would lose frames.
    HandleGuard handle{pcap_create(selected->name, error)};
    if (handle.handle == nullptr) {
        throw std::runtime_error(std::string("Init") + " Unable to open the adapter." + selected->name + ". " + error);
    }
    // libpcap accepts these settings only between pcap_create and pcap_activate.
    pcap_set_snaplen(handle.handle, SNAPSHOT_LENGTH);
    pcap_set_promisc(handle.handle, PROMISCUOUS);
    pcap_set_timeout(handle.handle, READ_TIMEOUT_MS);
    pcap_set_buffer_size(handle.handle, KERNEL_BUFFER_BYTES);
    const int activated = pcap_activate(handle.handle);
    // Positive results are warnings and the capture goes on. Only PCAP_ERROR leaves its text in
    // the handle; other codes are translated. The text is copied into `reason` because the guard
    // closes the handle while the exception leaves.
    if (activated < 0) {
        const std::string reason = activated == PCAP_ERROR ? pcap_geterr(handle.handle) : pcap_statustostr(activated);
        throw std::runtime_error(std::string("Init") + " Unable to open the adapter." + selected->name + ". " + reason);
    }
    // The decoder takes the first 14 bytes for Ethernet addresses and an EtherType, so no other
    // link type can be accepted.
    if (pcap_datalink(handle.handle) != DLT_EN10MB) {
        throw std::runtime_error(std::string("Init") + " The  engine only supports Ethernet networks");
    }
    CompiledFilter filter;
    if (pcap_compile(handle.handle, &filter.program, CAPTURE_FILTER, 1, PCAP_NETMASK_UNKNOWN) == -1) {
        throw std::runtime_error(std::string("Init") + " Unable to compile the packet filter." + CAPTURE_FILTER);
    }
    filter.compiled = true;
    if (pcap_setfilter(handle.handle, &filter.program) == -1) {
        throw std::runtime_error(std::string("Init") + " Unable to set the packet filter." + CAPTURE_FILTER);
    }
    ZLOG_INFO << "listening on " << selected->name << " - "
              << (selected->description != nullptr ? selected->description : "");
    // Released last: a failure in any step above still closes the handle through the guard.
    m_handle = handle.Release();
}

// A path in m_path also tells LeaveLoop that the source is a file, whose handle it closes at the
// end of the loop.
void PassiveEthernetPacketsProcessor::OpenFile(const std::string& name) {
    m_path = ResolvedPath(name);
    m_handle = OpenCaptureFile(m_path);
    ZLOG_INFO << "Dissecting " << m_path;
}

// A relative name is taken from the current directory; an absolute one replaces it, so
// /data/a.pcap stays as it is.
std::string PassiveEthernetPacketsProcessor::ResolvedPath(const std::string& name) {
    return (std::filesystem::current_path() / name).string();
}

// Opens the file just as OpenFile would and closes it again, so an unreadable file or a wrong link
// type throws the same error before any processing starts.
void PassiveEthernetPacketsProcessor::CheckCaptureFile(const std::string& name) {
    pcap_close(OpenCaptureFile(ResolvedPath(name)));
}

// Returns an open handle that the caller must close; failure is reported by an exception, never by
// null.
pcap* PassiveEthernetPacketsProcessor::OpenCaptureFile(const std::string& path) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap* handle = pcap_open_offline(path.c_str(), error);
    if (handle == nullptr) {
        throw std::runtime_error(std::string("Init") + " Unable to open pcap file: " + path + ". Error: " + error);
    }
    const int linkType = pcap_datalink(handle);
    if (linkType != DLT_EN10MB) {
        // Frames of another link type read as Ethernet would yield nothing, silently.
        pcap_close(handle);
        const char* name = pcap_datalink_val_to_name(linkType);
        const char* description = pcap_datalink_val_to_description(linkType);
        throw std::runtime_error(std::string("Init") + " Unable to dissect pcap file: " + path +
                                 ". Its link type is " + (name != nullptr ? name : std::to_string(linkType)) + " (" +
                                 (description != nullptr ? description : "unknown") +
                                 "); only Ethernet (EN10MB) captures can be read");
    }
    return handle;
}

// Runs until Terminate, the end of the file or a read error. It returns at once when EnterLoop
// refuses.
void PassiveEthernetPacketsProcessor::Operation() {
    if (!EnterLoop()) {
        ZLOG_TRACE << "Exiting " << "Operation";
        return;
    }
    while (m_running) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int result = pcap_next_ex(m_handle, &header, &data);
        if (result == -1) {
            ZLOG_ERROR << "Error reading the packets " << pcap_geterr(m_handle);
            // The lock is for ReadError, which may be called from another thread while the loop
            // ends.
            const std::lock_guard<std::mutex> lock(m_loopMutex);
            m_readError = pcap_geterr(m_handle);
            break;
        }
        if (result == PCAP_ERROR_BREAK) {
            // Also what a read interrupted by Terminate returns.
            if (m_running) {
                ZLOG_INFO << "EOF was reached reading from an offline capture " << m_path;
            }
            break;
        }
        // Placed before the test for an empty read, so that the drop counts are also refreshed
        // when a read times out without a frame.
        if (m_live && std::chrono::steady_clock::now() - m_statisticsRead >= STATISTICS_INTERVAL) {
            ReadKernelDrops();
        }
        if (result == 0) {
            continue;
        }
        const PacketHeader packet(header->ts.tv_sec, header->ts.tv_usec, header->caplen, header->len,
                                  std::chrono::system_clock::now());
        std::shared_ptr<RTPSMessage> message;
        // The span covers caplen, the bytes actually in memory; len can be larger when the frame
        // was cut. libpcap may reuse the buffer at the next read, so nothing queued may point into
        // it.
        if (m_decoder.Decode(packet, std::span<const uint8_t>(data, header->caplen), message) !=
            Ipv4UdpDecoder::Outcome::Rtps) {
            continue;
        }
        ZLOG_TRACE << "Enqueuing a UDP RTPS Message from " << message->ip_header->src_ip << ":"
                   << message->udp_header->src_port << " ip.id #" << message->ip_header->identification
                   << " of size (bytes) " << message->udp_header->length;
        // Only a live source drops here, because the adapter cannot be held back. A file's
        // messages are queued even when the bound is reached.
        if (m_live && m_queue->Full()) {
            // Dropped before the router decodes anything of it; its samples are counted, as a sample dropped
            // further on is.
            m_samplesOverQueueBound.fetch_add(RTPSSubmessageWalker::CountSamples(*message->payload),
                                              std::memory_order_relaxed);
            continue;
        }
        // Samples are counted only when a backlog limit needs them; otherwise the message keeps
        // the value it was constructed with.
        if (m_backlog) {
            message->samples = static_cast<uint32_t>(RTPSSubmessageWalker::CountSamples(*message->payload));
        }
        // The wait comes before the addition, so the backlog is judged by samples already queued.
        // Counted first, a message could end up waiting for itself.
        WaitForRoom(message->samples);
        m_samplesQueued += message->samples;
        // Computed before the call because the message is moved into the queue.
        const size_t bytes = message->payload->size() + MESSAGE_OVERHEAD;
        m_queue->Enqueue(std::move(message), bytes);
    }
    // The last chance to read the final counts: once LeaveLoop has run, Terminate may close the
    // handle.
    if (m_live) {
        ReadKernelDrops();
    }
    const Ipv4UdpDecoder::Counters& counters = m_decoder.Statistics();
    ZLOG_DEBUG << "Capture " << (m_path.empty() ? "from the adapter" : "of " + m_path) << " queued " << counters.rtps
               << " RTPS messages and dropped " << counters.notIpv4 << " non-IPv4, " << counters.notUdp << " non-UDP, "
               << counters.notRtps << " non-RTPS, " << counters.truncated << " truncated and " << counters.malformed
               << " malformed frames; " << m_fragmentsHandler.HeldDatagrams() << " fragmented datagrams incomplete";
    // Must follow the last use of the handle, decoder and fragments, since it lets a waiting
    // Terminate go on to reset them.
    LeaveLoop();
    ZLOG_TRACE << "Exiting " << "Operation";
}

// Admits one loop at a time, and none after Terminate or without an open source. Checking and
// setting under the mutex leaves Terminate two cases: it sees the loop and waits, or the loop sees
// m_terminated and stays out. A file that was read to its end has no handle left, so a second run
// is refused as well.
bool PassiveEthernetPacketsProcessor::EnterLoop() {
    std::lock_guard<std::mutex> lock(m_loopMutex);
    if (m_terminated || m_inLoop || m_handle == nullptr || !m_running) {
        return false;
    }
    m_inLoop = true;
    return true;
}

// Closes a file's handle under the mutex, so Terminate cannot break or close it at the same
// moment. An adapter's handle stays open for Terminate.
void PassiveEthernetPacketsProcessor::LeaveLoop() {
    {
        std::lock_guard<std::mutex> lock(m_loopMutex);
        m_inLoop = false;
        if (!m_path.empty()) {
            // A file is read once: its descriptor is not kept until the engine shuts down.
            if (m_handle != nullptr) {
                pcap_close(m_handle);
                m_handle = nullptr;
            }
        }
    }
    m_loopLeft.notify_all();
}

// Occupies one pool thread until the loop ends. The task's shared reference keeps the object alive
// meanwhile, so the object must be owned by a std::shared_ptr.
void PassiveEthernetPacketsProcessor::Run(std::shared_ptr<boost::asio::thread_pool> threadPool) {
    boost::asio::post(*threadPool, [self = shared_from_this()]() { self->Operation(); });
}

// The thread holds only a plain pointer to this object, so it must be joined before the object
// goes; Terminate does that.
void PassiveEthernetPacketsProcessor::RunOnThread() {
    m_thread = std::thread([this]() { Operation(); });
}

// Sets both values without a lock, so call it before the loop starts. `backlog` receives the
// number of samples queued so far, and its result is compared with `limit`.
void PassiveEthernetPacketsProcessor::LimitBacklog(std::function<size_t(uint64_t)> backlog, size_t limit) {
    m_backlog = std::move(backlog);
    m_backlogLimit = limit;
}

// Asks for the backlog only after enough messages or enough samples have passed, whichever comes
// first, so a few messages with many samples cannot slip far past the limit. Without a backlog
// function it never waits.
void PassiveEthernetPacketsProcessor::WaitForRoom(uint32_t samples) {
    if (!m_backlog) {
        return;
    }
    m_samplesSinceBacklogCheck += samples;
    if (++m_messagesSinceBacklogCheck < BACKLOG_CHECK_INTERVAL && m_samplesSinceBacklogCheck < BACKLOG_CHECK_SAMPLES) {
        return;
    }
    m_messagesSinceBacklogCheck = 0;
    m_samplesSinceBacklogCheck = 0;
    // The stages drain thousands of messages per millisecond of sleep; Terminate clears m_running to end the wait.
    while (m_running && m_backlog(m_samplesQueued) > m_backlogLimit) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Stops the loop and returns only when it has ended, so it must not be called from the loop
// itself. A loop that has not started yet is kept out by m_terminated.
void PassiveEthernetPacketsProcessor::Terminate() {
    ZLOG_TRACE << "Terminate";
    {
        std::unique_lock<std::mutex> lock(m_loopMutex);
        m_terminated = true;
        m_running = false;
        // A live read waits for the next frame however short its timeout (the kernel's block timeout does not wake
        // a reader while no frame arrives), so a loop inside it is woken explicitly.
        if (m_inLoop) {
            pcap_breakloop(m_handle);
        }
        // Waiting releases the mutex, which LeaveLoop needs to clear m_inLoop.
        m_loopLeft.wait(lock, [this]() { return !m_inLoop; });
    }
    // Joined outside the lock: a thread that has only just started still needs the mutex in
    // EnterLoop to learn that it must leave.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Only now is no loop left that could use the queue, the fragments or the handle.
    m_queue.reset();
    m_fragmentsHandler.Restart();
    if (m_handle != nullptr) {
        pcap_close(m_handle);
        m_handle = nullptr;
    }
}

std::string PassiveEthernetPacketsProcessor::ReadError() const {
    const std::lock_guard<std::mutex> lock(m_loopMutex);
    return m_readError;
}

// The time is noted first, so a failed query is also not repeated before the interval has passed.
// libpcap's counts run from the start of the capture, hence they replace the stored value: 100 and
// later 150 drops leave 150, not 250. The cast makes the sum 64 bits wide before it could
// overflow.
void PassiveEthernetPacketsProcessor::ReadKernelDrops() {
    m_statisticsRead = std::chrono::steady_clock::now();
    pcap_stat statistics{};
    if (pcap_stats(m_handle, &statistics) == 0) {
        m_kernelDrops.store(static_cast<uint64_t>(statistics.ps_drop) + statistics.ps_ifdrop,
                            std::memory_order_relaxed);
    }
}

// The two counts are loaded one after the other, so they need not belong to the same instant while
// the loop runs.
PassiveEthernetPacketsProcessor::LiveDrops PassiveEthernetPacketsProcessor::LiveDropCounts() const {
    return LiveDrops{m_kernelDrops.load(std::memory_order_relaxed),
                     m_samplesOverQueueBound.load(std::memory_order_relaxed)};
}

// Returns a copy of plain counters that the loop updates without a lock, so the figures are final
// once the loop has ended.
Ipv4UdpDecoder::Counters PassiveEthernetPacketsProcessor::Statistics() const { return m_decoder.Statistics(); }

IPFragmentsHandler::Counters PassiveEthernetPacketsProcessor::ReassemblyStatistics() const {
    return m_fragmentsHandler.Statistics();
}
