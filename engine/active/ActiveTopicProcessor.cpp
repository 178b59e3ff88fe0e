#include "active/ActiveTopicProcessor.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <sstream>

#include "active/ActiveDissectedSample.h"
#include "config/EngineConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/SampleMetadata.h"

namespace {

constexpr uint64_t VALID_SAMPLES = 1;
constexpr uint64_t KEY_ONLY_SAMPLES = 2;

std::string HandleText(const platform::InstanceHandle& handle) {
    if (!handle.valid) {
        return "[invalid handle]";
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : handle.keyHash) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0xF];
    }
    return text;
}

} // namespace

ActiveTopicProcessor::ActiveTopicProcessor(std::shared_ptr<platform::DataReader> reader,
                                           platform::TypePtr dynamicType,
                                           std::shared_ptr<platform::AsyncWaitSet> asyncWaitSet,
                                           DissectedSampleSink sampleSink, std::shared_ptr<EngineConfig> engineConfig,
                                           std::shared_ptr<EngineDB> engineDB)
    : DataProcessor(dynamicType ? dynamicType->Name() : std::string(), dynamicType, std::move(sampleSink),
                    std::move(engineConfig), std::move(engineDB)),
      m_reader(std::move(reader)), m_asyncWaitSet(std::move(asyncWaitSet)),
      m_statusCondition(m_reader->GetStatusCondition()) {
    m_topicName = m_reader->TopicName();
    m_readerName = m_reader->EntityName();
}

ActiveTopicProcessor::~ActiveTopicProcessor() {
    const std::unique_lock lock(m_mutex);
    if (m_asyncWaitSet) {
        m_asyncWaitSet->DetachCondition(m_statusCondition);
    }
    m_asyncWaitSet.reset();
    m_reader.reset();
}

bool ActiveTopicProcessor::InitializeDissectorDataHandlers() {
    try {
        const std::unique_lock lock(m_mutex);
        m_statusCondition->SetEnabledStatuses(platform::DATA_AVAILABLE_STATUS);
        m_statusCondition->SetHandler([processor = weak_from_this()] {
            if (const std::shared_ptr<ActiveTopicProcessor> running = processor.lock()) {
                running->Operation();
            }
        });
        m_asyncWaitSet->AttachCondition(m_statusCondition);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Exception in InitializeDissectorsDataHandler:  " << error.what();
        return false;
    }
    ZLOG_DEBUG << "InitializeDissectorDataHandlers for topic " << m_topicName;
    return true;
}

void ActiveTopicProcessor::Operation() {
    std::vector<platform::ReaderSample> samples = m_reader->Take();
    m_asyncWaitSet->UnlockCondition(m_statusCondition);
    ReportLoss();

    const uint64_t sampleKinds = m_engineConfig->m_sampleKindMask;
    for (size_t index = 0; index < samples.size(); ++index) {
        if (!m_delivering.load(std::memory_order_relaxed)) {
            m_discarded.fetch_add(samples.size() - index, std::memory_order_relaxed);
            return;
        }
        const platform::ReaderSample& sample = samples[index];
        const int64_t sequence = sample.info.publicationSequenceNumber.Value();
        ZLOG_DEBUG << "Processing a UserDataMessage #" << sequence << " from Writer GUID 0x"
                   << HandleText(sample.info.publicationHandle) << " on Topic " << m_topicName;
        const bool valid = sample.info.validData;
        if ((valid && (sampleKinds & VALID_SAMPLES) == 0) || (!valid && (sampleKinds & KEY_ONLY_SAMPLES) == 0)) {
            continue;
        }
        if (!sample.refusal.empty()) {
            ReportRefusal(sample);
            continue;
        }
        // Every sample is dissected and delivered on its own: a failure drops that sample only, and the rest of the
        // batch, already taken from the reader, still reaches the sink.
        std::shared_ptr<DDSSample> dissected;
        try {
            std::shared_ptr<SampleMetadata> metadata = SampleMetadata::Received(sample.info, m_topicName);
            if (valid) {
                dissected = DissectSample(sample.data.View(), std::move(metadata));
            } else {
                ZLOG_TRACE << "Processing a non-valid sample on topic";
                dissected = DissectKeyOnly(sample, std::move(metadata));
            }
        } catch (const std::exception& error) {
            const char* stage = valid ? " DynamicDataDissector Error On reader = " : " Operation Error On reader = ";
            ZLOG_ERROR << "Operation" << stage << m_readerName << " - SampleSeq# = " << sequence
                       << " - error = " << error.what();
            m_refused.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        ZLOG_TRACE << "Successfully processed message";
        DeliverSample(std::make_shared<ActiveDissectedSample>(std::move(dissected), this, USER_DATA));
    }
    ReportLoss(); // the batch's refusals
}

void ActiveTopicProcessor::ReportRefusal(const platform::ReaderSample& sample) {
    m_refused.fetch_add(1, std::memory_order_relaxed);
    const SampleRefusalReports::Verdict verdict = m_refusalReports.Record(sample.refusal);
    if (verdict == SampleRefusalReports::Verdict::COUNT) {
        return;
    }
    ZLOG_WARNING << "DataReader " << m_readerName << ": sample SN " << sample.info.publicationSequenceNumber.Value()
                 << " from writer 0x" << HandleText(sample.info.publicationHandle) << " refused: " << sample.refusal
                 << (verdict == SampleRefusalReports::Verdict::LOG_LAST
                         ? " (further samples refused for this reason are counted in the loss lines only)"
                         : "");
}

uint64_t ActiveTopicProcessor::Lost() const {
    return m_reader->LostSamples() + m_refused.load(std::memory_order_relaxed);
}

void ActiveTopicProcessor::ReportLoss() {
    const uint64_t lost = Lost();
    if (lost == m_reportedLoss.load(std::memory_order_relaxed)) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(m_lossReportMutex);
    const uint64_t reported = m_reportedLoss.load(std::memory_order_relaxed);
    if (lost == reported || now < m_nextLossReport) {
        return;
    }
    const auto period = std::chrono::round<std::chrono::seconds>(now - m_lastLossReport);
    ZLOG_WARNING << "DataReader " << m_readerName << ": " << lost - reported << " samples lost in the last "
                 << std::max<int64_t>(period.count(), 1) << " s (" << lost << " total)";
    m_reportedLoss.store(lost, std::memory_order_relaxed);
    m_lastLossReport = now;
    m_nextLossReport = now + LOSS_REPORT_PERIOD;
}

void ActiveTopicProcessor::ReportLossTotal() {
    const uint64_t discarded = m_discarded.load() + m_reader->DiscardHeld();
    const uint64_t lost = Lost() + discarded;
    if (lost == 0) {
        return;
    }
    ZLOG_WARNING << "DataReader " << m_readerName << ": " << lost << " samples lost in total (" << discarded
                 << " discarded at shutdown)";
}

std::shared_ptr<DDSSample> ActiveTopicProcessor::DissectKeyOnly(const platform::ReaderSample& sample,
                                                                std::shared_ptr<SampleMetadata> metadata) {
    if (const std::optional<platform::DynamicData> key = m_reader->KeyValue(sample.info.instanceHandle)) {
        return DissectSample(key->View(), std::move(metadata));
    }
    // Made-up key values would pass for real ones: the sample carries its metadata (instance handle and state) only.
    bool first = false;
    {
        const std::lock_guard lock(m_unknownKeysMutex);
        if (m_unknownKeys.size() >= MAX_UNKNOWN_KEYS) {
            m_unknownKeys.clear();
        }
        first = m_unknownKeys.insert(sample.info.instanceHandle.keyHash).second;
    }
    if (first) {
        ZLOG_WARNING << "The key of instance " << HandleText(sample.info.instanceHandle) << " on Topic "
                     << m_topicName << " is unknown (no sample with data was seen, and the key exceeds 16 bytes): "
                     << "its samples without data are delivered without key members";
    }
    return AssembleSample(std::move(metadata), [](const std::shared_ptr<DDSSample>&) {});
}
