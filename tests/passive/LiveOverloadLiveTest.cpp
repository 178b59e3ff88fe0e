// PASSIVE_DYNAMIC_MONITORING on the loopback adapter of a private network namespace while Cyclone ddsperf floods it
// with an unthrottled KeyedSeq stream far faster than a slow listener takes samples: the capture drops what it cannot
// hold, says so in its "Captured lo" line when it stops, and its memory stays within the pipeline's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "EngineListener.h"
#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/OnlyLoopback.h"
#include "support/PeerProcess.h"
#include "support/ProcessStatus.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;
using testing_support::PeerProcess;

namespace {

// What the pipeline's bounds allow the process to grow by (the kernel's capture buffer, the RTPS message and data
// batch queues, the data held for announcements, the user-data queue with the datagrams its samples keep alive),
// with room for the allocator; an unbounded pipeline grows by several hundred MB per second of this flood.
constexpr double MAX_GROWTH_MB = 300;

class SlowListener : public EngineListener {
public:
    void OnUserDataJson(const std::string&) override {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        m_calls.fetch_add(1);
    }
    uint64_t Calls() const { return m_calls.load(); }

private:
    std::atomic<uint64_t> m_calls{0};
};

// The subscriber's last "total N lost M": what the publisher wrote.
uint64_t WrittenSamples(const std::string& subscriberOutput) {
    static const std::regex TOTAL(R"(total (\d+) lost (\d+))");
    uint64_t written = 0;
    for (auto match = std::sregex_iterator(subscriberOutput.begin(), subscriberOutput.end(), TOTAL);
         match != std::sregex_iterator(); ++match) {
        written = std::stoull((*match)[1]) + std::stoull((*match)[2]);
    }
    return written;
}

TEST(LiveOverloadLiveTest, AFloodBeyondTheListenerIsDroppedCountedAndHeldWithinTheBounds) {
    SKIP_UNLESS_ONLY_LOOPBACK();
    SKIP_UNLESS_LOGGED(Zendrix::info);
    EngineTestEnvironment environment;
    CapturedLog log;
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::PASSIVE_DYNAMIC_MONITORING;
    configuration.monitoredInterfaceName = "lo";
    configuration.threadPoolSize = 2;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    SlowListener listener;
    Orvanta engine;
    engine.Init(configuration);
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the capture is open
    const double before = ProcessStatusMegabytes("VmRSS:");

    PeerProcess subscriber({"ddsperf", "-D", "8", "sub"}, 20);
    PeerProcess publisher({"ddsperf", "-Qminmatch:1", "-Qinitwait:5", "-D", "5", "pub", "inf", "size", "100"}, 20);
    double peak = before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    std::thread watch([&] {
        while (std::chrono::steady_clock::now() < deadline) {
            peak = std::max(peak, ProcessStatusMegabytes("VmRSS:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    publisher.Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    subscriber.Stop();
    engine.Shutdown();
    watch.join();

    std::smatch captured;
    std::string line;
    for (const CapturedLog::Record& record : log.Records()) {
        if (record.severity == "info" && record.message.rfind("Captured lo: ", 0) == 0) {
            line = record.message;
        }
    }
    static const std::regex CAPTURED(R"(^Captured lo: (\d+) user samples, (\d+) dropped \((.+)\)$)");
    ASSERT_TRUE(std::regex_match(line, captured, CAPTURED)) << "no drop reported: \"" << line << "\"";
    const uint64_t delivered = std::stoull(captured[1]);
    const uint64_t dropped = std::stoull(captured[2]);
    EXPECT_EQ(delivered, listener.Calls());
    EXPECT_GT(delivered, 0u);
    EXPECT_GT(dropped, 10 * delivered) << line; // the flood is far beyond what the listener takes
    const uint64_t written = WrittenSamples(subscriber.Output());
    ASSERT_GT(written, 0u) << subscriber.Output();
    // Frames that the kernel dropped count once whatever number of samples they held: a loose floor, where a silent
    // loss leaves most of the stream unaccounted for.
    EXPECT_GE(static_cast<double>(delivered + dropped), 0.5 * static_cast<double>(written)) << line;
    EXPECT_LT(peak - before, MAX_GROWTH_MB) << "resident memory grew from " << before << " MB to " << peak << " MB";
}

} // namespace
