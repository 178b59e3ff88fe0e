#pragma once
// Turns the samples of one monitored topic into dissected samples. Its data-available handler runs on the engine's
// "TopicDissectorWorker" wait-set: each run takes everything the reader holds and releases the reader's condition
// at once, so that other workers may process the reader's next batches while this one is dissected.
//
// The handler refers to the processor weakly and holds it for the length of each run: the engine may drop its last
// reference while a worker still dissects a batch, and the processor then goes when that run ends.
//
// A sample taken from the reader that does not decode as the reader's type, or cannot be dissected, is dropped and
// reported: a decoding refusal at warning with its writer, its sequence number and the reason (the first few of each
// reason, SampleRefusalReports), a dissection failure at error.
//
// Samples the reader lost or refused are reported at warning, at most once per LOSS_REPORT_PERIOD while losing:
// "DataReader NAME: N samples lost in the last S s (M total)", S being the time since the previous such line (or
// since the processor began); at shutdown ReportLossTotal sums up the reader's life, counting the samples
// StopDelivering left undelivered and those the reader still held.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

#include "active/SampleRefusalReports.h"
#include "core/DataProcessor.h"
#include "platform/domain/AsyncWaitSet.h"
#include "platform/domain/DataReader.h"

class ActiveTopicProcessor : public DataProcessor, public std::enable_shared_from_this<ActiveTopicProcessor> {
public:
    // Throws when the reader has no entity name, and what the type's layout throws.
    ActiveTopicProcessor(std::shared_ptr<platform::DataReader> reader, platform::TypePtr dynamicType,
                         std::shared_ptr<platform::AsyncWaitSet> asyncWaitSet, DissectedSampleSink sampleSink,
                         std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB);
    // Detaches the reader's condition: no run of this processor starts afterwards.
    ~ActiveTopicProcessor() override;

    // Attaches the data-available handler to the wait-set; false after a logged failure.
    bool InitializeDissectorDataHandlers();

    bool CreateBenchmarkLogger() override { return true; }
    // Processes one batch of the reader's samples.
    void Operation() override;
    void Terminate() override {}

    // For the engine's shutdown: the runs that go on deliver no further sample and count the rest as discarded,
    // so that the shutdown does not wait for the listener to work through them.
    void StopDelivering() { m_delivering.store(false, std::memory_order_relaxed); }
    // Once the runs have ended: the warning line with everything the reader lost, when it lost any.
    void ReportLossTotal();

    const std::string& TopicName() const { return m_topicName; }
    const std::string& ReaderName() const { return m_readerName; }

private:
    // The dissected form of a sample without valid data: its instance's key members on the type's defaults, or,
    // when the reader cannot name the instance's key (a key over 16 bytes of an instance never seen with data), the
    // metadata alone, with one warning per such instance.
    std::shared_ptr<DDSSample> DissectKeyOnly(const platform::ReaderSample& sample,
                                              std::shared_ptr<SampleMetadata> metadata);
    // Logs a refused sample as SampleRefusalReports decides, and counts it.
    void ReportRefusal(const platform::ReaderSample& sample);
    // The reader's samples lost so far: those it never took and those it took but could not deliver.
    uint64_t Lost() const;
    // The warning about lost samples, when the reader lost some since the last one and the period has passed.
    void ReportLoss();

    std::shared_ptr<platform::DataReader> m_reader;
    std::shared_ptr<platform::AsyncWaitSet> m_asyncWaitSet;
    std::string m_topicName;
    std::string m_readerName;
    platform::StatusConditionPtr m_statusCondition;
    std::shared_mutex m_mutex;
    // Instances whose unknown key was reported; emptied when it reaches MAX_UNKNOWN_KEYS, to keep it bounded.
    static constexpr size_t MAX_UNKNOWN_KEYS = 4096;
    std::mutex m_unknownKeysMutex;
    std::set<std::array<uint8_t, 16>> m_unknownKeys;

    static constexpr std::chrono::seconds LOSS_REPORT_PERIOD{10};
    std::atomic<bool> m_delivering{true};
    std::atomic<uint64_t> m_discarded{0};
    std::atomic<uint64_t> m_refused{0}; // taken but not decoded or not dissected
    SampleRefusalReports m_refusalReports;
    std::atomic<uint64_t> m_reportedLoss{0}; // the reader's lost samples at the last report
    std::mutex m_lossReportMutex;
    // Guarded by m_lossReportMutex: when the last report was written (the processor's start before the first),
    // and when the next may be.
    std::chrono::steady_clock::time_point m_lastLossReport = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_nextLossReport;
};
