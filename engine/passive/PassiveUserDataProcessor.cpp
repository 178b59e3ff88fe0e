/*
 * Turns queued user data messages of one type into dissected samples. Enqueue stores a message
 * with its byte cost, and the queue's task later calls Operation, which pops one message and
 * passes it to Dissect. Dissect looks up the writer and participant records, checks the payload's
 * bounds, decodes it and hands the assembled sample to the sink. Runs share the database, its
 * counters and the queue, while the decoded data stays local to each run.
 */
#include "passive/PassiveUserDataProcessor.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>

#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/DynamicDataDissector.h"
#include "dissection/SampleMetadata.h"
#include "passive/PassiveDissectedSample.h"
#include "passive/PassiveEndPointDiscoveryRecord.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/PassiveStage.h"
#include "passive/capture/RTPSUserDataMessage.h"
#include "platform/cdr/Cdr.h"

namespace {

constexpr PassiveStage::Consumer CONSUMER{
    "PassiveUserDataProcessor", "No message in queue (in shutdown process)",
    Zendrix::debug};

} // namespace

// The base class takes over engineDB first, so the database lookup reads the base's m_engineDB and
// not the parameter, which has been moved from by then. A database of another kind throws here,
// before a queue exists.
PassiveUserDataProcessor::PassiveUserDataProcessor(std::string typeName, platform::TypePtr dynamicType,
                                                   std::shared_ptr<boost::asio::thread_pool> threadPool,
                                                   DissectedSampleSink sampleSink,
                                                   std::shared_ptr<EngineConfig> engineConfig,
                                                   std::shared_ptr<EngineDB> engineDB)
    : DataProcessor(std::move(typeName), std::move(dynamicType), std::move(sampleSink), std::move(engineConfig),
                    std::move(engineDB)),
      m_passiveEngineDB(PassiveStage::Database(m_engineDB, CONSUMER.name)) {
    // `this->` is needed: the parameter of the same name hides the member and was moved from
    // above.
    ZLOG_TRACE << "PassiveUserDataProcessor" << " Created for type = " << this->typeName;
    PipelineActivity& activity = m_passiveEngineDB.Activity();
    m_messageQueue = std::make_unique<MessageQueueManager<RTPSUserDataMessage>>(
        std::move(threadPool),
        [this, &activity] {
            // The scope needs a name to last until Operation returns; an unnamed temporary would
            // end before the run started.
            const PipelineActivity::Scope run(activity);
            Operation();
        },
        MessageQueueManager<RTPSUserDataMessage>::HandOff::DEFER, QUEUE_BOUND);
}

PassiveUserDataProcessor::~PassiveUserDataProcessor() {
    ZLOG_DEBUG << "~PassiveUserDataProcessor" << " for TypeName " << typeName;
    // Destroys the queue while the base class and the database reference that its runs use still
    // exist.
    m_messageQueue.reset();
}

bool PassiveUserDataProcessor::CreateBenchmarkLogger() {
    throw std::runtime_error("CreateBenchmarkLogger deprecated");
}

void PassiveUserDataProcessor::Enqueue(std::shared_ptr<RTPSUserDataMessage> message, bool mayDefer) {
    // Computed before the call because the message is moved into it. A payload of 1000 bytes
    // counts as 1512.
    const size_t bytes = message->header->payload_length + ITEM_OVERHEAD;
    m_messageQueue->Enqueue(std::move(message), bytes, mayDefer);
}

bool PassiveUserDataProcessor::QueueFull() const {
    // The answer is a snapshot, and Enqueue does not ask again, so a producer has to check before
    // each hand-off.
    return m_passiveEngineDB.DropsAtBounds() && m_messageQueue->Full();
}

bool PassiveUserDataProcessor::HasQueuedMessages() const { return !m_messageQueue->IsEmpty(); }

size_t PassiveUserDataProcessor::QueuedMessages() const { return m_messageQueue->Size(); }

void PassiveUserDataProcessor::Operation() {
    // The message is already off the queue when Dissect runs, so one that fails is not tried
    // again.
    PassiveStage::RunOneItem(CONSUMER, *m_messageQueue,
                             [this](const std::shared_ptr<RTPSUserDataMessage>& message) { Dissect(message); });
}

void PassiveUserDataProcessor::Dissect(const std::shared_ptr<RTPSUserDataMessage>& message) {
    const RTPSUserDataMessageHeader& header = *message->header;
    const RTPSMessageHeader& rtpsHeader = *message->rtps_header;
    // Writer and participant share the GUID prefix of the RTPS header and differ only in the
    // entity id.
    std::shared_ptr<PassiveEndPointDiscoveryRecord> writer = m_passiveEngineDB.GetEndpointDiscoveryRecordByKey(
        MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, header.writer_id));
    std::shared_ptr<PassiveParticipantDiscoveryRecord> participant =
        m_passiveEngineDB.GetParticipantDiscoveryRecordByKey(
            MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, PARTICIPANT_ENTITY_ID));
    if (!writer) {
        // Only while the engine terminates: the database was emptied with the message still queued.
        ZLOG_DEBUG << "No DataWriter record for the UserData RTPS message #" << header.writer_sn
                   << " from Writer GUID 0x" << rtpsHeader.guid_prefix_text << header.writer_id_text
                   << ". Discarding ...";
        return;
    }
    ZLOG_DEBUG << "Processing a UserDataMessage #" << header.writer_sn << " from Writer GUID 0x"
               << rtpsHeader.guid_prefix_text << header.writer_id_text << " on Topic " << writer->m_topicName;
    // Tested before the payload is touched; such a message is not counted as undecodable.
    if (!header.data_flag) {
        ZLOG_DEBUG << "Received message with no data. Discarding ...";
        return;
    }

    // Declared outside the try block because the dissection below reads it; it stays empty until
    // decoding succeeds.
    std::optional<platform::DynamicData> data;
    try {
        const std::vector<uint8_t>& bytes = *message->data;
        // A negative offset becomes one more than the size, so the check below rejects it: with
        // 100 bytes, -4 turns into 101.
        const size_t offset = message->data_offset < 0 ? bytes.size() + 1 : static_cast<size_t>(message->data_offset);
        // The first test keeps the subtraction from wrapping around. With 100 bytes and offset 60,
        // a payload of 40 passes and one of 41 throws.
        if (offset > bytes.size() || header.payload_length > bytes.size() - offset) {
            throw std::out_of_range("the payload of " + std::to_string(header.payload_length) + " bytes at offset " +
                                    std::to_string(message->data_offset) + " runs past the " +
                                    std::to_string(bytes.size()) + " bytes of the message");
        }
        // A view into the message's own bytes, not a copy, so the message must stay alive while it
        // is decoded.
        const std::span<const uint8_t> payload(bytes.data() + offset, header.payload_length);
        data.emplace(platform::Decode(dynamicType, std::as_bytes(payload)));
    } catch (const std::exception& error) {
        // Caught here and not left to RunOneItem, so that the failure is also counted.
        ZLOG_ERROR << " Error converting buffer to sample. Discarding message. Error = " << error.what();
        m_passiveEngineDB.Counters().Add(PipelineCounters::UNDECODABLE_SAMPLES);
        return;
    }

    // Stays empty when the participant has no record; the sample is still delivered, without a
    // domain.
    std::optional<int64_t> domainId;
    if (participant) {
        domainId = participant->m_domainId;
    }
    std::shared_ptr<DDSSample> sample =
        AssembleSample(SampleMetadata::Captured(writer->m_topicName, domainId, message),
                       [&](const std::shared_ptr<DDSSample>& assembled) {
                           try {
                               // The constructor does the dissecting and fills `assembled`; the
                               // object itself is not used afterwards.
                               const DynamicDataDissector dissector(data->View(), assembled, m_engineConfig);
                           } catch (const std::exception& error) {
                               ZLOG_ERROR << " Error dissecting DynamicData. Discarding message. Error = "
                                          << error.what();
                               m_passiveEngineDB.Counters().Add(PipelineCounters::UNDECODABLE_SAMPLES);
                               return false;
                           }
                           return true;
                       });
    // Without a sample the run ends before the user sample counter and the sink are reached.
    if (!sample) {
        return;
    }
    // Gives the writer record away, so any use of it, such as reading the topic name, has to come
    // earlier.
    auto dissected = std::make_shared<PassiveDissectedSample>(sample, this, DissectedSampleDataType::USER_DATA, message,
                                                              std::move(writer));
    ZLOG_DEBUG << "Successful message dissection";
    // Counted before delivery, so a sample whose sink throws is included.
    m_passiveEngineDB.Counters().Add(PipelineCounters::USER_SAMPLES);
    m_sampleSink(std::move(dissected), this);
}
