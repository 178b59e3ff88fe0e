// Non-blocking dissections given at once: each file is dissected in its turn, with its own summary line and its own
// repeated-sample window, and a file uses the discovery records of the files given before it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "config/EngineConfig.h"
#include "passive/PassiveEngine.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"

using namespace Zendrix;

namespace {

const std::string kCapture =
    (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "ddsperf_keyedseq.pcap").string();

// Writes the records [first, last) of the capture; returns how many records it has.
size_t CopyRecords(const std::string& target, size_t first, size_t last) {
    std::ifstream in(kCapture, std::ios::binary);
    std::string header(24, '\0');
    in.read(header.data(), 24);
    std::ofstream out(target, std::ios::binary);
    out << header;
    size_t index = 0;
    for (std::string record(16, '\0'); in.read(record.data(), 16); ++index) {
        uint32_t length = 0;
        std::memcpy(&length, record.data() + 8, 4);
        std::string frame(length, '\0');
        in.read(frame.data(), length);
        if (index >= first && index < last) {
            out << record << frame;
        }
    }
    return index;
}

// The number of repeated samples a summary line counts.
std::string RepeatedSamples(const std::string& summary) {
    std::smatch match;
    return std::regex_search(summary, match, std::regex("(\\d+) repeated samples dropped")) ? match[1].str() : "none";
}

class ConcurrentDissectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfiguration configuration;
        configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = 4;
        configuration.enableJsonOutput = true;
        configuration.ddsConfigurationFilesPath = {
            (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
        auto config = std::make_shared<EngineConfig>();
        config->InitializeAndVerifyConfiguration(configuration);
        engine = std::make_unique<PassiveEngine>(config);
        engine->Init();
        engine->BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    }
    void TearDown() override { engine->Terminate(); }

    void WaitUntilIdle() {
        for (int i = 0; i < 3000 && !engine->IsIdle(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(engine->IsIdle());
    }

    // The summary lines logged so far, without their "Dissected " prefix.
    std::vector<std::string> Summaries() const {
        std::vector<std::string> found;
        for (const auto& record : log.Records()) {
            if (record.severity == "info" && record.message.rfind("Dissected ", 0) == 0) {
                found.push_back(record.message.substr(std::strlen("Dissected ")));
            }
        }
        return found;
    }

    EngineTestEnvironment environment;
    CapturedLog log;
    CollectingListener listener;
    std::unique_ptr<PassiveEngine> engine;
};

// The first half announces the participants and the writer, the second carries all six samples.
TEST_F(ConcurrentDissectionTest, TwoHalvesOfACaptureGivenAtOnceCountTheirOwnSamples) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    const size_t records = CopyRecords("all.pcap", 0, SIZE_MAX);
    CopyRecords("first.pcap", 0, records / 2);
    CopyRecords("second.pcap", records / 2, records);
    engine->DissectRecordingFile("first.pcap", false);
    engine->DissectRecordingFile("second.pcap", false);
    WaitUntilIdle();

    EXPECT_EQ(listener.UserJson().size(), 6u);
    EXPECT_EQ(listener.DiscoveryJson().size(), 52u);
    const std::vector<std::string> summaries = Summaries();
    ASSERT_EQ(summaries.size(), 2u);
    const std::string first = (environment.WorkDir() / "first.pcap").string();
    const std::string second = (environment.WorkDir() / "second.pcap").string();
    EXPECT_EQ(summaries[0].substr(0, first.size() + 20), first + ": 0 user samples, 0 ");
    EXPECT_EQ(summaries[1].substr(0, second.size() + 20), second + ": 6 user samples, 0 ");
}

TEST_F(ConcurrentDissectionTest, OneFileGivenTwentyTimesAtOnceDeliversItsSamplesEachTime) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    engine->DissectRecordingFile(kCapture, true);
    const std::vector<std::string> once = Summaries();
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(listener.UserJson().size(), 6u);
    EXPECT_EQ(listener.DiscoveryJson().size(), 52u);

    for (int call = 0; call < 20; ++call) {
        engine->DissectRecordingFile(kCapture, false);
    }
    WaitUntilIdle();
    EXPECT_EQ(listener.UserJson().size(), 21u * 6u);
    EXPECT_EQ(listener.DiscoveryJson().size(), 21u * 52u);
    // The same counts each time; the warnings about the capture's unknown vendor were written by the first run.
    const std::vector<std::string> summaries = Summaries();
    ASSERT_EQ(summaries.size(), 21u);
    for (const std::string& summary : summaries) {
        EXPECT_EQ(summary.substr(0, summary.find(';')), once[0].substr(0, once[0].find(';')));
        EXPECT_EQ(RepeatedSamples(summary), RepeatedSamples(once[0])) << summary;
    }
}

// A blocking call waits for the files given before it, and a file that cannot be opened is refused at once.
TEST_F(ConcurrentDissectionTest, ABlockingCallReturnsOnceTheFilesBeforeItAreDone) {
    for (int call = 0; call < 5; ++call) {
        engine->DissectRecordingFile(kCapture, false);
    }
    std::ofstream("empty.pcap").flush();
    EXPECT_THROW(engine->DissectRecordingFile("empty.pcap", false), std::runtime_error);
    engine->DissectRecordingFile(kCapture, true);
    EXPECT_TRUE(engine->IsIdle());
    EXPECT_EQ(listener.UserJson().size(), 6u * 6u);
}

} // namespace
