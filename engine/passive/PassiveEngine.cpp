/*
 * Builds the pipeline in Init, feeds it from live captures and capture files, tells when it is
 * idle, and takes it apart in TearDown. A file passes through DissectRecordingFile, which checks
 * it and queues a ticket, then DissectQueuedFile on the file queue's thread, then FinishReading,
 * which waits for the pipeline and logs what changed since the snapshots taken before reading.
 * m_terminating and m_packetsProcessorsMutex tie these threads to shutdown: the flag is set first,
 * and the lock then decides whether a capture processor belongs to its own thread or to TearDown.
 * Much of the rest is the order of steps in Init and TearDown, because stages, queues and pools
 * refer to one another.
 */
#include "passive/PassiveEngine.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "config/EngineConfig.h"
#include "core/Logger.h"
#include "passive/LiveCaptureReports.h"
#include "passive/PassiveDataBatchProcessor.h"
#include "passive/PassiveEndPointDiscoveryRecord.h"
#include "passive/PassiveEndpointDiscoveryProcessor.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryProcessor.h"
#include "passive/PassiveRTPSMessageProcessor.h"
#include "passive/RTPSGuidKey.h"
#include "passive/capture/PassiveEthernetPacketsProcessor.h"
#include "passive/capture/RTPSDataBatchSubMessage.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSMessage.h"
#include "passive/capture/RTPSSubmessageWalker.h"

namespace {

// The consumer task of a stage queue: holds its consumer and counts the run.
template <class Consumer>
boost::function<void()> CountedTask(std::shared_ptr<Consumer> consumer, std::shared_ptr<PassiveEngineDB> db) {
    // The closure owns the consumer and the database, so both live as long as a queue or a pending
    // run holds a copy of it. This is why resetting the engine's own pointers is not enough to
    // destroy them.
    return [consumer = std::move(consumer), db = std::move(db)] {
        // The scope spans the whole of Operation, so PipelineIdle can notice an item that has left
        // one queue and not yet reached the next.
        const PipelineActivity::Scope run(db->Activity());
        consumer->Operation();
    };
}

} // namespace

PassiveEngine::PassiveEngine(std::shared_ptr<EngineConfig> engineConfig) : DDSEngine(std::move(engineConfig)) {}

// Shares TearDown with Terminate; after an explicit Terminate the pointers are null and the
// guarded steps are skipped.
PassiveEngine::~PassiveEngine() { TearDown(); }

void PassiveEngine::Init() {
    ZLOG_DEBUG << "Init";
    DDSEngine::Init();
    const bool recordDissection =
        m_engineConfig->m_engineOperationMode == Zendrix::EngineOperationMode::RECORD_DISSECTION;
    m_mainThreadPool = std::make_shared<EngineThreadPool>(m_engineConfig->m_threadPoolSize);
    // In the other modes both pointers name the same pool, which TearDown has to check before it
    // stops and joins the second one.
    m_endpointDiscoveryThreadPool = recordDissection ? std::make_shared<EngineThreadPool>(1) : m_mainThreadPool;
    m_sampleSink = MakeSampleSink();
    m_passiveEngineDB = std::make_shared<PassiveEngineDB>(m_engineConfig, m_sampleSink);
    // The base class's pointer and m_passiveEngineDB share one database. It has to be set before
    // the processors below are built, because they take it through m_engineDB.
    m_engineDB = m_passiveEngineDB;

    m_rtpsMessageProcessor = std::make_shared<PassiveRTPSMessageProcessor>(m_engineConfig, m_engineDB);
    m_dataBatchProcessor = std::make_shared<PassiveDataBatchProcessor>(m_engineConfig, m_engineDB);
    m_participantDiscoveryProcessor =
        std::make_shared<PassiveParticipantDiscoveryProcessor>(m_sampleSink, m_engineConfig, m_engineDB);
    // The pool handed over here is the main one even in RECORD_DISSECTION: announcements then run
    // on the single thread, while the user data of the writers they announce is decoded on the
    // main pool.
    m_endpointDiscoveryProcessor = std::make_shared<PassiveEndpointDiscoveryProcessor>(
        m_mainThreadPool, m_sampleSink, m_engineConfig, m_engineDB);

    // The processors have to exist before the queues, since each queue's task captures its
    // consumer. The queues are given to the processors only afterwards, by the Init calls below.
    m_rtpsMessageQueue = std::make_shared<MessageQueueManager<RTPSMessage>>(
        m_mainThreadPool, CountedTask(m_rtpsMessageProcessor, m_passiveEngineDB),
        MessageQueueManager<RTPSMessage>::HandOff::POST, RTPS_QUEUE_BOUND);
    m_participantDiscoveryMessageQueue = std::make_shared<MessageQueueManager<RTPSDataSubMessage>>(
        m_mainThreadPool, CountedTask(m_participantDiscoveryProcessor, m_passiveEngineDB));
    m_endPointDiscoveryMessageQueue = std::make_shared<MessageQueueManager<RTPSDataSubMessage>>(
        m_endpointDiscoveryThreadPool, CountedTask(m_endpointDiscoveryProcessor, m_passiveEngineDB));
    m_dataBatchMessageQueue = std::make_shared<MessageQueueManager<RTPSDataBatchSubMessage>>(
        m_mainThreadPool, CountedTask(m_dataBatchProcessor, m_passiveEngineDB),
        MessageQueueManager<RTPSDataBatchSubMessage>::HandOff::DEFER, BATCH_QUEUE_BOUND);

    // Closes the circle between stages and queues. No capture has started yet, so no run can find
    // a processor without its queues.
    m_rtpsMessageProcessor->Init(m_rtpsMessageQueue, m_participantDiscoveryMessageQueue,
                                 m_endPointDiscoveryMessageQueue, m_dataBatchMessageQueue);
    m_dataBatchProcessor->Init(m_dataBatchMessageQueue);
    m_participantDiscoveryProcessor->Init(m_participantDiscoveryMessageQueue);
    m_endpointDiscoveryProcessor->Init(m_endPointDiscoveryMessageQueue);
    // The participant and endpoint stages report back to the router once an announcement is done,
    // which lets it go on with what it held for that announcement.
    m_participantDiscoveryProcessor->OnAnnouncementDone(
        [router = std::weak_ptr<PassiveRTPSMessageProcessor>(m_rtpsMessageProcessor)](
            const RTPSDataSubMessage* announcement) {
            // The callback holds the router weakly, so it does not keep the router alive; once the
            // router is gone, the report is dropped.
            if (auto routing = router.lock()) {
                routing->ParticipantAnnouncementProcessed(announcement);
            }
        });
    m_endpointDiscoveryProcessor->OnAnnouncementDone(
        [router = std::weak_ptr<PassiveRTPSMessageProcessor>(m_rtpsMessageProcessor)](
            const RTPSDataSubMessage* announcement) {
            if (auto routing = router.lock()) {
                routing->AnnouncementProcessed(announcement);
            }
        });
}

void PassiveEngine::RunNICMonitoring() {
    ZLOG_DEBUG << "RunNICMonitoring";
    // The queue pointer is null before Init has built it and again after TearDown has released it,
    // so this covers both ends of the engine's life.
    if (m_terminating || !m_rtpsMessageQueue) {
        throw std::runtime_error("RunNICMonitoring the engine is not initialized");
    }
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    // Opening the adapter comes before any shared state changes: when it throws, no bound is
    // switched on and no processor is registered.
    processor->Init(m_engineConfig->m_monitoredInterfaceName, m_rtpsMessageQueue,
                    PassiveEthernetPacketsProcessor::NIC);
    // Switched on before the capture thread starts, so that even its first packets meet the
    // bounds.
    m_passiveEngineDB->StartDroppingAtBounds();
    const std::unique_lock<std::shared_mutex> lock(m_packetsProcessorsMutex);
    if (!m_liveCaptureReports) {
        m_liveCaptureReports = std::make_unique<LiveCaptureReports>(m_passiveEngineDB);
    }
    // Added to the reports before its thread runs, so the counts are followed from the first
    // packet.
    m_liveCaptureReports->Add(m_engineConfig->m_monitoredInterfaceName, processor);
    processor->RunOnThread();
    m_packetsProcessors.push_back(std::move(processor));
}

void PassiveEngine::DissectRecordingFile(const std::string& recordFilePath, bool blocking) {
    ZLOG_DEBUG << "DissectRecordingFile";
    const std::filesystem::path path(recordFilePath);
    std::error_code error;
    // The overload with an error code turns a failed lookup into the same std::runtime_error as a
    // missing file, instead of a filesystem_error.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        throw std::runtime_error("DissectRecordingFile" + recordFilePath + " doesn't exist.");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw std::runtime_error("DissectRecordingFile" + recordFilePath + " is not a file.");
    }
    // The comparison is case-sensitive and sees the last extension only: "run.PCAP" is refused,
    // and so is "run.pcap.gz", whose extension is ".gz".
    if (path.extension() != ".pcap") {
        throw std::runtime_error("DissectRecordingFile" + recordFilePath + " is not a pcap file.");
    }

    // Opened now, so that a file that cannot be read is refused to the caller, and closed again: a queued file holds
    // no descriptor and no buffer until its turn.
    PassiveEthernetPacketsProcessor::CheckCaptureFile(recordFilePath);
    // Declared outside the locked block so that the wait below can use it after the lock is
    // released; DissectQueuedFile needs that lock to make progress.
    std::shared_ptr<CaptureFileQueue::Ticket> ticket;
    {
        // Terminate stops the file queue only after it has taken this lock once m_terminating is set.
        const std::unique_lock<std::shared_mutex> lock(m_packetsProcessorsMutex);
        if (m_terminating || !m_rtpsMessageQueue) {
            throw std::runtime_error("DissectRecordingFile" + recordFilePath +
                                     " cannot be read: the engine is shut down.");
        }
        ticket = m_captureFiles.Add(recordFilePath);
    }
    // A non-blocking caller hears only of the failures found above. What goes wrong once the
    // file's turn comes is recorded in the ticket's result, which nobody reads here.
    if (!blocking) {
        return;
    }
    // The wait reads the ticket only: a handler may queue another (non-blocking) dissection meanwhile, and Terminate
    // releases nothing it reads.
    if (!ticket->Wait()) {
        throw std::runtime_error("DissectRecordingFile" + recordFilePath +
                                 " was not dissected completely: " + ticket->Result().reason + ".");
    }
    // Wait has succeeded, so everything before the damaged record has already been delivered when
    // this throws.
    if (!ticket->Result().readError.empty()) {
        throw std::runtime_error("DissectRecordingFile" + recordFilePath +
                                 " was dissected only up to a damaged record: " + ticket->Result().readError);
    }
}

// Called by m_captureFiles for one file at a time. It registers a capture processor, takes the
// snapshots, reads the file on this thread and turns the ending into the outcome that a blocking
// caller receives.
CaptureFileQueue::Outcome PassiveEngine::DissectQueuedFile(const std::string& path) {
    using Outcome = CaptureFileQueue::Outcome;
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    {
        // Testing the flag and registering the processor happen under one lock. TearDown sets the
        // flag before it takes the same lock, so either this call sees the flag or TearDown finds
        // the processor in the list and ends its loop.
        const std::unique_lock<std::shared_mutex> lock(m_packetsProcessorsMutex);
        if (m_terminating) {
            return CaptureFileQueue::NotStartedAtShutdown(path);
        }
        try {
            processor->Init(path, m_rtpsMessageQueue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
        } catch (const std::exception& error) {
            // It could be opened when it was given: it changed meanwhile.
            ZLOG_ERROR << "DissectRecordingFile" << path << " cannot be read any more: " << error.what();
            return Outcome::NotDissected(std::string("it could not be read any more when its turn came: ") +
                                         error.what());
        }
        m_packetsProcessors.push_back(processor);
    }
    // The file's messages that the router has not taken count as the samples they carry, not as one each: a file
    // of small samples carries a hundred to a message.
    const uint64_t takenBefore = m_rtpsMessageProcessor->SamplesTaken();
    processor->LimitBacklog(
        [this, takenBefore](uint64_t samplesQueued) {
            // The subtraction leaves the samples of this file that the router has not taken. With
            // takenBefore 5000, samplesQueued 300 and SamplesTaken() 5120, 300 - 120 = 180 are
            // added to Backlog(), so reading waits once Backlog() itself exceeds 1024 - 180 = 844.
            return Backlog() + samplesQueued - (m_rtpsMessageProcessor->SamplesTaken() - takenBefore);
        },
        MAX_BACKLOG);
    // The files before this one are through the pipeline: from here on until its summary, what passes is this file's.
    m_rtpsMessageProcessor->ForgetDeliveries();
    m_passiveEngineDB->WritersOfUnknownTypes().Forget();
    m_passiveEngineDB->StartCapture();
    // Both snapshots have to follow the Forget calls and precede Operation, because the summary is
    // the difference between them and the counts after the file.
    const PipelineCounters::Snapshot before = m_passiveEngineDB->Counters().Take();
    const RepeatCounts repeatsBefore = TakeRepeatCounts();
    processor->Operation();
    FinishReading(processor, before, repeatsBefore);
    {
        const std::unique_lock<std::shared_mutex> lock(m_packetsProcessorsMutex);
        // The processor stays in the list until its messages are through the pipeline, so that
        // TearDown can end it at any point before. Whoever removes it from the list terminates it.
        if (std::erase(m_packetsProcessors, processor) == 0) {
            return Outcome::NotDissected(CaptureFileQueue::SHUT_DOWN); // Terminate took it over and terminates it
        }
    }
    processor->Terminate();
    // The flag may be set although TearDown has not yet swapped the list. The processor was then
    // still this thread's to terminate, but the file may not be complete and is reported as cut
    // short.
    if (m_terminating) {
        return Outcome::NotDissected(CaptureFileQueue::SHUT_DOWN);
    }
    // The read error is empty when the file was read to its end; otherwise a blocking
    // DissectRecordingFile throws with it.
    return Outcome::Dissected(processor->ReadError());
}

// Needs a built pipeline, as neither the router nor the database is tested for null; TearDown
// checks both before it asks for a summary.
PassiveEngine::RepeatCounts PassiveEngine::TakeRepeatCounts() const {
    const PassiveRTPSMessageProcessor& router = *m_rtpsMessageProcessor;
    // The values are matched to the fields by position, and all fields have the same type: two of
    // them swapped here or in operator- would compile unnoticed and mislabel the summary.
    return RepeatCounts{router.VendorWarnings().Suppressed(),
                        router.VendorWarnings().Subjects(),
                        router.UnknownWriterWarnings().Suppressed(),
                        router.UnknownWriterWarnings().Subjects(),
                        m_passiveEngineDB->WritersOfUnknownTypes().Suppressed(),
                        m_passiveEngineDB->WritersOfUnknownTypes().Named(),
                        router.DuplicateSamples(),
                        m_passiveEngineDB->EvictedRecords(),
                        m_passiveEngineDB->MalformedTrafficWarnings().Suppressed()};
}

PassiveEngine::RepeatCounts PassiveEngine::RepeatCounts::operator-(const RepeatCounts& earlier) const {
    // The fields are unsigned, so `earlier` has to be the older snapshot: 12 - 5 gives 7, while 5
    // - 12 would wrap to a huge count.
    return RepeatCounts{vendorRepeats - earlier.vendorRepeats,
                        vendors - earlier.vendors,
                        writerRepeats - earlier.writerRepeats,
                        writers - earlier.writers,
                        unknownTypeRepeats - earlier.unknownTypeRepeats,
                        unknownTypes - earlier.unknownTypes,
                        duplicates - earlier.duplicates,
                        evicted - earlier.evicted,
                        malformedAnnouncementWarnings - earlier.malformedAnnouncementWarnings};
}

std::string PassiveEngine::RepeatCounts::Text(uint64_t moreMalformedWarnings) const {
    std::string text;
    // The part's text is built before the call even for a count of zero and is then discarded. The
    // separator goes in front of each part but the first, so the text never ends in a comma.
    const auto add = [&text](uint64_t count, const std::string& part) {
        if (count != 0) {
            text += (text.empty() ? "" : ", ") + part;
        }
    };
    // The subjects counted are those first named in this run; those named before it go without a number.
    const auto notLoggedAgain = [](uint64_t repeats, const char* of, uint64_t subjects, const char* what) {
        // With 12 repeats of 3 writers this gives "12 more messages of 3 unknown writers not
        // logged again"; with no newly named writer, "12 more messages of unknown writers not
        // logged again".
        return std::to_string(repeats) + " more " + of + " of " +
               (subjects == 0 ? "" : std::to_string(subjects) + " ") + what + " not logged again";
    };
    add(vendorRepeats, notLoggedAgain(vendorRepeats, "messages", vendors, "unknown vendor ids"));
    add(writerRepeats, notLoggedAgain(writerRepeats, "messages", writers, "unknown writers"));
    add(unknownTypeRepeats,
        notLoggedAgain(unknownTypeRepeats, "announcements", unknownTypes, "topics with unknown types"));
    add(duplicates, std::to_string(duplicates) + " repeated samples dropped");
    add(evicted, std::to_string(evicted) + " oldest discovery records evicted");
    // Warnings about malformed announcements or IPv4 fragments beyond the first few per reason and source.
    const uint64_t malformed = malformedAnnouncementWarnings + moreMalformedWarnings;
    add(malformed, std::to_string(malformed) + " more warnings of malformed traffic not logged");
    return text;
}

void PassiveEngine::LogCaptureSummary(const std::string& source) const {
    // Uses the totals without subtracting a snapshot, so repeats already told in a file's own
    // summary are counted here again.
    const std::string repeats = TakeRepeatCounts().Text();
    if (!repeats.empty()) {
        ZLOG_INFO << "Capture summary after " << source << ": " << repeats;
    }
}

void PassiveEngine::FinishReading(const std::shared_ptr<PassiveEthernetPacketsProcessor>& processor,
                                  const PipelineCounters::Snapshot& before, const RepeatCounts& repeatsBefore) {
    // Asks PipelineIdle and not IsIdle: the file being finished still counts as pending in
    // m_captureFiles, so IsIdle would stay false and this loop would end only at shutdown.
    while (!m_terminating && !PipelineIdle()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Captures the processor and both snapshots by value, because at shutdown it is called from
    // TearDown, after this method and DissectQueuedFile have returned.
    const auto logSummary = [this, processor, before, repeatsBefore](const char* cutShort) {
        const Ipv4UdpDecoder::Counters frames = processor->Statistics();
        const IPFragmentsHandler::Counters fragments = processor->ReassemblyStatistics();
        // A datagram that reassembly gave up is lost for any of three reasons, which the summary
        // adds up to one number.
        const uint64_t lostDatagrams = fragments.inconsistentDatagrams + fragments.datagramsTimedOut +
                                       fragments.datagramsEvicted;
        // The database's counters run on from file to file; subtracting the snapshot leaves this
        // file's share.
        const PipelineCounters::Snapshot run = m_passiveEngineDB->Counters().Take() - before;
        const std::string repeats = (TakeRepeatCounts() - repeatsBefore).Text(fragments.warningsNotLogged);
        ZLOG_INFO << "Dissected " << processor->Path() << cutShort << ": "
                  << run.Text(frames.truncated + frames.malformed, lostDatagrams, frames.notIpv4)
                  << (repeats.empty() ? "" : "; " + repeats);
    };
    if (m_terminating) {
        // Summed up once the pools have stopped and what they left queued is counted.
        m_cutShortSummary = [logSummary] { logSummary(" only up to the engine's shutdown"); };
        return;
    }
    // The pipeline is idle: nothing reads their records any more.
    m_passiveEngineDB->EraseEndedParticipantsNotSeenInCapture();
    logSummary("");
}

uint64_t PassiveEngine::DiscardUnrouted() {
    uint64_t samples = 0;
    if (m_rtpsMessageQueue) {
        // Popping empties the queue as it counts, so the Backlog() that TearDown adds afterwards
        // does not count these messages a second time. Each message counts as the samples it
        // carries, not as one.
        while (const std::shared_ptr<RTPSMessage> message = m_rtpsMessageQueue->Pop()) {
            samples += RTPSSubmessageWalker::CountSamples(*message->payload);
        }
    }
    return samples;
}

// Adds up sizes read one after another, so while the pools run the sum is a momentary estimate;
// TearDown uses it after the pools have been joined. An engine that is not built, or already
// released, has a backlog of 0.
size_t PassiveEngine::Backlog() const {
    const std::shared_ptr<PassiveEngineDB> db = m_passiveEngineDB;
    if (!db || !m_rtpsMessageQueue || !m_endPointDiscoveryMessageQueue || !m_dataBatchMessageQueue ||
        !m_participantDiscoveryMessageQueue || !m_rtpsMessageProcessor) {
        return 0;
    }
    return m_rtpsMessageQueue->Size() + m_endPointDiscoveryMessageQueue->Size() + m_dataBatchMessageQueue->Size() +
           m_participantDiscoveryMessageQueue->Size() + db->QueuedUserData() + m_rtpsMessageProcessor->HeldMessages();
}

bool PassiveEngine::IsIdle() const {
    return m_captureFiles.Pending() == 0 && PipelineIdle();
}

bool PassiveEngine::PipelineIdle() const {
    const std::shared_ptr<PassiveEngineDB> db = m_passiveEngineDB;
    if (!db || !m_rtpsMessageQueue || !m_endPointDiscoveryMessageQueue || !m_dataBatchMessageQueue ||
        !m_participantDiscoveryMessageQueue) {
        return true; // no pipeline: nothing can be moving
    }
    // Read before the queues, which are checked one by one. A routing run may hold the last
    // message while the RTPS and endpoint queues are both seen empty, and only then queue an
    // announcement; the queues alone would look idle, and the comparison with this count is what
    // reveals the run.
    const uint64_t finished = db->Activity().Finished();
    const bool queuesEmpty = m_rtpsMessageQueue->IsEmpty() && m_endPointDiscoveryMessageQueue->IsEmpty() &&
                             m_dataBatchMessageQueue->IsEmpty() && m_participantDiscoveryMessageQueue->IsEmpty() &&
                             db->isIdle();
    return queuesEmpty && db->Activity().QuietSince(finished);
}

void PassiveEngine::AddWriterDiscoveryDataInternal(const std::string& writerGuid, const std::string& topicName,
                                                   const std::string& typeName) {
    auto record = std::make_shared<PassiveEndPointDiscoveryRecord>();
    record->m_guid = writerGuid;
    record->m_topicName = topicName;
    record->m_typeName = typeName;
    // The GUID text is parsed before the engine's state is looked at, so a malformed one is
    // reported as such even after shutdown.
    const RTPSGuidKey key = MakeRTPSGuidKey(ParseGuidText(writerGuid));
    // The local copy keeps the processor alive for the length of the call.
    const std::shared_ptr<PassiveEndpointDiscoveryProcessor> processor = m_endpointDiscoveryProcessor;
    if (!processor) {
        throw std::runtime_error("the engine is shut down");
    }
    // Runs on the caller's thread and goes round the announcement queue, so the writer is mapped
    // by the time this returns. The null message marks a writer with no captured announcement.
    processor->CreatePassiveUserDataProcessor(nullptr, record, key);
}

std::shared_ptr<PassiveEngineDB> PassiveEngine::Database() const { return m_passiveEngineDB; }

std::vector<Zendrix::WriterInfo> PassiveEngine::DiscoveredWriters() const {
    const std::shared_ptr<PassiveEngineDB> db = m_passiveEngineDB;
    if (!db) {
        throw std::runtime_error("the engine is shut down");
    }
    std::vector<Zendrix::WriterInfo> writers;
    // Builds the list from the database's records, so writers declared through
    // AddWriterDiscoveryDataInternal pass through the same mapping as announced ones.
    for (const auto& [key, record] : db->GetEndpointDiscoveryRecords()) {
        Zendrix::WriterInfo writer;
        writer.entityName = record->m_entityName;
        writer.parentName = "Publisher";
        // The parent is the fixed text "Publisher" for every writer: an entity named "W1" gets the
        // full name "Publisher::W1".
        writer.entityFullName = "Publisher::" + record->m_entityName;
        writer.topicName = record->m_topicName;
        writer.typeName = record->m_typeName;
        writer.GUID = record->m_guid;
        writers.push_back(std::move(writer));
    }
    return writers;
}

void PassiveEngine::Terminate() {
    ZLOG_DEBUG << "Terminate";
    TearDown();
}

void PassiveEngine::TearDown() {
    // Has to come before the lock below is taken: a thread that gets the lock afterwards sees the
    // flag and registers no new file, and FinishReading stops waiting.
    m_terminating = true;
    if (m_liveCaptureReports) {
        m_liveCaptureReports->Stop();
    }
    std::vector<std::shared_ptr<PassiveEthernetPacketsProcessor>> processors;
    {
        const std::unique_lock<std::shared_mutex> lock(m_packetsProcessorsMutex);
        // The list is emptied under the lock, but the processors are terminated without it.
        // Holding it until m_captureFiles.Stop() would block the file queue's thread, which needs
        // it to take its processor off the list, and the join would not return.
        processors.swap(m_packetsProcessors);
    }
    // Terminate of a capture processor stops its loop and waits until the loop has left the capture handle; a
    // file's loop thus ends at its next packet, and the file queue's thread, which reads the pipeline, can be joined
    // before the pipeline goes.
    for (const auto& processor : processors) {
        ZLOG_TRACE << "Stop";
        processor->Terminate();
    }
    m_captureFiles.Stop();
    uint64_t unrouted = 0;
    if (m_mainThreadPool) {
        m_mainThreadPool->stop();
        // Taken before the join: a routing run would otherwise route all of them first.
        unrouted = DiscardUnrouted();
        m_mainThreadPool->join();
    }
    // Skipped when both pointers name the main pool, which has already been stopped and joined.
    if (m_endpointDiscoveryThreadPool && m_endpointDiscoveryThreadPool != m_mainThreadPool) {
        m_endpointDiscoveryThreadPool->stop();
        m_endpointDiscoveryThreadPool->join();
    }
    if (m_rtpsMessageProcessor && m_passiveEngineDB) {
        // What the stopped pools will never process is lost as surely as what a bound dropped.
        m_passiveEngineDB->Counters().Add(PipelineCounters::QUEUED_AT_SHUTDOWN, unrouted + Backlog());
        if (m_cutShortSummary) {
            // Needs the router and the database, both released further down, and the counts added
            // just above.
            m_cutShortSummary();
            m_cutShortSummary = nullptr;
        }
        if (m_liveCaptureReports) {
            m_liveCaptureReports->LogStopped();
        }
        LogCaptureSummary("the engine's captures");
    }
    processors.clear();
    if (m_passiveEngineDB) {
        m_passiveEngineDB->Terminate();
    }
    // Gives up the engine's reference only; the queue's task holds another one until the queue and
    // the runs left in the pool are gone.
    m_rtpsMessageProcessor.reset();
    if (m_endpointDiscoveryProcessor) {
        m_endpointDiscoveryProcessor->Terminate();
        m_endpointDiscoveryProcessor.reset();
    }
    if (m_participantDiscoveryProcessor) {
        m_participantDiscoveryProcessor->Terminate();
        m_participantDiscoveryProcessor.reset();
    }
    m_dataBatchProcessor.reset();
    m_rtpsMessageQueue.reset();
    m_endPointDiscoveryMessageQueue.reset();
    m_participantDiscoveryMessageQueue.reset();
    m_dataBatchMessageQueue.reset();
    // The pools go last: destroying a stopped pool destroys the runs it never executed, and with them their
    // references to the stage processors.
    m_endpointDiscoveryThreadPool.reset();
    // When both pointers named one pool, this reset and not the one before it gives up the
    // engine's last reference to it.
    m_mainThreadPool.reset();
    m_liveCaptureReports.reset();
    m_passiveEngineDB.reset();
    // Refers to the same database as m_passiveEngineDB, so the engine lets go of it only once both
    // are reset.
    m_engineDB.reset();
    m_engineConfig.reset();
}
