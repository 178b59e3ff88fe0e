#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "passive/DeliveredSequenceWindow.h"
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
// In RECORD_DISSECTION messages are routed one at a time in capture order, and user data waits until every
// announcement routed before it has been processed, so that a writer announced earlier in the file is known when
// its data arrives. Decoding stays parallel in the stages behind.
class PassiveRTPSMessageProcessor {
public:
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

    static std::string RTPSSubMessageTypeToName(uint8_t id);

    // What traffic repeated without being logged again: messages of vendors outside the table, user data of
    // writers nobody announced; and the retransmitted samples that were not delivered twice.
    const RepeatedWarnings& VendorWarnings() const { return m_vendorWarnings; }
    const RepeatedWarnings& UnknownWriterWarnings() const { return m_unknownWriterWarnings; }
    uint64_t DuplicateSamples() const { return m_deliveredData.Duplicates() + m_deliveredBatches.Duplicates(); }
    // Forgets the delivered sequence numbers, so that a capture file read again delivers its samples again.
    void ForgetDeliveries();

private:
    void Route(const std::shared_ptr<RTPSMessage>& message);
    // Updates the decoded header's source time from an INFO_TS; true when it changed.
    static bool ApplyInfoTimestamp(const RTPSSubmessageWalker::Submessage& submessage, RTPSMessageHeader& decoded);
    void RouteData(const std::shared_ptr<RTPSMessage>& message, const RTPSSubmessageWalker::Submessage& submessage,
                   const std::shared_ptr<RTPSMessageHeader>& current);
    void RouteBatch(const std::shared_ptr<RTPSMessage>& message, const RTPSSubmessageWalker::Submessage& submessage,
                    const std::shared_ptr<RTPSMessageHeader>& current);
    void WaitForEndpointDiscovery();
    // A participant's disposal or unregistration (a Data(p) without data whose inline QoS says so) removes its
    // records.
    void RouteParticipantDisposal(const RTPSSubmessageWalker::Submessage& submessage,
                                  const RTPSDataSubMessageHeader& header, const RTPSMessageHeader& current);
    void WarnUnknownWriter(const RTPSMessageHeader& current, uint32_t writerId, uint64_t sn,
                           const std::string& writerText);
    // The user-data processor of a writer, after the announcements captured before it were processed (in capture
    // order); null when the writer is unknown.
    std::shared_ptr<PassiveUserDataProcessor> UserDataProcessorOf(const RTPSMessageHeader& current, uint32_t writerId);

    std::weak_ptr<MessageQueueManager<RTPSMessage>> m_rtpsMessageQueue;
    std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> m_participantQueue;
    std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> m_endpointQueue;
    std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> m_dataBatchQueue;
    std::shared_ptr<EngineConfig> m_engineConfig;
    std::shared_ptr<EngineDB> m_engineDB;
    PassiveEngineDB* m_passiveEngineDB; // null when the database is of another kind: no writer is then found
    bool m_inCaptureOrder;
    std::mutex m_captureOrderMutex;
    RepeatedWarnings m_vendorWarnings;
    RepeatedWarnings m_unknownWriterWarnings;
    DeliveredSequenceWindow m_deliveredData;
    DeliveredSequenceWindow m_deliveredBatches;
};
