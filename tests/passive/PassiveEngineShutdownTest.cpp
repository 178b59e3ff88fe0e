// Shutdown while a capture file is still being dissected, and repeated dissections that must deliver every sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <future>
#include <mutex>
#include <map>
#include <string>
#include <thread>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"

using namespace Zendrix;

namespace {

const std::string kCapture =
    (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "ddsperf_keyedseq.pcap").string();

// A capture with every frame of `source` repeated `times` times.
void ReplicateCapture(const std::string& source, const std::string& target, int times) {
    std::ifstream in(source, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(target, std::ios::binary);
    out << content.substr(0, 24);
    for (int i = 0; i < times; ++i) {
        out << content.substr(24);
    }
}

EngineConfiguration Configuration(uint64_t threads) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.threadPoolSize = threads;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    return configuration;
}

TEST(PassiveEngineShutdownTest, ShutdownStopsAFileThatIsStillBeingRead) {
    EngineTestEnvironment environment;
    ReplicateCapture(kCapture, "long.pcap", 400);
    for (const uint64_t threads : {1u, 4u}) {
        CollectingListener listener;
        Orvanta engine;
        engine.Init(Configuration(threads));
        engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
        engine.Run();
        engine.DissectRecordingFile("long.pcap", false);
        engine.Shutdown();
        // Whatever was delivered before the shutdown, nothing arrives after it.
        const size_t delivered = listener.UserJson().size();
        EXPECT_LT(delivered, 400u * 6u);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(listener.UserJson().size(), delivered);
    }
}

TEST(PassiveEngineShutdownTest, ABlockingDissectionOnAnotherThreadEndsWhenTheEngineShutsDown) {
    EngineTestEnvironment environment;
    ReplicateCapture(kCapture, "long.pcap", 2000);
    Orvanta engine;
    engine.Init(Configuration(2));
    engine.Run();
    auto dissection = std::async(std::launch::async, [&] {
        return ErrorOf([&] { engine.DissectRecordingFile("long.pcap", true); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.Shutdown();
    const std::string error = dissection.get();
    // Either the file was done before the shutdown, or the wait was cut short and says so.
    if (error != "no error") {
        EXPECT_EQ(error, "PassiveEngine::DissectRecordingFile Error : DissectRecordingFilelong.pcap was not dissected "
                         "completely: the engine is shutting down.");
    }
}

TEST(PassiveEngineShutdownTest, EveryBlockingDissectionDeliversEverySample) {
    EngineTestEnvironment environment;
    for (int run = 0; run < 10; ++run) {
        CollectingListener listener;
        Orvanta engine;
        engine.Init(Configuration(4));
        engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
        engine.Run();
        engine.DissectRecordingFile(kCapture, true);
        EXPECT_EQ(listener.UserJson().size(), 6u) << "run " << run;
        EXPECT_EQ(listener.DiscoveryJson().size(), 38u + 9u + 5u) << "run " << run;
        engine.Shutdown();
    }
}

// A host that takes its time over every user sample.
class SlowListener : public EngineListener {
public:
    void OnUserDataJson(const std::string& /*json*/) override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++m_samples;
    }
    size_t Samples() const { return m_samples.load(); }

private:
    std::atomic<size_t> m_samples{0};
};

// Files still queued when the engine shuts down are named at warning, the file being read says in its summary that
// it was cut short, and every file that was dissected was announced once, when its turn came.
TEST(PassiveEngineShutdownTest, ShutdownWithFilesQueuedNamesEveryFileItDidNotDissect) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    EngineTestEnvironment environment;
    CapturedLog log;
    SlowListener listener;
    constexpr size_t kFiles = 200;
    {
        Orvanta engine;
        engine.Init(Configuration(2));
        engine.BindListener(&listener, ON_USER_DATA_JSON);
        engine.Run();
        for (size_t file = 0; file < kFiles; ++file) {
            engine.DissectRecordingFile(kCapture, false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        engine.Shutdown();
    }
    const std::string path = std::filesystem::absolute(kCapture).string();
    size_t complete = 0;
    size_t announced = 0;
    size_t notDissected = 0;
    std::vector<std::string> cutShort;
    for (const auto& record : log.Records()) {
        complete += record.severity == "info" && record.message == "Dissected " + path + ": 6 user samples, 0 dropped";
        announced += record.severity == "info" && record.message == "Dissecting " + path;
        notDissected += record.severity == "warning" && record.message == "Not dissected: " + kCapture +
                                                                             " (the engine shut down)";
        const std::string cutPrefix = "Dissected " + path + " only up to the engine's shutdown: ";
        if (record.severity == "info" && record.message.rfind(cutPrefix, 0) == 0) {
            cutShort.push_back(record.message.substr(cutPrefix.size()));
        }
    }
    EXPECT_LT(complete, kFiles) << "the shutdown came before the last file";
    EXPECT_LE(cutShort.size(), 1u);
    EXPECT_EQ(complete + cutShort.size() + notDissected, kFiles) << "every file is accounted for";
    EXPECT_EQ(announced, complete + cutShort.size()) << "once per file, when its turn came";
    EXPECT_GE(listener.Samples(), complete * 6);
    for (const std::string& summary : cutShort) {
        // What the file delivered and what the stopped pools left queued.
        EXPECT_NE(summary.find(" user samples, "), std::string::npos) << summary;
    }
}

// A host whose first user-data handler call waits until the test opens the gate (at most ten seconds).
class GatedListener : public EngineListener {
public:
    void OnUserDataJson(const std::string& /*json*/) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
        ++m_samples;
    }
    void Open() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    size_t Samples() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
    size_t m_samples = 0;
};

// A queued file that can no longer be read when its turn comes fails its blocking call with that reason; the engine
// goes on working.
TEST(PassiveEngineShutdownTest, AQueuedFileThatBecameUnreadableFailsWithItsOwnReason) {
    EngineTestEnvironment environment;
    ReplicateCapture(kCapture, "gone.pcap", 1);
    GatedListener listener;
    Orvanta engine;
    engine.Init(Configuration(2));
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();
    // The first file stays in the pipeline until the gate opens.
    engine.DissectRecordingFile(kCapture, false);
    auto dissection = std::async(std::launch::async, [&] {
        return ErrorOf([&] { engine.DissectRecordingFile("gone.pcap", true); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // ample to check and queue the file
    std::ofstream("gone.pcap", std::ios::trunc).close();
    listener.Open();
    const std::string error = dissection.get();
    const std::string expected = "PassiveEngine::DissectRecordingFile Error : DissectRecordingFilegone.pcap was not "
                                 "dissected completely: it could not be read any more when its turn came: Init "
                                 "Unable to open pcap file: " +
                                 std::filesystem::absolute("gone.pcap").string() + ". Error: ";
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_EQ(error.back(), '.');
    // The engine still dissects.
    EXPECT_EQ(ErrorOf([&] { engine.DissectRecordingFile(kCapture, true); }), "no error");
    EXPECT_EQ(listener.Samples(), 12u);
    engine.Shutdown();
}

} // namespace
