#pragma once
// Layer passive (engine/passive, zendrix_passive): the passive engine, its database, the router and the discovery
// and user-data stages. Uses the model, capture, config, the helpers, the log and the platform; the public class
// reaches it only through this header.
// Naming: class data members `m_x`, discovery records' fields included. A GUID is filed and looked up as an
// `RTPSGuidKey` (RTPSGuidKey.h), made by MakeRTPSGuidKey and read through EntityIdOf and PrefixWordsOf; written,
// it is the capture layer's `guid_prefix_text` followed by the entity id's text.
//
// The engine of the modes that do not join the domain: PASSIVE_DYNAMIC_MONITORING, RECORD_DISSECTION and
// TYPE_INTROSPECTION. Init builds the whole passive pipeline in each of them:
//
//   capture processors -> RTPS message queue -> router -> participant-discovery queue -> participant processor
//                                                      -> endpoint-discovery queue    -> endpoint processor
//                                                      -> data-batch queue            -> data-batch processor
//                                                      -> user-data queue of the writer's type -> its processor
//
// Every queue posts one run of its consumer per item on the main pool, except the endpoint-discovery queue, which in
// RECORD_DISSECTION has a one-thread pool of its own so that announcements are handled one at a time in capture
// order. The router routes in capture order and holds a writer's data until the endpoint stage reports the writer's
// pending announcement processed. Capture files are read one at a time, in the order given, on the file queue's
// thread, which waits while more than MAX_BACKLOG messages are in the pipeline (one the router has not taken counts as
// the samples it carries), so memory does not grow with the file; a file starts once the one before it is through
// the pipeline, so the counts of its summary and its repeated-sample window are its own. A live capture cannot wait: from its start on, every stage drops what comes
// beyond its bound (RTPS_QUEUE_BOUND, the router's held data, BATCH_QUEUE_BOUND, the user-data queues' bound) before
// decoding it, counts it, and LiveCaptureReports tells the counts. The database owns the user-data processors; the
// tasks of their queues refer to them without owning them, so Terminate joins both pools before the database
// releases them.
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "EndpointInfo.h"
#include "core/DDSEngine.h"
#include "passive/CaptureFileQueue.h"
#include "passive/EngineThreadPool.h"
#include "passive/PipelineCounters.h"
#include "passive/capture/MessageQueueManager.h"

class LiveCaptureReports;
class PassiveDataBatchProcessor;
class PassiveEndpointDiscoveryProcessor;
class PassiveEngineDB;
class PassiveEthernetPacketsProcessor;
class PassiveParticipantDiscoveryProcessor;
class PassiveRTPSMessageProcessor;
class RTPSDataBatchSubMessage;
class RTPSDataSubMessage;
class RTPSMessage;

class PassiveEngine : public DDSEngine {
public:
    // Messages and samples queued or held in the pipeline above which the reading of a capture file waits.
    static constexpr size_t MAX_BACKLOG = 1024;
    // What the RTPS message queue and the data-batch queue hold at most while a live capture runs: messages, and
    // bytes of their datagrams (with PassiveEthernetPacketsProcessor::MESSAGE_OVERHEAD each in the first).
    static constexpr MessageQueueManager<RTPSMessage>::Bound RTPS_QUEUE_BOUND{8192, 64 * 1024 * 1024};
    static constexpr MessageQueueManager<RTPSDataBatchSubMessage>::Bound BATCH_QUEUE_BOUND{1024, 32 * 1024 * 1024};

    explicit PassiveEngine(std::shared_ptr<EngineConfig> engineConfig);
    // Tears down what is left, also after an Init that failed half way or without Terminate.
    ~PassiveEngine() override;

    // Exceptions of every step pass on unchanged and leave the engine as far as it got.
    void Init();
    // Starts one more live capture on the configured adapter, on a thread of its own. Throws what opening the
    // adapter throws.
    void RunNICMonitoring();
    // Queues a pcap file to be fed through the pipeline after the files queued before it. With `blocking`, returns
    // once every packet of the file has been read and every sample derived from it has reached the sample sink.
    // Throws std::runtime_error for a path that is not a readable ".pcap" file of Ethernet frames, when the engine
    // terminates before the file is done, and, once what was read has been delivered, when a damaged record ended
    // the reading. The wait holds no lock, so a listener handler may queue further (non-blocking) dissections
    // meanwhile.
    void DissectRecordingFile(const std::string& recordFilePath, bool blocking);
    // Whether nothing is queued or being processed anywhere in the pipeline, capture files included.
    bool IsIdle() const;
    // Messages queued in every stage or held by the router.
    size_t Backlog() const;
    // Declares a data writer as if its announcement had been captured. Throws std::invalid_argument "Invalid input
    // string" for a GUID text that is not up to 32 hexadecimal digits, and what mapping the writer throws.
    void AddWriterDiscoveryDataInternal(const std::string& writerGuid, const std::string& topicName,
                                        const std::string& typeName);
    // Stops the captures and the pools, then releases the pipeline. Safe on a partly built engine and when called
    // again.
    void Terminate();

    // The database, or null before Init and after Terminate.
    std::shared_ptr<PassiveEngineDB> Database() const;
    // The discovered data writers as the public class reports them, in the database's key order. Throws
    // std::runtime_error "the engine is shut down" before Init and after Terminate.
    std::vector<Zendrix::WriterInfo> DiscoveredWriters() const;

private:
    void TearDown();
    // IsIdle without the capture files being read.
    bool PipelineIdle() const;
    // What the router and the database did not log again or dropped so far.
    struct RepeatCounts {
        uint64_t vendorRepeats = 0;
        uint64_t vendors = 0;
        uint64_t writerRepeats = 0;
        uint64_t writers = 0;
        uint64_t unknownTypeRepeats = 0;
        uint64_t unknownTypes = 0;
        uint64_t duplicates = 0;
        uint64_t evicted = 0;
        uint64_t malformedAnnouncementWarnings = 0; // not written

        RepeatCounts operator-(const RepeatCounts& earlier) const;
        // The summary's parts for the counts that are not zero, with `moreMalformedWarnings` not written besides;
        // empty when there is none.
        std::string Text(uint64_t moreMalformedWarnings = 0) const;
    };
    RepeatCounts TakeRepeatCounts() const;
    // On the file queue's thread, with the pipeline idle: reads one file, waits until its messages are through the
    // pipeline and logs its summary.
    CaptureFileQueue::Outcome DissectQueuedFile(const std::string& path);
    // Once a file has been read: waits until its messages are through the pipeline and logs the summary of the run
    // at info; when the engine is shutting down, leaves the summary to m_cutShortSummary.
    void FinishReading(const std::shared_ptr<PassiveEthernetPacketsProcessor>& processor,
                       const PipelineCounters::Snapshot& before, const RepeatCounts& repeatsBefore);
    // Once the main pool has stopped: takes the captured messages that were not routed off their queue and returns
    // their samples.
    uint64_t DiscardUnrouted();
    // Logs what the pipeline did not log again or dropped over the engine's life (live captures included).
    void LogCaptureSummary(const std::string& source) const;

    std::shared_ptr<EngineThreadPool> m_mainThreadPool;
    std::shared_ptr<EngineThreadPool> m_endpointDiscoveryThreadPool;
    std::shared_ptr<PassiveDataBatchProcessor> m_dataBatchProcessor;
    std::shared_ptr<PassiveRTPSMessageProcessor> m_rtpsMessageProcessor;
    std::shared_ptr<PassiveParticipantDiscoveryProcessor> m_participantDiscoveryProcessor;
    std::shared_ptr<PassiveEndpointDiscoveryProcessor> m_endpointDiscoveryProcessor;
    std::vector<std::shared_ptr<PassiveEthernetPacketsProcessor>> m_packetsProcessors;
    std::shared_ptr<MessageQueueManager<RTPSMessage>> m_rtpsMessageQueue;
    std::shared_ptr<MessageQueueManager<RTPSDataSubMessage>> m_endPointDiscoveryMessageQueue;
    std::shared_ptr<MessageQueueManager<RTPSDataSubMessage>> m_participantDiscoveryMessageQueue;
    std::shared_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> m_dataBatchMessageQueue;
    std::shared_mutex m_packetsProcessorsMutex;
    std::shared_ptr<PassiveEngineDB> m_passiveEngineDB;
    std::unique_ptr<LiveCaptureReports> m_liveCaptureReports;
    // Set first by Terminate: a blocking dissection stops waiting, and no capture starts any more.
    std::atomic<bool> m_terminating{false};
    // Logs the summary of the file that the engine's shutdown cut short; set on the file queue's thread, called by
    // TearDown once it has joined that thread and counted what the stopped pools left queued.
    std::function<void()> m_cutShortSummary;
    // The capture files given and not done yet; its thread reads the pipeline, so Terminate stops it before it
    // releases the pipeline.
    CaptureFileQueue m_captureFiles{[this](const std::string& path) { return DissectQueuedFile(path); }};
};
