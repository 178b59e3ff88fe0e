// Public calls made from several threads, as an ordinary threaded host makes them: each case runs a bounded number
// of trials under a watchdog, so that a deadlock fails the test instead of stalling the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DissectedSampleInterface.h"
#include "EngineListener.h"
#include "Orvanta.h"
#include "support/Watchdog.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;

namespace {

const std::string kCapture =
    (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "ddsperf_keyedseq.pcap").string();

EngineConfiguration RecordDissectionConfiguration() {
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.threadPoolSize = 2;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    return configuration;
}

// One public call as a host thread makes it, and the texts it may fail with once Shutdown has begun.
struct RacingCall {
    std::string name;
    std::function<void(Orvanta&)> call;
    std::set<std::string> refusals;
};

std::vector<RacingCall> CallsThatRaceShutdown() {
    static EngineListener listener;
    const std::string bindRefused =
        "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized";
    return {
        {"GetDiscoveredWritersInfo", [](Orvanta& e) { e.GetDiscoveredWritersInfo(); },
         {"GetDiscoveredWritersInfo Engine is not initialized"}},
        {"AddWriterDiscoveryData",
         [](Orvanta& e) { e.AddWriterDiscoveryData("0102030405060708090a0b0c00000102", "Racing", "KeyedSeq"); },
         {"AddWriterDiscoveryData Engine is not initialized"}},
        {"GetTypesBasicInfo", [](Orvanta& e) { e.GetTypesBasicInfo(); }, {"Engine is not initialized / running"}},
        {"GetNextDissectedSample", [](Orvanta& e) { e.GetNextDissectedSample(); },
         {"Engine is not initialized / running"}},
        {"GetReadersInfo", [](Orvanta& e) { e.GetReadersInfo(); }, {}},
        {"GetWritersInfo", [](Orvanta& e) { e.GetWritersInfo(); }, {}},
        {"OperationMode", [](Orvanta& e) { e.OperationMode(); }, {}},
        {"BindListener", [](Orvanta& e) { e.BindListener(&listener, ON_USER_DATA_JSON); }, {bindRefused}},
        {"SetQueuedMessageKind", [](Orvanta& e) { e.SetQueuedMessageKind(ON_USER_DATA_AVAILABLE_NOTIFICATION); },
         {bindRefused}},
        {"UnbindListener", [](Orvanta& e) { e.UnbindListener(); },
         {"Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized"}},
        {"DissectRecordingFile", [](Orvanta& e) { e.DissectRecordingFile(kCapture, false); },
         {"PassiveEngine::DissectRecordingFile Error : Engine is not initialized"}},
        {"Run", [](Orvanta& e) { e.Run(); }, {"Engine is not initialized"}},
        {"InjectMessage", [](Orvanta& e) { e.InjectMessage("Writer", "{}", true, true); },
         {"Engine is not initialized",
          "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. "}},
        {"IntrospectType", [](Orvanta& e) { e.IntrospectType("KeyedSeq"); },
         {"Cannot IntrospectType, Engine is not initialized",
          "Cannot IntrospectType in current operation mode. Change to TYPE_INTROSPECTION."}},
    };
}

// The calls that always fail in RECORD_DISSECTION, with the text they fail with while the engine runs.
const std::map<std::string, std::string> kRefusedWhileRunning = {
    {"InjectMessage", "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. "},
    {"IntrospectType", "Cannot IntrospectType in current operation mode. Change to TYPE_INTROSPECTION."},
};

class OrvantaConcurrencyTest : public ::testing::Test {
protected:
    EngineTestEnvironment environment;
};

// Every call either completes or is refused as on an engine that is not initialised; none reads what Shutdown
// releases.
TEST_F(OrvantaConcurrencyTest, EveryCallRacingShutdownCompletesOrIsRefused) {
    constexpr int kTrials = 100;
    constexpr int kCallers = 4;
    const std::vector<RacingCall> calls = CallsThatRaceShutdown();
    const Watchdog watchdog(std::chrono::seconds(240), "calls racing Shutdown");
    std::mutex mutex;
    std::vector<std::string> unexpected;
    int completed = 0;
    int refused = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        Orvanta engine;
        engine.Init(RecordDissectionConfiguration());
        engine.Run();
        engine.DissectRecordingFile(kCapture, false);
        std::atomic<int> started{0};
        std::vector<std::thread> callers;
        for (int caller = 0; caller < kCallers; ++caller) {
            callers.emplace_back([&, caller] {
                ++started;
                // Each caller goes round the table until a call is refused, and a bounded number of times at most.
                for (size_t round = 0; round < 200 * calls.size(); ++round) {
                    const RacingCall& racing = calls[(round + caller * 3) % calls.size()];
                    try {
                        racing.call(engine);
                        const std::lock_guard<std::mutex> lock(mutex);
                        ++completed;
                    } catch (const std::runtime_error& e) {
                        const auto expected = kRefusedWhileRunning.find(racing.name);
                        if (expected != kRefusedWhileRunning.end() && expected->second == e.what()) {
                            continue;
                        }
                        const std::lock_guard<std::mutex> lock(mutex);
                        if (racing.refusals.count(e.what()) == 0) {
                            unexpected.push_back(racing.name + ": " + e.what());
                        }
                        ++refused;
                        return;
                    }
                }
            });
        }
        while (started.load() < kCallers) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (trial % 10)));
        engine.Shutdown();
        for (std::thread& caller : callers) {
            caller.join();
        }
    }
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    EXPECT_GT(completed, 0);
    EXPECT_GT(refused, 0);
    std::printf("%d trials: %d calls completed, %d refused after Shutdown began\n", kTrials, completed, refused);
}

// The second Shutdown returns once the first has finished; the object is shut down after both.
TEST_F(OrvantaConcurrencyTest, TwoShutdownsAtOnceBothReturn) {
    constexpr int kTrials = 30;
    const Watchdog watchdog(std::chrono::seconds(60), "two Shutdown calls at once");
    for (int trial = 0; trial < kTrials; ++trial) {
        Orvanta engine;
        engine.Init(RecordDissectionConfiguration());
        engine.Run();
        engine.DissectRecordingFile(kCapture, false);
        std::atomic<bool> go{false};
        std::vector<std::string> errors(2);
        std::vector<std::thread> closers;
        for (std::string& error : errors) {
            closers.emplace_back([&] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                error = ErrorOf([&] { engine.Shutdown(); });
            });
        }
        go.store(true);
        for (std::thread& closer : closers) {
            closer.join();
        }
        EXPECT_EQ(errors, std::vector<std::string>(2, "no error"));
        EXPECT_EQ(ErrorOf([&] { engine.GetTypesBasicInfo(); }), "Engine is not initialized / running");
    }
}

// Hands every user sample's handler a call into the other engine: BindListener there would wait for that engine's
// handler, which may itself be waiting for this engine's.
class CrossBindingListener : public EngineListener {
public:
    void Target(Orvanta* other, EngineListener* otherListener) {
        m_other = other;
        m_otherListener = otherListener;
    }
    void OnUserDataJson(const std::string& /*json*/) override {
        // Long enough for the other engine's handler to be running too when the call is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string error =
            ErrorOf([&] { m_other->BindListener(m_otherListener, ON_USER_DATA_JSON); });
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calls;
        ++m_errors[error];
    }
    int Calls() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::map<std::string, int> Errors() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    Orvanta* m_other = nullptr;
    EngineListener* m_otherListener = nullptr;
    mutable std::mutex m_mutex;
    int m_calls = 0;
    std::map<std::string, int> m_errors;
};

TEST_F(OrvantaConcurrencyTest, HandlersBindingEachOthersEngineNeverWaitForEachOther) {
    constexpr int kRounds = 15;
    const Watchdog watchdog(std::chrono::seconds(60), "handlers binding each other's engine");
    Orvanta first;
    Orvanta second;
    CrossBindingListener firstListener;
    CrossBindingListener secondListener;
    firstListener.Target(&second, &secondListener);
    secondListener.Target(&first, &firstListener);
    for (Orvanta* engine : {&first, &second}) {
        engine->Init(RecordDissectionConfiguration());
        engine->Run();
    }
    first.BindListener(&firstListener, ON_USER_DATA_JSON);
    second.BindListener(&secondListener, ON_USER_DATA_JSON);
    for (int round = 0; round < kRounds; ++round) {
        std::thread other([&] { second.DissectRecordingFile(kCapture, true); });
        first.DissectRecordingFile(kCapture, true);
        other.join();
    }
    // The capture holds six user samples; every handler call returned, each refused at once.
    EXPECT_EQ(firstListener.Calls(), 6 * kRounds);
    EXPECT_EQ(secondListener.Calls(), 6 * kRounds);
    const std::map<std::string, int> refusedEveryTime = {
        {"Orvanta::BindListener Fatal Error: BindListener cannot be called from a listener handler of another "
         "engine",
         6 * kRounds}};
    EXPECT_EQ(firstListener.Errors(), refusedEveryTime);
    EXPECT_EQ(secondListener.Errors(), refusedEveryTime);
    first.Shutdown();
    second.Shutdown();
}

} // namespace
