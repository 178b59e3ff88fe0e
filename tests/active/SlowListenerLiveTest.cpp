// Live monitoring with a listener slower than a Cyclone DDS `ddsperf pub` stream: delivery goes on at the listener's
// pace the whole time; a best-effort reader reports what it loses (a warning while losing, a total at shutdown,
// and every sequence number the listener never saw counted), a reliable keep-all reader holds the writer back and
// loses nothing; a shutdown under the stream does not replay the held samples to the listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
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

constexpr int FLOW_SECONDS = 12;    // ddsperf's run, its matching included
constexpr int OBSERVED_SECONDS = 5; // seconds of delivery checked under the stream
constexpr auto PATIENCE = std::chrono::seconds(20);

// Spends `work` on every user sample, as a handler doing real work would, and records its "seq".
class SlowListener : public EngineListener {
public:
    explicit SlowListener(std::chrono::microseconds work) : m_work(work) {}

    void OnUserDataJson(const std::string& json) override {
        const auto start = Clock::now();
        const size_t member = json.find("\"seq\":");
        if (member != std::string::npos) {
            const uint64_t seq = std::strtoull(json.c_str() + member + 6, nullptr, 10);
            const std::lock_guard lock(m_mutex);
            if (seq != 0) { // 0: a key-only sample
                m_seqs.push_back(seq);
            }
        }
        m_calls.fetch_add(1);
        while (Clock::now() - start < m_work) {
        }
    }

    uint64_t Calls() const { return m_calls.load(); }
    // Waits until the listener has been called, at most PATIENCE.
    bool WaitForFirstCall() const {
        const auto end = Clock::now() + PATIENCE;
        while (Calls() == 0 && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Calls() > 0;
    }
    // The calls of each of the next `seconds` seconds.
    std::vector<uint64_t> CallsPerSecond(int seconds) const {
        std::vector<uint64_t> counts;
        uint64_t last = Calls();
        for (int second = 0; second < seconds; ++second) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const uint64_t now = Calls();
            counts.push_back(now - last);
            last = now;
        }
        return counts;
    }
    // Waits until a second passes without a call, at most PATIENCE.
    void WaitUntilIdle() const {
        const auto end = Clock::now() + PATIENCE;
        uint64_t last = Calls();
        do {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        } while (Calls() != std::exchange(last, Calls()) && Clock::now() < end);
    }
    // The distinct sequence numbers seen, in order.
    std::vector<uint64_t> Seqs() {
        const std::lock_guard lock(m_mutex);
        std::vector<uint64_t> seqs = m_seqs;
        std::sort(seqs.begin(), seqs.end());
        seqs.erase(std::unique(seqs.begin(), seqs.end()), seqs.end());
        return seqs;
    }

private:
    std::chrono::microseconds m_work;
    std::atomic<uint64_t> m_calls{0};
    std::mutex m_mutex;
    std::vector<uint64_t> m_seqs;
};

EngineConfiguration Configuration(bool reliable, int64_t domainId) {
    const fs::path data(ZENDRIX_TEST_DATA_DIR);
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::ACTIVE_STATIC_MONITORING;
    configuration.threadPoolSize = 1;
    configuration.ddsConfigurationFilesPath = {(data / "xml" / "ddsperf" / "ddsperf_types.xml").string(),
                                               (data / "active" / "ddsperf_bench_participant.xml").string()};
    configuration.domainParticipantName = reliable ? "BenchParticipants::Reliable" : "BenchParticipants::BestEffort";
    configuration.domainId = domainId;
    configuration.enableJsonOutput = true;
    return configuration;
}

// A ddsperf subscriber, which the publisher waits for (-Qminmatch counts ddsperf peers only), and the publisher.
struct Ddsperf {
    Ddsperf(int64_t domain, const std::vector<std::string>& qos, const std::string& rate)
        : subscriber(Arguments(domain, qos, {"sub"}), FLOW_SECONDS + 10),
          publisher(Arguments(domain, qos, {"-Qminmatch:1", "-Qinitwait:5", "pub", rate, "size", "100"}),
                    FLOW_SECONDS + 10) {}
    ~Ddsperf() {
        publisher.Stop();
        subscriber.Stop();
    }
    static std::vector<std::string> Arguments(int64_t domain, const std::vector<std::string>& qos,
                                              const std::vector<std::string>& role) {
        std::vector<std::string> arguments{"ddsperf", "-i", std::to_string(domain), "-D", std::to_string(FLOW_SECONDS)};
        arguments.insert(arguments.end(), qos.begin(), qos.end());
        arguments.insert(arguments.end(), role.begin(), role.end());
        return arguments;
    }

    PeerProcess subscriber;
    PeerProcess publisher;
};

// The totals of the log's lines of that pattern (its first group).
std::vector<uint64_t> LoggedCounts(const CapturedLog& log, const std::regex& pattern) {
    std::vector<uint64_t> counts;
    for (const CapturedLog::Record& record : log.Records()) {
        std::smatch match;
        if (record.severity == "warning" && std::regex_search(record.message, match, pattern)) {
            counts.push_back(std::stoull(match[1]));
        }
    }
    return counts;
}

const std::regex LOSS_LINE(R"(^DataReader \S+: \d+ samples lost in the last \d+ s \((\d+) total\)$)");
const std::regex TOTAL_LINE(R"(^DataReader \S+: (\d+) samples lost in total \(\d+ discarded at shutdown\)$)");
const std::regex DISCARDED(R"(^DataReader \S+: \d+ samples lost in total \((\d+) discarded at shutdown\)$)");

} // namespace

TEST(SlowListenerLiveTest, BestEffortKeepsDeliveringAndCountsWhatItLoses) {
    if (!testing_support::OnlyLoopbackIsUp()) {
        GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
    }
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    const CapturedLog log;
    SlowListener listener(std::chrono::microseconds(200)); // 5,000 samples/s at most, for 20,000 written
    Orvanta engine;
    engine.Init(Configuration(false, 81));
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();
    Ddsperf ddsperf(81, {"-u"}, "20000");

    ASSERT_TRUE(listener.WaitForFirstCall());
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the first second may be partly before the flow
    const std::vector<uint64_t> perSecond = listener.CallsPerSecond(OBSERVED_SECONDS);
    for (size_t second = 0; second < perSecond.size(); ++second) {
        EXPECT_GT(perSecond[second], 0u) << "no sample delivered in second " << second << " under the stream";
    }
    // Shut down under the stream: what the engine holds (thousands of samples) is counted, not handed to the
    // listener; the calls under way and those before the engine's threads learn of the shutdown still end.
    const uint64_t beforeShutdown = listener.Calls();
    engine.Shutdown();
    EXPECT_LT(listener.Calls() - beforeShutdown, 500u) << "samples were replayed to the listener during Shutdown";
    const std::vector<uint64_t> discarded = LoggedCounts(log, DISCARDED);
    ASSERT_EQ(discarded.size(), 1u);
    EXPECT_GT(discarded.front(), 500u) << "the engine held nothing at shutdown: the test shows nothing";

    EXPECT_FALSE(LoggedCounts(log, LOSS_LINE).empty()) << "no warning told that samples were lost";
    const std::vector<uint64_t> totals = LoggedCounts(log, TOTAL_LINE);
    ASSERT_EQ(totals.size(), 1u) << "one total line for the reader at shutdown";
    const std::vector<uint64_t> seqs = listener.Seqs();
    ASSERT_FALSE(seqs.empty());
    const uint64_t written = seqs.back() - seqs.front() + 1;
    const uint64_t missing = written - seqs.size();
    EXPECT_GT(missing, 0u) << "the listener is too fast for this test's stream";
    EXPECT_GE(totals.front(), missing) << "every sample the listener missed is counted";
    EXPECT_GE(static_cast<double>(seqs.size() + totals.front()), 0.99 * static_cast<double>(written));
}

TEST(SlowListenerLiveTest, ReliableKeepAllHoldsTheWriterBackWithoutGaps) {
    if (!testing_support::OnlyLoopbackIsUp()) {
        GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
    }
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    const CapturedLog log;
    SlowListener listener(std::chrono::microseconds(100)); // 10,000 samples/s at most, for a writer without limit
    Orvanta engine;
    engine.Init(Configuration(true, 82));
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();
    {
        Ddsperf ddsperf(82, {"-k", "all"}, "inf");
        ASSERT_TRUE(listener.WaitForFirstCall());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::vector<uint64_t> perSecond = listener.CallsPerSecond(OBSERVED_SECONDS);
        for (size_t second = 0; second < perSecond.size(); ++second) {
            EXPECT_GT(perSecond[second], 0u) << "no sample delivered in second " << second << " under the stream";
        }
        ddsperf.publisher.Wait();
    }
    listener.WaitUntilIdle();
    engine.Shutdown();
    for (const CapturedLog::Record& record : log.Records()) {
        EXPECT_EQ(record.message.find("samples lost"), std::string::npos) << record.message;
    }

    const std::vector<uint64_t> seqs = listener.Seqs();
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.back() - seqs.front() + 1, seqs.size()) << "the reliable reader has gaps";
}
