// The active engine's failures as the host sees them through the public class: Init failures with their texts,
// Shutdown after a failed Init, and injections that race with Shutdown on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Orvanta.h"
#include "support/PeerProcess.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;
namespace fs = std::filesystem;

namespace {

std::string DataFile(const char* name) { return (fs::path(ZENDRIX_TEST_DATA_DIR) / "active" / name).string(); }

EngineConfiguration Configuration(EngineOperationMode mode, const std::string& participant, int64_t domainId) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = mode;
    configuration.threadPoolSize = 1;
    configuration.ddsConfigurationFilesPath = {DataFile("peer_types.xml"), DataFile("peer_participant.xml")};
    configuration.domainParticipantName = participant;
    configuration.domainId = domainId;
    configuration.enableJsonOutput = true;
    return configuration;
}

class ActiveEngineErrorPathLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::OnlyLoopbackIsUp()) {
            GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
        }
    }
    EngineTestEnvironment m_environment;
};

TEST_F(ActiveEngineErrorPathLiveTest, InitFailuresNameTheirCauseAndShutdownAfterThemIsQuiet) {
    const struct {
        const char* name;
        EngineOperationMode mode;
        const char* participant;
        int64_t domain;
        std::string error; // the start of Init's error text
    } cases[] = {
        {"domain whose ports exceed 65535", EngineOperationMode::ACTIVE_STATIC_MONITORING,
         "PeerParticipants::Monitor", 240,
         "ActiveEngine::Init Fatal Error: Exception in Participant Creation: Cannot create the participant "
         "PeerParticipants::Monitor in "
         "domain 240: domain ids range from 0 to 232 (the UDP ports of higher ones would exceed 65535)"},
        {"injection participant in a monitoring mode", EngineOperationMode::ACTIVE_DYNAMIC_MONITORING,
         "PeerParticipants::Injector", 45,
         "ActiveEngine::Init Fatal Error: No Subscribers is defined under loaded DDS participant configuration file"},
    };
    for (const auto& c : cases) {
        Orvanta engine;
        const std::string error = ErrorOf([&] { engine.Init(Configuration(c.mode, c.participant, c.domain)); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
        EXPECT_EQ(ErrorOf([&] { engine.Shutdown(); }), "no error") << c.name;
        EXPECT_EQ(ErrorOf([&] { engine.Shutdown(); }), "no error") << c.name;
    }
}

// Injections on several threads while the engine shuts down: each either writes or fails with a clear text, and
// none reads what Shutdown releases (the sanitizer build would report it).
TEST_F(ActiveEngineErrorPathLiveTest, InjectionDuringShutdownFailsClearly) {
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PeerParticipants::Injector", 46));
    engine.Run();
    std::atomic<int> started{0};
    std::atomic<bool> stop{false};
    std::vector<std::vector<std::string>> errors(3);
    std::vector<std::thread> injectors;
    for (size_t thread = 0; thread < errors.size(); ++thread) {
        injectors.emplace_back([&, thread] {
            ++started;
            for (int n = 0; n < 2000 && !stop; ++n) { // bounded
                const std::string error = ErrorOf([&] {
                    engine.InjectMessage("Publisher::AppendableWriter", R"({"SampleData":{"id":1}})", true, true);
                });
                if (error != "no error") {
                    errors[thread].push_back(error);
                }
            }
        });
    }
    while (started < static_cast<int>(injectors.size())) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.Shutdown();
    stop = true;
    for (std::thread& injector : injectors) {
        injector.join();
    }
    // During Shutdown the engine refuses; once the engine is gone the public class refuses by its own checks.
    const std::set<std::string> expected{
        "Orvanta::InjectMessage error : Cannot inject on Publisher::AppendableWriter: the engine is shutting down",
        "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. ",
        "Cannot Inject Message if the engine in not running. Call Run() before calling this function",
        "Engine is not initialized"};
    for (const std::vector<std::string>& threadErrors : errors) {
        for (const std::string& error : threadErrors) {
            EXPECT_TRUE(expected.contains(error)) << error;
        }
    }
}

} // namespace
