// Every sample a monitored writer sends either reaches the listener or is counted in the reader's loss lines:
// samples the reader's type cannot decode (a second engine injects with a wider type), the tail of a burst into a
// blocked listener, and none for a clean keyed stream taken instance by instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineListener.h"
#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/PeerProcess.h"

using namespace Zendrix;
using testing_support::PeerProcess;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto PATIENCE = std::chrono::seconds(20); // bound of every wait

fs::path ActiveData() {
    return fs::path(ZENDRIX_TEST_DATA_DIR) / "active";
}

EngineConfiguration ProbeConfiguration(EngineOperationMode mode, const std::string& types,
                                       const std::string& participant, int64_t domainId) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = mode;
    configuration.threadPoolSize = 1;
    configuration.ddsConfigurationFilesPath = {(ActiveData() / types).string(),
                                               (ActiveData() / "refusal_participant.xml").string()};
    configuration.domainParticipantName = participant;
    configuration.domainId = domainId;
    configuration.enableJsonOutput = true;
    return configuration;
}

uint64_t JsonNumber(const std::string& json, const std::string& member) {
    const size_t at = json.find("\"" + member + "\":");
    return at == std::string::npos ? 0 : std::strtoull(json.c_str() + at + member.size() + 3, nullptr, 10);
}

// Records the "seq" member and the publication sequence number of every user sample; optionally holds the first
// call until released.
class RecordingListener : public EngineListener {
public:
    explicit RecordingListener(bool holdFirstCall = false) : m_holding(holdFirstCall) {}

    void OnUserDataJson(const std::string& json) override {
        std::unique_lock lock(m_mutex);
        m_seqs.push_back(JsonNumber(json, "seq"));
        m_sequenceNumbers.push_back(JsonNumber(json, "publication_sequence_number"));
        m_changed.notify_all();
        m_changed.wait_for(lock, PATIENCE, [this] { return !m_holding; });
    }

    void Release() {
        const std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    // Waits, bounded, until `count` calls were made; returns whether they were.
    bool WaitForCalls(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [&] { return m_seqs.size() >= count; });
    }
    bool WaitForSeq(uint64_t seq) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [&] { return Has(seq); });
    }
    bool Seen(uint64_t seq) {
        const std::lock_guard lock(m_mutex);
        return Has(seq);
    }
    // The publication sequence number of the sample with that "seq" (0 when none came).
    uint64_t SequenceNumberOf(uint64_t seq) {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_seqs.size(); ++i) {
            if (m_seqs[i] == seq) {
                return m_sequenceNumbers[i];
            }
        }
        return 0;
    }
    uint64_t FirstSequenceNumber() {
        const std::lock_guard lock(m_mutex);
        return m_sequenceNumbers.empty() ? 0 : m_sequenceNumbers.front();
    }
    size_t Calls() {
        const std::lock_guard lock(m_mutex);
        return m_seqs.size();
    }

private:
    bool Has(uint64_t seq) const { return std::find(m_seqs.begin(), m_seqs.end(), seq) != m_seqs.end(); }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding;
    std::vector<uint64_t> m_seqs;
    std::vector<uint64_t> m_sequenceNumbers;
};

std::string ProbeJson(uint64_t seq, const std::string& values, int colour) {
    return R"({"SampleData":{"seq":)" + std::to_string(seq) + R"(,"values":)" + values + R"(,"colour":)" +
           std::to_string(colour) + "}}";
}

// The warning records whose message matches `pattern`, with their first group.
std::vector<std::string> Warnings(const CapturedLog& log, const std::regex& pattern) {
    std::vector<std::string> found;
    for (const CapturedLog::Record& record : log.Records()) {
        std::smatch match;
        if (record.severity == "warning" && std::regex_search(record.message, match, pattern)) {
            found.push_back(match.size() > 1 ? match[1].str() : record.message);
        }
    }
    return found;
}

// Datagrams the kernel dropped for full socket buffers in this network namespace so far.
uint64_t KernelDroppedDatagrams() {
    std::ifstream snmp("/proc/net/snmp");
    std::string line;
    std::vector<std::string> names;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp:", 0) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(4));
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        if (names.empty()) {
            names = words;
            continue;
        }
        for (size_t i = 0; i < names.size() && i < words.size(); ++i) {
            if (names[i] == "RcvbufErrors") {
                return std::stoull(words[i]);
            }
        }
    }
    return 0;
}

class SampleAccountingLiveTest : public ::testing::TestWithParam<EngineOperationMode> {
protected:
    void SetUp() override {
        if (!testing_support::OnlyLoopbackIsUp()) {
            GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
        }
    }
};

TEST_P(SampleAccountingLiveTest, RefusedSamplesAreNamedAndCountedAndTheOthersDelivered) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    const CapturedLog log;
    const bool dynamic = GetParam() == EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
    const int64_t domain = dynamic ? 41 : 40;
    RecordingListener listener;
    Orvanta monitor;
    monitor.Init(ProbeConfiguration(GetParam(), "refusal_types_narrow.xml",
                                    dynamic ? "ProbeParticipants::DynamicMonitor" : "ProbeParticipants::Monitor",
                                    domain));
    monitor.BindListener(&listener, ON_USER_DATA_JSON);
    monitor.Run();
    Orvanta injector;
    injector.Init(ProbeConfiguration(EngineOperationMode::MESSAGE_INJECTION, "refusal_types_wide.xml",
                                     "ProbeParticipants::Injector", domain));
    injector.Run();

    // Until the endpoints match, samples go unread: send fitting ones until one arrives (bounded).
    for (int attempt = 0; attempt < 100 && listener.Calls() == 0; ++attempt) {
        injector.InjectMessage("Publisher::ProbeWriter", ProbeJson(0, "[1]", 0), true, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GT(listener.Calls(), 0u) << "the engines did not match";
    // 2 has more values than the monitor's bound, 4 a colour the monitor's enumeration lacks.
    const std::vector<std::string> samples = {ProbeJson(1, "[1]", 0), ProbeJson(2, "[1,2,3,4]", 0),
                                              ProbeJson(3, "[1]", 1), ProbeJson(4, "[1]", 2),
                                              ProbeJson(5, "[1,2,3]", 0)};
    for (const std::string& sample : samples) {
        injector.InjectMessage("Publisher::ProbeWriter", sample, true, true);
    }
    ASSERT_TRUE(listener.WaitForSeq(5));
    monitor.Shutdown();
    injector.Shutdown();

    EXPECT_TRUE(listener.Seen(1) && listener.Seen(3));
    EXPECT_FALSE(listener.Seen(2) || listener.Seen(4));
    const uint64_t first = listener.SequenceNumberOf(1);
    ASSERT_GT(first, 0u);
    const std::vector<std::string> refused =
        Warnings(log, std::regex(R"(^DataReader \S*: sample SN (\d+) from writer 0x[0-9a-f]{32} refused: .+)"));
    EXPECT_EQ(refused, (std::vector<std::string>{std::to_string(first + 1), std::to_string(first + 3)}));
    const std::vector<std::string> totals =
        Warnings(log, std::regex(R"(^DataReader \S*: (\d+) samples lost in total \(0 discarded at shutdown\)$)"));
    EXPECT_EQ(totals, std::vector<std::string>{"2"});
}

INSTANTIATE_TEST_SUITE_P(BothActiveModes, SampleAccountingLiveTest,
                         ::testing::Values(EngineOperationMode::ACTIVE_STATIC_MONITORING,
                                           EngineOperationMode::ACTIVE_DYNAMIC_MONITORING),
                         [](const ::testing::TestParamInfo<EngineOperationMode>& mode) {
                             return mode.param == EngineOperationMode::ACTIVE_STATIC_MONITORING ? "Static" : "Dynamic";
                         });

TEST(SampleAccountingBurstLiveTest, BurstIntoABlockedListenerIsDeliveredOrCounted) {
    if (!testing_support::OnlyLoopbackIsUp()) {
        GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
    }
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    const CapturedLog log;
    constexpr int64_t DOMAIN = 42;
    constexpr uint64_t BURST = 20000; // beyond the reader's queue and history
    RecordingListener listener(true);
    Orvanta monitor;
    monitor.Init(ProbeConfiguration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "refusal_types_wide.xml",
                                    "ProbeParticipants::Monitor", DOMAIN));
    monitor.BindListener(&listener, ON_USER_DATA_JSON);
    monitor.Run();
    Orvanta injector;
    injector.Init(ProbeConfiguration(EngineOperationMode::MESSAGE_INJECTION, "refusal_types_wide.xml",
                                     "ProbeParticipants::Injector", DOMAIN));
    injector.Run();
    const uint64_t kernelDroppedBefore = KernelDroppedDatagrams();

    uint64_t written = 0; // the writer's samples so far, numbered 1 on
    for (int attempt = 0; attempt < 100 && listener.Calls() == 0; ++attempt) {
        injector.InjectMessage("Publisher::BurstWriter", ProbeJson(0, "[]", 0), true, true);
        ++written;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GT(listener.Calls(), 0u) << "the engines did not match";
    for (uint64_t seq = 1; seq <= BURST; ++seq) {
        injector.InjectMessage("Publisher::BurstWriter", ProbeJson(seq, "[]", 0), false, true);
        ++written;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the burst's last datagrams
    // The listener is held until Shutdown has begun: the batch under way, the reader's queue and Fast DDS's
    // history are what Shutdown counts.
    std::thread release([&listener] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        listener.Release();
    });
    monitor.Shutdown();
    release.join();
    injector.Shutdown();
    const uint64_t kernelDropped = KernelDroppedDatagrams() - kernelDroppedBefore;

    const uint64_t first = listener.FirstSequenceNumber();
    ASSERT_GT(first, 0u);
    const uint64_t sentToReader = written - first + 1;
    const std::vector<std::string> totals = Warnings(
        log, std::regex(R"(^DataReader \S*BurstReader: (\d+) samples lost in total \(\d+ discarded at shutdown\)$)"));
    ASSERT_EQ(totals.size(), 1u);
    const uint64_t counted = std::stoull(totals.front());
    const uint64_t delivered = listener.Calls();
    std::cout << "written to the reader " << sentToReader << ", delivered " << delivered << ", counted " << counted
              << ", dropped by the kernel " << kernelDropped << std::endl;
    EXPECT_GT(counted, BURST / 2) << "the listener was not held: the test shows nothing";
    EXPECT_LE(delivered + counted, sentToReader) << "delivered " << delivered << ", counted " << counted;
    EXPECT_GE(delivered + counted + kernelDropped, sentToReader)
        << "delivered " << delivered << ", counted " << counted << ", dropped by the kernel " << kernelDropped;
}

TEST(SampleAccountingKeyedLiveTest, KeyedKeepAllStreamReportsNoLoss) {
    if (!testing_support::OnlyLoopbackIsUp()) {
        GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
    }
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    const CapturedLog log;
    constexpr int64_t DOMAIN = 43;
    constexpr int FLOW_SECONDS = 10;
    const fs::path data(ZENDRIX_TEST_DATA_DIR);
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::ACTIVE_STATIC_MONITORING;
    configuration.threadPoolSize = 1;
    configuration.ddsConfigurationFilesPath = {(data / "xml" / "ddsperf" / "ddsperf_types.xml").string(),
                                               (data / "active" / "ddsperf_bench_participant.xml").string()};
    configuration.domainParticipantName = "BenchParticipants::Reliable";
    configuration.domainId = DOMAIN;
    configuration.enableJsonOutput = true;
    RecordingListener listener;
    Orvanta engine;
    engine.Init(configuration);
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();
    {
        // Ten instances: Fast DDS hands a take's samples out instance by instance.
        const std::vector<std::string> common{
            "ddsperf", "-i", std::to_string(DOMAIN), "-D", std::to_string(FLOW_SECONDS), "-k", "all", "-n", "10"};
        std::vector<std::string> subscriber = common;
        subscriber.push_back("sub");
        std::vector<std::string> publisher = common;
        publisher.insert(publisher.end(), {"-Qminmatch:1", "-Qinitwait:5", "pub", "20000Hz"});
        PeerProcess ddsperfSub(subscriber, FLOW_SECONDS + 10);
        PeerProcess ddsperfPub(publisher, FLOW_SECONDS + 10);
        ddsperfPub.Wait();
        ddsperfSub.Stop();
    }
    // The engine may still work through what it received: wait until a second passes without a call (bounded).
    for (auto end = Clock::now() + PATIENCE; Clock::now() < end;) {
        const size_t before = listener.Calls();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (listener.Calls() == before) {
            break;
        }
    }
    engine.Shutdown();
    EXPECT_GT(listener.Calls(), 10000u) << "the stream did not flow";
    for (const CapturedLog::Record& record : log.Records()) {
        EXPECT_EQ(record.message.find("samples lost"), std::string::npos) << record.message;
    }
}

} // namespace
