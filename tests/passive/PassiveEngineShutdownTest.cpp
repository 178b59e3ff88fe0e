// Shutdown while a capture file is still being dissected, and repeated dissections that must deliver every sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "Orvanta.h"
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

} // namespace
