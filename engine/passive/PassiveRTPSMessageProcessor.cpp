#include "passive/PassiveRTPSMessageProcessor.h"

#include <array>
#include <cstring>
#include <exception>
#include <iomanip>
#include <sstream>

#include "config/EngineConfig.h"
#include "core/Logger.h"
#include "passive/PassiveEndpointDiscoveryProcessor.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryProcessor.h"
#include "passive/PassiveStage.h"
#include "passive/PassiveUserDataProcessor.h"
#include "passive/RTPSBuiltinWriter.h"
#include "passive/RTPSGuidKey.h"
#include "passive/capture/RTPSDataBatchSubMessage.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSDataSubMessageHeader.h"
#include "passive/capture/RTPSInfoTimestampDissector.h"
#include "passive/capture/RTPSMessage.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "passive/capture/RecordRecycler.h"
#include "passive/capture/ReturningAllocator.h"
#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

namespace {

constexpr uint8_t USER_WRITER_WITH_KEY = 0x02;
constexpr uint8_t USER_WRITER_NO_KEY = 0x03;

bool IsUserWriter(uint8_t kind) { return kind == USER_WRITER_WITH_KEY || kind == USER_WRITER_NO_KEY; }

// Whether a DATA_FRAG submessage carries the first fragment of a user writer's sample, so that a sample sent in
// fragments over several submessages is counted once. Past its 4-byte header: extra flags and octetsToInlineQos (4),
// reader id (4), writer id (4, its kind last), writer sequence number (8), fragmentStartingNum (4) and more.
bool StartsFragmentedUserSample(const RTPSSubmessageWalker::Submessage& submessage) {
    constexpr size_t WRITER_KIND_AT = 15;
    constexpr size_t FRAGMENT_STARTING_NUMBER_AT = 24;
    if (submessage.bytes.size() < FRAGMENT_STARTING_NUMBER_AT + 4 ||
        !IsUserWriter(submessage.bytes[WRITER_KIND_AT])) {
        return false;
    }
    platform::CdrReader reader(std::as_bytes(submessage.bytes), submessage.LittleEndian(), 1);
    reader.Skip(FRAGMENT_STARTING_NUMBER_AT);
    return reader.ReadUnaligned<uint32_t>() == 1;
}

// A header for records that this worker routes and another worker releases once it has dissected them: one this
// worker made before and that was released, or a new one. Reusing them spares the releasing worker a free into this
// worker's heap, and this worker the allocation of the header and its texts. Default-made or as last used: the
// caller assigns every field. The slots outnumber the samples that a capture file keeps in flight (its backlog limit
// and what is read between two looks at it), so that a file's headers all come back.
template <class Header>
std::shared_ptr<Header> RecycledHeader() {
    thread_local RecordRecycler<Header, 2048> recycler;
    return recycler.Take();
}

constexpr PassiveStage::Consumer CONSUMER{
    "PassiveRTPSMessageProcessor", "No message in RTPSMessageQueue (in shutdown process)", Zendrix::debug};

std::string HexByte(uint8_t value) {
    std::ostringstream text;
    text << std::hex << std::setw(2) << std::setfill('0') << static_cast<unsigned>(value);
    return text.str();
}

} // namespace

PassiveRTPSMessageProcessor::PassiveRTPSMessageProcessor(std::shared_ptr<EngineConfig> engineConfig,
                                                         std::shared_ptr<EngineDB> engineDB)
    : m_engineConfig(std::move(engineConfig)), m_engineDB(std::move(engineDB)),
      m_passiveEngineDB(dynamic_cast<PassiveEngineDB*>(m_engineDB.get())) {}

PassiveRTPSMessageProcessor::~PassiveRTPSMessageProcessor() { ZLOG_DEBUG << "~PassiveRTPSMessageProcessor"; }

void PassiveRTPSMessageProcessor::Init(std::weak_ptr<MessageQueueManager<RTPSMessage>> rtpsMessageQueue,
                                       std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> participantQueue,
                                       std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> endpointQueue,
                                       std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> dataBatchQueue) {
    ZLOG_DEBUG << "Init";
    m_rtpsMessageQueue = std::move(rtpsMessageQueue);
    m_participantQueue = std::move(participantQueue);
    m_endpointQueue = std::move(endpointQueue);
    m_dataBatchQueue = std::move(dataBatchQueue);
}

std::string PassiveRTPSMessageProcessor::RTPSSubMessageTypeToName(uint8_t id) { return RTPSSubmessageKinds::Name(id); }

void PassiveRTPSMessageProcessor::Operation() {
    if (m_routeRequests.fetch_add(1, std::memory_order_acq_rel) != 0) {
        return; // the run that is routing takes this run's message too, in queue order
    }
    m_deferredThisRun = 0;
    do {
        RouteNext();
    } while (m_routeRequests.fetch_sub(1, std::memory_order_acq_rel) != 1);
}

void PassiveRTPSMessageProcessor::RouteNext() {
    PassiveStage::RunOneItem(CONSUMER, m_rtpsMessageQueue, [this](const std::shared_ptr<RTPSMessage>& message) {
        ZLOG_DEBUG << "Processing a UDP RTPS Message from " << message->ip_header->src_ip << ":"
                   << message->udp_header->src_port << " ip.id #" << message->ip_header->identification;
        // Counted before routing, so that a message whose routing fails does not weigh on the backlog for ever.
        m_samplesTaken.fetch_add(message->samples, std::memory_order_relaxed);
        Route(message);
    });
}

void PassiveRTPSMessageProcessor::Route(const std::shared_ptr<RTPSMessage>& message) {
    std::vector<uint8_t>& bytes = *message->payload;
    if (bytes.size() < RTPSLayout::MESSAGE_HEADER_SIZE) {
        ZLOG_DEBUG << "Dropping a UDP RTPS Message of " << bytes.size() << " bytes: too short for an RTPS header";
        Count(PipelineCounters::TRUNCATED_MESSAGES);
        return;
    }
    RTPSMessageHeader decoded;
    const auto firstOfVendor = [this](uint16_t vendorId) {
        return m_vendorWarnings.First(RTPSGuidKey(vendorId, 0, 0, 0));
    };
    if (!decoded.Init(bytes, firstOfVendor)) {
        return;
    }
    // The header as it applies at the current submessage, shared by the records routed from there on; made when a
    // record first needs it, since most messages start with an INFO_TS that changes it.
    std::shared_ptr<RTPSMessageHeader> current;
    const auto currentHeader = [&]() -> const std::shared_ptr<RTPSMessageHeader>& {
        if (!current) {
            current = RecycledHeader<RTPSMessageHeader>();
            *current = decoded;
        }
        return current;
    };
    RTPSSubmessageWalker walker(bytes, decoded.cursor);
    RTPSSubmessageWalker::Submessage submessage;
    RTPSSubmessageWalker::Step step;
    while ((step = walker.Next(submessage)) == RTPSSubmessageWalker::Step::Submessage) {
        switch (submessage.id) {
        case RTPSSubmessageKinds::INFO_TS:
            if (ApplyInfoTimestamp(submessage, decoded)) {
                ZLOG_TRACE << "Updating sub-messages timestamp";
                current.reset();
            } else {
                ZLOG_DEBUG << "Received an RTPS message with invalid timestamp";
            }
            break;
        case RTPSSubmessageKinds::DATA:
            RouteData(message, submessage, currentHeader());
            break;
        case RTPSSubmessageKinds::DATA_BATCH:
        case RTPSSubmessageKinds::DATA_SESSION:
            RouteBatch(message, submessage, currentHeader());
            break;
        case RTPSSubmessageKinds::DATA_FRAG:
            // Fragmented samples are not reassembled; the summary counts them so that they are not lost unseen.
            if (StartsFragmentedUserSample(submessage)) {
                Count(PipelineCounters::FRAGMENTED_SAMPLES);
            }
            [[fallthrough]];
        default:
            ZLOG_DEBUG << "Ignoring RTPS message type = " << RTPSSubMessageTypeToName(submessage.id) << " (0x"
                       << HexByte(submessage.id) << ")";
            break;
        }
    }
    if (step == RTPSSubmessageWalker::Step::Truncated) {
        ZLOG_DEBUG << "A submessage of the RTPS message from " << message->ip_header->src_ip << ":"
                   << message->udp_header->src_port << " runs past its end; the rest of the message is dropped";
        Count(PipelineCounters::TRUNCATED_MESSAGES);
    }
}

bool PassiveRTPSMessageProcessor::ApplyInfoTimestamp(const RTPSSubmessageWalker::Submessage& submessage,
                                                     RTPSMessageHeader& decoded) {
    if ((submessage.flags & RTPSSubmessageKinds::FLAG_INVALIDATE) != 0 || submessage.bytes.size() < 12) {
        return false;
    }
    platform::CdrReader reader(std::as_bytes(submessage.bytes), submessage.LittleEndian(), 1);
    reader.Skip(4);
    const int64_t seconds = reader.ReadUnaligned<int32_t>();
    const uint64_t fraction = reader.ReadUnaligned<uint32_t>();
    const RTPSInfoTimestampDissector::Time time{seconds, fraction};
    if (time == RTPSInfoTimestampDissector::TIME_ZERO || time == RTPSInfoTimestampDissector::TIME_INVALID ||
        time == RTPSInfoTimestampDissector::TIME_INFINITE) {
        return false;
    }
    const int64_t nanoseconds = seconds * 1000000000 + static_cast<int64_t>((fraction * 1000000000) >> 32);
    if (nanoseconds == 0) {
        return false;
    }
    decoded.source_timestamp = nanoseconds;
    decoded.has_source_timestamp = true;
    return true;
}

template <class Record, class Header>
std::shared_ptr<Record> PassiveRTPSMessageProcessor::Decode(const std::shared_ptr<RTPSMessage>& message,
                                                            const RTPSSubmessageWalker::Submessage& submessage,
                                                            const std::shared_ptr<RTPSMessageHeader>& current,
                                                            const char* kind, std::shared_ptr<Header>& header) {
    header = RecycledHeader<Header>();
    *header = Header();
    if (!header->Init(submessage.bytes)) {
        ZLOG_DEBUG << "Skipping a malformed " << kind << " submessage";
        Count(PipelineCounters::MALFORMED_SUBMESSAGES);
        return nullptr;
    }
    return MakeReturnedRecord<Record>(message->packet_header, message->ip_header, message->udp_header, current,
                                      message->payload,
                                      static_cast<int32_t>(submessage.offset + header->payload_offset), header);
}

void PassiveRTPSMessageProcessor::RouteData(const std::shared_ptr<RTPSMessage>& message,
                                            const RTPSSubmessageWalker::Submessage& submessage,
                                            const std::shared_ptr<RTPSMessageHeader>& current) {
    std::shared_ptr<RTPSDataSubMessageHeader> header;
    auto record = Decode<RTPSDataSubMessage>(message, submessage, current, "DATA", header);
    if (!record) {
        return;
    }
    const uint64_t sn = header->writer_sn;
    const std::string& guid = current->guid_prefix_text;
    const std::string& writer = header->writer_id_text;

    const RTPSBuiltinWriter* const builtin = FindBuiltinWriter(header->writer_id);
    if (builtin != nullptr && builtin->announces == RTPSAnnouncement::PARTICIPANT) {
        if (header->data_flag) {
            ZLOG_TRACE << "Enqueuing a Data(p) RTPS message #" << sn << " from Writer GUID 0x" << guid << writer;
            if (m_passiveEngineDB != nullptr) {
                m_passiveEngineDB->ParticipantAnnounced(current->guid_prefix_words); // a participant announces itself
            }
            RouteParticipant(std::move(record));
        } else {
            RouteParticipantDisposal(submessage, *header, *current);
        }
        return;
    }
    if (builtin != nullptr) {
        if (header->data_flag) {
            ZLOG_TRACE << "Enqueuing a Endpoint Discovery RTPS message #" << sn << " from GUID 0x" << guid << writer;
            RouteEndpoint(std::move(record), builtin->announces == RTPSAnnouncement::PUBLICATION);
        }
        return;
    }
    if (!IsUserWriter(header->writer_kind)) {
        ZLOG_TRACE << "Discarding a non Discovery / UserData DDS message #" << sn << " from Writer GUID 0x" << guid
                   << writer;
        return;
    }
    HoldOrDeliver(MakeRTPSGuidKey(current->guid_prefix_words, header->writer_id), Held{std::move(record), nullptr});
}

void PassiveRTPSMessageProcessor::RouteParticipant(std::shared_ptr<RTPSDataSubMessage> record) {
    auto queue = m_participantQueue.lock();
    if (!queue) {
        return;
    }
    const std::array<uint32_t, 3> prefix = record->rtps_header->guid_prefix_words;
    const int64_t domainId = PassiveParticipantDiscoveryProcessor::AnnouncedDomainId(*record);
    {
        // Registered before it is queued: the participant stage may report it processed at once.
        const std::lock_guard<std::mutex> lock(m_heldMutex);
        const auto known = m_heldParticipants.find(prefix);
        const bool matters = (known != m_heldParticipants.end() && !known->second.pending.empty()) ||
                             m_passiveEngineDB == nullptr || !m_passiveEngineDB->KnowsParticipant(prefix, domainId);
        ++m_participantsRouted;
        if (matters) {
            m_pendingParticipants.emplace(record.get(), PendingParticipant{prefix, m_participantsRouted});
            m_heldParticipants[prefix].pending.insert(m_participantsRouted);
        }
    }
    queue->Enqueue(std::move(record));
}

void PassiveRTPSMessageProcessor::RouteEndpoint(std::shared_ptr<RTPSDataSubMessage> record, bool publication) {
    auto queue = m_endpointQueue.lock();
    if (!queue) {
        return;
    }
    const std::array<uint32_t, 3> prefix = record->rtps_header->guid_prefix_words;
    // Queued under the lock, so that announcements released by the participant stage keep their place before it.
    const std::lock_guard<std::mutex> lock(m_heldMutex);
    if (publication) {
        // Registered before it is queued: the endpoint stage may report it processed at once.
        const RTPSGuidKey writer = PassiveEndpointDiscoveryProcessor::AnnouncedEndpointKey(*record);
        m_pendingAnnouncements.emplace(record.get(), PendingAnnouncement{writer, ++m_announcementsRouted});
        m_heldWriters[writer].pending.insert(m_announcementsRouted);
    }
    if (BehindParticipantLocked(prefix)) {
        ZLOG_TRACE << "Holding an endpoint announcement until the announcement of its participant is processed";
        m_heldParticipants[prefix].held.push_back(BehindParticipant{m_participantsRouted, std::move(record), {}, {}});
        ++m_heldCount;
        return;
    }
    queue->Enqueue(std::move(record));
}

bool PassiveRTPSMessageProcessor::BehindParticipantLocked(const std::array<uint32_t, 3>& prefix) const {
    // Usually empty: only a participant's first announcement, or one that changes its record, makes anything wait.
    if (m_heldParticipants.empty()) {
        return false;
    }
    const auto participant = m_heldParticipants.find(prefix);
    return participant != m_heldParticipants.end() &&
           (!participant->second.pending.empty() || !participant->second.held.empty());
}

void PassiveRTPSMessageProcessor::ParticipantAnnouncementProcessed(const RTPSDataSubMessage* announcement) {
    const std::lock_guard<std::mutex> lock(m_heldMutex);
    const auto pending = m_pendingParticipants.find(announcement);
    if (pending == m_pendingParticipants.end()) {
        return; // a repeat that changed nothing, or reported twice
    }
    const auto participant = m_heldParticipants.find(pending->second.prefix);
    participant->second.pending.erase(pending->second.number);
    m_pendingParticipants.erase(pending);
    HeldParticipant& state = participant->second;
    const auto queue = m_endpointQueue.lock();
    while (!state.held.empty() &&
           (state.pending.empty() || *state.pending.begin() > state.held.front().lastParticipantBefore)) {
        BehindParticipant next = std::move(state.held.front());
        state.held.pop_front();
        --m_heldCount;
        if (next.announcement) {
            if (queue) {
                queue->Enqueue(std::move(next.announcement));
            }
        } else {
            m_heldBytes -= HeldBytes(next.item);
            HoldForWriterOrDeliverLocked(next.writer, std::move(next.item), true);
        }
    }
    if (state.pending.empty() && state.held.empty()) {
        m_heldParticipants.erase(participant);
    }
}

void PassiveRTPSMessageProcessor::AnnouncementProcessed(const RTPSDataSubMessage* announcement) {
    const std::lock_guard<std::mutex> lock(m_heldMutex);
    const auto pending = m_pendingAnnouncements.find(announcement);
    if (pending == m_pendingAnnouncements.end()) {
        return; // not a publication announcement
    }
    const auto writer = m_heldWriters.find(pending->second.writer);
    writer->second.pending.erase(pending->second.number);
    m_pendingAnnouncements.erase(pending);
    // What was routed before the writer's next pending announcement goes now, with the mapping that this one left:
    // in a capture file the endpoint stage processes its announcements one at a time, in capture order.
    HeldWriter& state = writer->second;
    while (!state.held.empty() &&
           (state.pending.empty() || *state.pending.begin() > state.held.front().announcementsBefore)) {
        m_heldBytes -= HeldBytes(state.held.front());
        --m_heldCount;
        Deliver(writer->first, state.held.front(), true);
        state.held.pop_front();
    }
    if (state.pending.empty() && state.held.empty()) {
        m_heldWriters.erase(writer);
    }
}

size_t PassiveRTPSMessageProcessor::HeldMessages() const {
    const std::lock_guard<std::mutex> lock(m_heldMutex);
    return m_heldCount;
}

size_t PassiveRTPSMessageProcessor::HeldBytes(const Held& item) {
    const RTPSUserDataMessage& record = item.data ? static_cast<const RTPSUserDataMessage&>(*item.data) : *item.batch;
    return record.header->payload_length + HELD_ITEM_OVERHEAD;
}

void PassiveRTPSMessageProcessor::HoldOrDeliver(const RTPSGuidKey& writer, Held item) {
    const std::lock_guard<std::mutex> lock(m_heldMutex);
    item.announcementsBefore = m_announcementsRouted;
    const std::array<uint32_t, 3> prefix = PrefixWordsOf(writer);
    if (BehindParticipantLocked(prefix)) {
        if (HeldAtBoundLocked()) {
            ZLOG_DEBUG << "Dropping a UserData RTPS message: the data held for announcements is at its bound";
            Count(PipelineCounters::HELD_OVER_BOUND);
            return;
        }
        m_heldBytes += HeldBytes(item);
        ++m_heldCount;
        m_heldParticipants[prefix].held.push_back(
            BehindParticipant{m_participantsRouted, nullptr, writer, std::move(item)});
        return;
    }
    HoldForWriterOrDeliverLocked(writer, std::move(item), false);
}

bool PassiveRTPSMessageProcessor::HeldAtBoundLocked() const {
    return m_passiveEngineDB != nullptr && m_passiveEngineDB->DropsAtBounds() &&
           (m_heldCount >= MAX_HELD_MESSAGES || m_heldBytes >= MAX_HELD_BYTES);
}

void PassiveRTPSMessageProcessor::HoldForWriterOrDeliverLocked(const RTPSGuidKey& writer, Held item, bool wasHeld) {
    const auto pending = m_heldWriters.find(writer);
    // Data behind held data waits too, so that a writer's data leaves in routing order.
    if (pending != m_heldWriters.end() &&
        (!pending->second.held.empty() || *pending->second.pending.begin() <= item.announcementsBefore)) {
        if (HeldAtBoundLocked()) {
            ZLOG_DEBUG << "Dropping a UserData RTPS message: the data held for announcements is at its bound";
            Count(PipelineCounters::HELD_OVER_BOUND);
            return;
        }
        ZLOG_TRACE << "Holding a UserData RTPS message until the announcement of its writer is processed";
        m_heldBytes += HeldBytes(item);
        pending->second.held.push_back(std::move(item));
        ++m_heldCount;
        return;
    }
    Deliver(writer, item, wasHeld);
}

void PassiveRTPSMessageProcessor::Deliver(const RTPSGuidKey& writer, const Held& item, bool wasHeld) {
    const RTPSUserDataMessage& record = item.data ? static_cast<const RTPSUserDataMessage&>(*item.data) : *item.batch;
    const uint64_t sn = item.data ? item.data->header->writer_sn : item.batch->batch_header->batch_sn;
    const std::string& guid = record.rtps_header->guid_prefix_text;
    const std::string& writerText = record.header->writer_id_text;
    // Held data was routed before anything that came after its writer's announcement, such as its participant's end.
    const std::shared_ptr<PassiveUserDataProcessor> processor = UserDataProcessorOf(writer, wasHeld);
    if (!processor) {
        if (m_passiveEngineDB != nullptr && m_passiveEngineDB->IsWriterOfUnknownType(writer)) {
            Count(PipelineCounters::UNKNOWN_TYPES); // the endpoint stage named the type
            return;
        }
        if (m_unknownWriterWarnings.First(writer)) {
            ZLOG_WARNING << "No DataWriter matches the UserData RTPS message #" << sn << " from Writer GUID 0x"
                         << guid << writerText << ". Make sure that Discovery messages are properly routed";
        }
        Count(PipelineCounters::UNKNOWN_WRITERS);
        return;
    }
    DeliveredSequenceWindow& delivered = item.data ? m_deliveredData : m_deliveredBatches;
    if (!delivered.FirstDelivery(writer, sn)) {
        ZLOG_DEBUG << "Dropping a repeated " << (item.data ? "UserData" : "DataBatch") << " RTPS message #" << sn
                   << " from Writer GUID 0x" << guid << writerText;
        return;
    }
    // Held data is handed on by a discovery stage's run, which must not touch the routing run's count. A file's
    // reading waits for the stages, so its routing runs end soon; a live capture's may not.
    const bool mayDefer = !wasHeld && (m_deferredThisRun < DEFERRED_PER_RUN || m_passiveEngineDB == nullptr ||
                                       !m_passiveEngineDB->DropsAtBounds());
    if (mayDefer) {
        ++m_deferredThisRun;
    }
    if (item.data) {
        if (processor->QueueFull()) {
            Count(PipelineCounters::SAMPLES_OVER_BOUND);
            return;
        }
        ZLOG_TRACE << "Enqueuing a UserData RTPS message #" << sn << " from Writer GUID 0x" << guid << writerText;
        processor->Enqueue(item.data, mayDefer);
    } else if (auto queue = m_dataBatchQueue.lock()) {
        if (m_passiveEngineDB->DropsAtBounds() && queue->Full()) {
            Count(PipelineCounters::BATCHES_OVER_BOUND);
            return;
        }
        ZLOG_TRACE << "Enqueuing a DataBatch RTPS message #" << sn << " from Writer GUID 0x" << guid << writerText;
        queue->Enqueue(item.batch, item.batch->data->size(), mayDefer);
    }
}

std::shared_ptr<PassiveUserDataProcessor> PassiveRTPSMessageProcessor::UserDataProcessorOf(
    const RTPSGuidKey& writer, bool evenAfterItsEnd) const {
    if (m_passiveEngineDB == nullptr) {
        return nullptr;
    }
    return m_passiveEngineDB->GetPassiveUserDataProcessor(writer, evenAfterItsEnd);
}

void PassiveRTPSMessageProcessor::Count(PipelineCounters::Kind kind) const {
    if (m_passiveEngineDB != nullptr) {
        m_passiveEngineDB->Counters().Add(kind);
    }
}

void PassiveRTPSMessageProcessor::RouteParticipantDisposal(const RTPSSubmessageWalker::Submessage& submessage,
                                                           const RTPSDataSubMessageHeader& header,
                                                           const RTPSMessageHeader& current) {
    constexpr uint8_t DISPOSED_OR_UNREGISTERED = 0x03;
    const size_t inlineQos = 8 + static_cast<size_t>(header.octets_to_inline_qos);
    if (!header.inline_qos_flag || m_passiveEngineDB == nullptr || inlineQos >= submessage.bytes.size()) {
        return;
    }
    platform::CdrReader reader(std::as_bytes(submessage.bytes), submessage.LittleEndian(), 1);
    reader.Skip(inlineQos);
    RTPSParameterListReader parameters(reader);
    std::array<uint32_t, 3> prefix = current.guid_prefix_words; // a participant announces its own end
    bool ends = false;
    while (parameters.Next() == RTPSParameterListReader::Step::Parameter) {
        const std::span<const std::byte> value = parameters.Value();
        if (parameters.Id() == RTPSParameterIds::PID_STATUS_INFO && value.size() == 4) {
            ends = (std::to_integer<uint8_t>(value[3]) & DISPOSED_OR_UNREGISTERED) != 0;
        } else if (parameters.Id() == RTPSParameterIds::PID_KEY_HASH && value.size() == 16) {
            std::array<uint8_t, 16> guid{};
            std::memcpy(guid.data(), value.data(), guid.size());
            const RTPSGuidKey key = MakeRTPSGuidKey(guid);
            prefix = PrefixWordsOf(key);
        }
    }
    if (ends) {
        ZLOG_DEBUG << "Participant 0x" << current.guid_prefix_text << " ended: its discovery records go";
        m_passiveEngineDB->EndParticipant(prefix);
    }
}

void PassiveRTPSMessageProcessor::RouteBatch(const std::shared_ptr<RTPSMessage>& message,
                                             const RTPSSubmessageWalker::Submessage& submessage,
                                             const std::shared_ptr<RTPSMessageHeader>& current) {
    std::shared_ptr<RTPSDataBatchSubMessageHeader> header;
    auto record = Decode<RTPSDataBatchSubMessage>(message, submessage, current, "DATA_BATCH", header);
    if (!record) {
        return;
    }
    const uint64_t sn = header->batch_sn;
    const std::string& guid = current->guid_prefix_text;
    const std::string& writer = header->writer_id_text;
    if (!IsUserWriter(header->writer_kind)) {
        ZLOG_TRACE << "Discarding a non UserData RTPS Batch message #" << sn << " from Writer GUID 0x" << guid
                   << writer;
        return;
    }
    HoldOrDeliver(MakeRTPSGuidKey(current->guid_prefix_words, header->writer_id), Held{nullptr, std::move(record)});
}

void PassiveRTPSMessageProcessor::ForgetDeliveries() {
    const std::lock_guard<std::mutex> lock(m_heldMutex); // the windows are read and written under it
    m_deliveredData.Clear();
    m_deliveredBatches.Clear();
}
