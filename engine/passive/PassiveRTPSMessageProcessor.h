#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "passive/DeliveredSequenceWindow.h"
#include "passive/PipelineCounters.h"
#include "passive/RTPSGuidKey.h"
#include "passive/RepeatedWarnings.h"
#include "passive/capture/MessageQueueManager.h"
#include "passive/capture/RTPSSubmessageWalker.h"

class EngineConfig;
class EngineDB;
class PassiveEngineDB;
class PassiveUserDataProcessor;
class RTPSDataBatchSubMessage;
class RTPSDataSubMessageHeader;
class RTPSDataSubMessage;
class RTPSMessage;
class RTPSMessageHeader;

// The router of the passive pipeline: decodes one captured RTPS message per run, keeps the source time stamp that
// INFO_TS submessages set, and sends every DATA and batch submessage on: participant announcements to the
// participant-discovery queue, endpoint announcements to the endpoint-discovery queue, user data to the queue of
// the writer's user-data processor, batches to the data-batch queue. Everything else is ignored with a log line.
//
// Messages are routed one at a time in queue (capture) order, whatever the pool size: a run that finds another run
// routing leaves its message to that run and returns, so no pool thread waits here. The runs of the samples and
// batches that a routing run hands on wait, deferred, until that run returns; with several pool threads a run may go
// on routing for as long as a busy live capture keeps messages coming, so while a live capture runs only its first
// DEFERRED_PER_RUN hand-offs are deferred and the later ones posted, which other threads take at once. (The reading
// of a capture file waits for the stages, which lets every routing run end soon.) User data of a writer whose
// publication announcement was routed but not processed yet is held, in order, and handed on when the endpoint stage
// reports the announcements routed before it processed (AnnouncementProcessed): a writer announced earlier in capture
// order is known when its data is looked up, also when both came back to back or in one message, and data is never
// decoded with an announcement of its writer routed after it. Likewise endpoint announcements and user data of a
// participant whose announcement is pending wait, in routing order, until the participant stage reports it processed
// (ParticipantAnnouncementProcessed), so that they find their participant's record (its domain) on every run; only
// an announcement that changes that record makes anything wait: one of a participant the database does not know
// (new, ended or evicted) or with another domain. The periodic repeats of a known participant hold nothing, and
// nothing waits for another participant's announcement. Decoding stays parallel in the stages behind.
//
// Bounds: while a live capture runs, at most MAX_HELD_MESSAGES user data, batches and endpoint announcements,
// MAX_HELD_BYTES of the data's bytes (each counted as its own bytes plus HELD_ITEM_OVERHEAD), are held for pending
// announcements; beyond, user data and batches are dropped and counted (announcements are never dropped), and a
// sample whose type's queue, or a batch when the data-batch queue, is at its bound is dropped here, before it is
// decoded, and counted. A capture file is never dropped from: what is held counts in the backlog that its reading
// waits for.
class PassiveRTPSMessageProcessor {
public:
    static constexpr size_t DEFERRED_PER_RUN = 64;
    static constexpr size_t MAX_HELD_MESSAGES = 8192;
    static constexpr size_t MAX_HELD_BYTES = 32 * 1024 * 1024;
    static constexpr size_t HELD_ITEM_OVERHEAD = 512;

    PassiveRTPSMessageProcessor(std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB);
    ~PassiveRTPSMessageProcessor();
    PassiveRTPSMessageProcessor(const PassiveRTPSMessageProcessor&) = delete;
    PassiveRTPSMessageProcessor& operator=(const PassiveRTPSMessageProcessor&) = delete;

    void Init(std::weak_ptr<MessageQueueManager<RTPSMessage>> rtpsMessageQueue,
              std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> participantQueue,
              std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> endpointQueue,
              std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> dataBatchQueue);

    // Routes one queued message; lets no exception out.
    void Operation();

    // The endpoint stage has processed (or failed) an announcement that this router queued; hands on the data of its
    // writer that no announcement routed before it holds any more.
    void AnnouncementProcessed(const RTPSDataSubMessage* announcement);
    // The participant stage has processed (or failed) an announcement that this router queued; hands on what of its
    // participant no announcement routed before it holds any more.
    void ParticipantAnnouncementProcessed(const RTPSDataSubMessage* announcement);
    // User data, batches and endpoint announcements held for announcements still pending.
    size_t HeldMessages() const;
    // The samples of the messages taken from the RTPS message queue so far, as their `samples` count them.
    uint64_t SamplesTaken() const { return m_samplesTaken.load(std::memory_order_relaxed); }

    static std::string RTPSSubMessageTypeToName(uint8_t id);

    // What traffic repeated without being logged again: messages of vendors outside the table, user data of
    // writers nobody announced; and the retransmitted samples that were not delivered twice.
    const RepeatedWarnings& VendorWarnings() const { return m_vendorWarnings; }
    const RepeatedWarnings& UnknownWriterWarnings() const { return m_unknownWriterWarnings; }
    uint64_t DuplicateSamples() const { return m_deliveredData.Duplicates() + m_deliveredBatches.Duplicates(); }
    // Forgets the delivered sequence numbers, so that a capture file read again delivers its samples again.
    void ForgetDeliveries();

private:
    // User data or a batch routed while an announcement it waits for was pending; exactly one of the two is set.
    struct Held {
        std::shared_ptr<RTPSDataSubMessage> data;
        std::shared_ptr<RTPSDataBatchSubMessage> batch;
        uint64_t announcementsBefore = 0; // publication announcements routed before it (m_announcementsRouted)
    };
    // What was routed while an announcement of its participant was pending: an endpoint announcement, or user data
    // or a batch of `writer`.
    struct BehindParticipant {
        uint64_t lastParticipantBefore; // routing number of the last participant announcement routed before it
        std::shared_ptr<RTPSDataSubMessage> announcement;
        RTPSGuidKey writer;
        Held item;
    };
    // The routing numbers of a writer's or participant's announcements that are pending, and what waits for them in
    // routing order; an entry goes once both are empty.
    struct HeldWriter {
        std::set<uint64_t> pending;
        std::deque<Held> held;
    };
    struct HeldParticipant {
        std::set<uint64_t> pending;
        std::deque<BehindParticipant> held;
    };
    struct PendingAnnouncement {
        RTPSGuidKey writer;
        uint64_t number;
    };
    struct PendingParticipant {
        std::array<uint32_t, 3> prefix;
        uint64_t number;
    };
    // What a held item counts against MAX_HELD_BYTES.
    static size_t HeldBytes(const Held& item);
    // Whether a live capture runs and what is held, for writers' and for participants' announcements together, is at
    // its bound.
    bool HeldAtBoundLocked() const;

    void RouteNext();
    void Route(const std::shared_ptr<RTPSMessage>& message);
    // Updates the decoded header's source time from an INFO_TS; true when it changed.
    static bool ApplyInfoTimestamp(const RTPSSubmessageWalker::Submessage& submessage, RTPSMessageHeader& decoded);
    // The record of a DATA or batch submessage with its decoded header; null (logged, counted) when the header does
    // not decode. `kind` names the submessage in the log line.
    template <class Record, class Header>
    std::shared_ptr<Record> Decode(const std::shared_ptr<RTPSMessage>& message,
                                   const RTPSSubmessageWalker::Submessage& submessage,
                                   const std::shared_ptr<RTPSMessageHeader>& current, const char* kind,
                                   std::shared_ptr<Header>& header);
    void RouteData(const std::shared_ptr<RTPSMessage>& message, const RTPSSubmessageWalker::Submessage& submessage,
                   const std::shared_ptr<RTPSMessageHeader>& current);
    void RouteBatch(const std::shared_ptr<RTPSMessage>& message, const RTPSSubmessageWalker::Submessage& submessage,
                    const std::shared_ptr<RTPSMessageHeader>& current);
    void RouteParticipant(std::shared_ptr<RTPSDataSubMessage> record);
    void RouteEndpoint(std::shared_ptr<RTPSDataSubMessage> record, bool publication);
    // Under m_heldMutex: whether what the participant with this prefix sends waits for its announcements (one that
    // matters is pending, or something routed before waits already).
    bool BehindParticipantLocked(const std::array<uint32_t, 3>& prefix) const;
    // Holds the user data or batch while an announcement of its participant or writer routed before it is pending,
    // else hands it on.
    void HoldOrDeliver(const RTPSGuidKey& writer, Held item);
    // Under m_heldMutex: HoldOrDeliver past the participant's announcements; `wasHeld` as for Deliver.
    void HoldForWriterOrDeliverLocked(const RTPSGuidKey& writer, Held item, bool wasHeld);
    // Hands the user data to its writer's processor, or the batch to the data-batch queue; drops it (counted) when
    // the writer is unknown or its newest announcement names a type that is not defined. `wasHeld`: the item waited,
    // so it was routed before whatever came after it (such as its participant's end); it is handed on by the stage
    // that released it, not by the routing run.
    void Deliver(const RTPSGuidKey& writer, const Held& item, bool wasHeld);
    std::shared_ptr<PassiveUserDataProcessor> UserDataProcessorOf(const RTPSGuidKey& writer,
                                                                  bool evenAfterItsEnd) const;
    void Count(PipelineCounters::Kind kind) const;
    // A participant's disposal or unregistration (a Data(p) without data whose inline QoS says so) removes its
    // records.
    void RouteParticipantDisposal(const RTPSSubmessageWalker::Submessage& submessage,
                                  const RTPSDataSubMessageHeader& header, const RTPSMessageHeader& current);

    std::weak_ptr<MessageQueueManager<RTPSMessage>> m_rtpsMessageQueue;
    std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> m_participantQueue;
    std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> m_endpointQueue;
    std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> m_dataBatchQueue;
    std::shared_ptr<EngineConfig> m_engineConfig;
    std::shared_ptr<EngineDB> m_engineDB;
    PassiveEngineDB* m_passiveEngineDB; // null when the database is of another kind: no writer is then found
    // Runs that asked to route a message; the run that raised it from 0 routes until it falls back to 0.
    std::atomic<uint64_t> m_routeRequests{0};
    std::atomic<uint64_t> m_samplesTaken{0};
    // Hand-offs the current routing run deferred; only routing runs read and write it (they follow each other).
    size_t m_deferredThisRun = 0;
    // Guards the maps and counts below; held data is handed on under it, so a writer's data leaves in routing order.
    mutable std::mutex m_heldMutex;
    // Publication announcements queued and not processed yet, and the data held for them, by writer; numbered from 1.
    std::map<const RTPSDataSubMessage*, PendingAnnouncement> m_pendingAnnouncements;
    std::map<RTPSGuidKey, HeldWriter> m_heldWriters;
    uint64_t m_announcementsRouted = 0;
    // Participant announcements that matter, queued and not processed yet, and what waits for them, by participant.
    std::map<const RTPSDataSubMessage*, PendingParticipant> m_pendingParticipants;
    std::map<std::array<uint32_t, 3>, HeldParticipant> m_heldParticipants;
    uint64_t m_participantsRouted = 0;
    size_t m_heldCount = 0; // in m_heldWriters and m_heldParticipants together
    size_t m_heldBytes = 0;
    RepeatedWarnings m_vendorWarnings;
    RepeatedWarnings m_unknownWriterWarnings;
    DeliveredSequenceWindow m_deliveredData;
    DeliveredSequenceWindow m_deliveredBatches;
};
