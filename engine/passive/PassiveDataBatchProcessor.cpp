#include "passive/PassiveDataBatchProcessor.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "core/Logger.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveStage.h"
#include "passive/PassiveUserDataProcessor.h"
#include "passive/RTPSGuidKey.h"
#include "passive/capture/RTPSDataBatchSubMessage.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "platform/cdr/CdrReader.h"

namespace {

// Flag bits of the flags octet of a sample-info entry (its second octet).
constexpr uint8_t FLAG_TIMESTAMP = 0x01;
constexpr uint8_t FLAG_INLINE_QOS = 0x02;
constexpr uint8_t FLAG_SN_OFFSET = 0x04;
constexpr uint8_t FLAG_DATA = 0x08;
constexpr uint8_t FLAG_KEY = 0x20;
// The split payload's length is 16 bits and includes the 4-byte header.
constexpr uint32_t MAX_SAMPLE_LENGTH = 0xffff - 4;

constexpr PassiveStage::Consumer CONSUMER{
    "PassiveDataBatchProcessor", "No message in DataBatchMessageQueue (in shutdown process)",
    Zendrix::trace};

} // namespace

PassiveDataBatchProcessor::PassiveDataBatchProcessor(std::shared_ptr<EngineConfig> engineConfig,
                                                     std::shared_ptr<EngineDB> engineDB)
    : m_engineConfig(std::move(engineConfig)), m_engineDB(std::move(engineDB)),
      m_passiveEngineDB(PassiveStage::Database(m_engineDB, CONSUMER.name)) {}

PassiveDataBatchProcessor::~PassiveDataBatchProcessor() { ZLOG_DEBUG << "~PassiveDataBatchProcessor"; }

void PassiveDataBatchProcessor::Init(std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> inputQueue) {
    ZLOG_DEBUG << "Init";
    m_inputQueue = std::move(inputQueue);
}

void PassiveDataBatchProcessor::Operation() {
    PassiveStage::RunOneItem(CONSUMER, m_inputQueue,
                             [this](const std::shared_ptr<RTPSDataBatchSubMessage>& batch) { Split(*batch); });
}

void PassiveDataBatchProcessor::Split(const RTPSDataBatchSubMessage& batch) {
    const RTPSDataBatchSubMessageHeader& header = *batch.batch_header;
    const RTPSMessageHeader& rtpsHeader = *batch.rtps_header;
    ZLOG_DEBUG << "Processing an RTPS DataBatch message #" << header.batch_sn << " from Writer GUID 0x"
               << rtpsHeader.guid_prefix_text << header.writer_id_text;

    const std::vector<uint8_t>& bytes = *batch.data;
    const size_t infoStart = batch.data_offset < 0 ? bytes.size() + 1 : static_cast<size_t>(batch.data_offset);
    const size_t listEnd = infoStart + header.octets_to_sl_encapsulation_id;
    const size_t dataEnd = listEnd + header.payload_length;
    if (infoStart > bytes.size() || header.payload_length < 4 || dataEnd > bytes.size()) {
        ZLOG_WARNING << "DataBatch message #" << header.batch_sn << " from Writer GUID 0x"
                     << rtpsHeader.guid_prefix_text << header.writer_id_text
                     << " does not fit its submessage. Discarding it";
        m_passiveEngineDB.Counters().Add(PipelineCounters::BATCHES_NOT_FITTING);
        return;
    }
    const bool littleEndian = !header.big_endian;
    const auto message = std::as_bytes(std::span<const uint8_t>(bytes));
    platform::CdrReader info(message.first(listEnd), littleEndian, 1);
    info.Seek(infoStart);
    size_t dataCursor = listEnd + 4;
    const RTPSGuidKey writerKey = MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, header.writer_id);
    uint64_t sequenceNumber = header.first_sample_sn;

    try {
        while (!info.AtEnd()) {
            info.Skip(1);
            const auto flags = info.ReadUnaligned<uint8_t>();
            info.Skip(2);
            const auto length = info.ReadUnaligned<uint32_t>();
            info.Skip(((flags & FLAG_TIMESTAMP) != 0 ? 8 : 0) + ((flags & FLAG_SN_OFFSET) != 0 ? 8 : 0));
            if ((flags & FLAG_INLINE_QOS) != 0 && !RTPSParameterListReader::Skip(info)) {
                throw std::out_of_range("the inline QoS of a sample runs past the sample-info list");
            }

            const bool hasData = (flags & FLAG_DATA) != 0;
            if (hasData && (length > MAX_SAMPLE_LENGTH || length > dataEnd - dataCursor)) {
                throw std::out_of_range("a sample of " + std::to_string(length) + " bytes runs past the sample list");
            }
            const std::shared_ptr<PassiveUserDataProcessor> processor =
                m_passiveEngineDB.GetPassiveUserDataProcessor(writerKey);
            if (processor && processor->QueueFull()) {
                // Dropped before it is copied out of the batch.
                m_passiveEngineDB.Counters().Add(PipelineCounters::SAMPLES_OVER_BOUND);
                dataCursor += hasData ? length : 0;
                ++sequenceNumber;
                continue;
            }
            auto sampleHeader = std::make_shared<RTPSUserDataMessageHeader>(header);
            sampleHeader->data_flag = hasData;
            sampleHeader->key_flag = (flags & FLAG_KEY) != 0;
            sampleHeader->writer_sn = sequenceNumber;
            sampleHeader->writer_sn_high = sequenceNumber >> 32;
            sampleHeader->writer_sn_low = static_cast<uint32_t>(sequenceNumber);
            sampleHeader->payload_offset = 0;
            std::shared_ptr<std::vector<uint8_t>> payload;
            if (sampleHeader->data_flag) {
                sampleHeader->payload_length = static_cast<uint16_t>(length + 4);
                payload = std::make_shared<std::vector<uint8_t>>(length + 4);
                (*payload)[0] = static_cast<uint8_t>(header.encapsulation_id >> 8);
                (*payload)[1] = static_cast<uint8_t>(header.encapsulation_id);
                std::memcpy(payload->data() + 4, bytes.data() + dataCursor, length);
                dataCursor += length;
            } else {
                sampleHeader->payload_length = length > MAX_SAMPLE_LENGTH ? 0 : static_cast<uint16_t>(length + 4);
            }
            auto sample = std::make_shared<RTPSUserDataMessage>(batch.packet_header, batch.ip_header, batch.udp_header,
                                                                batch.rtps_header, std::move(payload), 0,
                                                                std::move(sampleHeader));
            if (processor) {
                ZLOG_TRACE << "Enqueuing a UserData RTPS message #" << sequenceNumber << " from Writer GUID 0x"
                           << rtpsHeader.guid_prefix_text << header.writer_id_text;
                processor->Enqueue(std::move(sample));
            } else if (m_passiveEngineDB.IsWriterOfUnknownType(writerKey)) {
                m_passiveEngineDB.Counters().Add(PipelineCounters::UNKNOWN_TYPES);
            } else {
                ZLOG_WARNING << "No DataWriter matches the UserData RTPS message #" << sequenceNumber
                             << " from Writer GUID 0x" << rtpsHeader.guid_prefix_text << header.writer_id_text;
                m_passiveEngineDB.Counters().Add(PipelineCounters::UNKNOWN_WRITERS);
            }
            ++sequenceNumber;
        }
    } catch (const std::exception& error) {
        ZLOG_WARNING << "DataBatch message #" << header.batch_sn << " from Writer GUID 0x"
                     << rtpsHeader.guid_prefix_text << header.writer_id_text
                     << " is malformed after its first samples; dropping the rest. Error = " << error.what();
        m_passiveEngineDB.Counters().Add(PipelineCounters::BATCHES_NOT_FITTING);
    }
}
