// The active engine's failures as the host sees them through the public class: Init failures with their texts,
// Run and Shutdown after a failed Init, a configured reader the participant lacks, injections the engine refuses
// or cannot write, and injections that race with Shutdown on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/PeerProcess.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;
namespace fs = std::filesystem;

namespace {

std::string DataFile(const char* name) { return (fs::path(ZENDRIX_TEST_DATA_DIR) / "active" / name).string(); }

// The participants of the peer's topics that the engine cannot use as they stand.
const std::string FAULTY_PARTICIPANTS = DataFile("faulty_participants.xml");

EngineConfiguration Configuration(EngineOperationMode mode, const std::string& participant, int64_t domainId,
                                  std::vector<std::string> files = {}) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = mode;
    configuration.threadPoolSize = 1;
    configuration.ddsConfigurationFilesPath =
        files.empty() ? std::vector<std::string>{DataFile("peer_types.xml"), DataFile("peer_participant.xml")}
                      : std::move(files);
    configuration.domainParticipantName = participant;
    configuration.domainId = domainId;
    configuration.enableJsonOutput = true;
    return configuration;
}

// A struct that nests `depth` structs, each the only member of the next, and a participant "Injector" that writes
// it and one "Monitor" that reads it. Returns the types file and the participant file, written into `directory`.
std::vector<std::string> WriteDeeplyNestedType(const fs::path& directory, int depth) {
    const fs::path types = directory / "deep_types.xml";
    std::ofstream typesFile(types);
    typesFile << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<types>\n  <module name=\"deep\">\n";
    typesFile << "    <struct name=\"L0\"><member name=\"m\" type=\"long\"/></struct>\n";
    for (int level = 1; level <= depth; ++level) {
        typesFile << "    <struct name=\"L" << level << "\"><member name=\"m\" type=\"nonBasic\" nonBasicTypeName=\"L"
                  << level - 1 << "\"/></struct>\n";
    }
    typesFile << "  </module>\n</types>\n";
    const fs::path participant = directory / "deep_participant.xml";
    std::ofstream participantFile(participant);
    const std::string type = "deep::L" + std::to_string(depth);
    participantFile << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds>\n"
                    << "  <domain_library name=\"DeepDomains\">\n    <domain name=\"Deep\" domain_id=\"0\">\n"
                    << "      <register_type name=\"" << type << "\" type_ref=\"" << type << "\"/>\n"
                    << "      <topic name=\"DeepTopic\" register_type_ref=\"" << type << "\"/>\n"
                    << "    </domain>\n  </domain_library>\n"
                    << "  <domain_participant_library name=\"DeepParticipants\">\n"
                    << "    <domain_participant name=\"Injector\" domain_ref=\"DeepDomains::Deep\">\n"
                    << "      <publisher name=\"Publisher\">\n"
                    << "        <data_writer name=\"DeepWriter\" topic_ref=\"DeepTopic\"/>\n"
                    << "      </publisher>\n    </domain_participant>\n"
                    << "    <domain_participant name=\"Monitor\" domain_ref=\"DeepDomains::Deep\">\n"
                    << "      <subscriber name=\"Subscriber\">\n"
                    << "        <data_reader name=\"DeepReader\" topic_ref=\"DeepTopic\"/>\n"
                    << "      </subscriber>\n    </domain_participant>\n  </domain_participant_library>\n</dds>\n";
    return {types.string(), participant.string()};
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
    const std::vector<std::string> deepFiles = WriteDeeplyNestedType(m_environment.WorkDir(), 260);
    // deep::L0 holds a long (2 levels): deep::L255 is the first beyond the bound, on line 259.
    const std::string deepTypeRefused = "ActiveEngine::Init Fatal Error: Error loading Type files : <include file=\"" +
                                        deepFiles[0] + "\"/> to engine. Error: " + deepFiles[0] +
                                        ":259: <struct name=\"L255\">: Invalid type 'deep::L255': it nests deeper "
                                        "than 256 levels";
    const std::string renamedWriter = "No DataWriter with Name = Publisher::AppendableWriter was not found. Make sure "
                                      "that the XML participant definition file " +
                                      FAULTY_PARTICIPANTS + " is properly defined";
    const struct {
        const char* name;
        EngineOperationMode mode;
        const char* participant;
        int64_t domain;
        std::string error; // the start of Init's error text
        std::vector<std::string> files{};
    } cases[] = {
        {"domain whose ports exceed 65535", EngineOperationMode::ACTIVE_STATIC_MONITORING,
         "PeerParticipants::Monitor", 240,
         "ActiveEngine::Init Fatal Error: Exception in Participant Creation: Cannot create the participant "
         "PeerParticipants::Monitor in "
         "domain 240: domain ids range from 0 to 232 (the UDP ports of higher ones would exceed 65535)"},
        {"injection participant in a monitoring mode", EngineOperationMode::ACTIVE_DYNAMIC_MONITORING,
         "PeerParticipants::Injector", 45,
         "ActiveEngine::Init Fatal Error: No Subscribers is defined under loaded DDS participant configuration file"},
        {"writer renamed by its QoS", EngineOperationMode::MESSAGE_INJECTION, "FaultyParticipants::RenamedWriter", 47,
         "ActiveEngine::Init Fatal Error: No DataWriter with name = Publisher::AppendableWriter was not found. Make "
         "sure that the XML participant definition file " +
             FAULTY_PARTICIPANTS + " is properly defined. Error = " + renamedWriter,
         {DataFile("peer_types.xml"), FAULTY_PARTICIPANTS}},
        {"writer of a type nested too deep", EngineOperationMode::MESSAGE_INJECTION, "DeepParticipants::Injector", 48,
         deepTypeRefused, deepFiles},
        {"reader of a type nested too deep", EngineOperationMode::ACTIVE_STATIC_MONITORING,
         "DeepParticipants::Monitor", 53,
         deepTypeRefused, deepFiles},
        {"no participant definition", EngineOperationMode::ACTIVE_STATIC_MONITORING, "", 54,
         "ActiveEngine::Init Fatal Error: no DDS participant complient file was loaded by the engine. Cannot create "
         "participant",
         {DataFile("peer_types.xml")}},
    };
    for (const auto& c : cases) {
        Orvanta engine;
        const std::string error =
            ErrorOf([&] { engine.Init(Configuration(c.mode, c.participant, c.domain, c.files)); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
        EXPECT_EQ(ErrorOf([&] { engine.Run(); }), "Engine is not initialized") << c.name;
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

// A configured reader that the participant lacks (its QoS gives it another entity name) is reported and skipped;
// the other reader is monitored.
TEST_F(ActiveEngineErrorPathLiveTest, ConfiguredReaderMissingFromTheParticipantIsReportedAndSkipped) {
    SKIP_UNLESS_LOGGED(LogSeverityLevel::info);
    CapturedLog log;
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "FaultyParticipants::RenamedReader", 49,
                              {DataFile("peer_types.xml"), FAULTY_PARTICIPANTS}));
    engine.Run();
    EXPECT_EQ(ErrorOf([&] { engine.Run(); }), "no error");
    engine.Shutdown();
    EXPECT_EQ(log.Count("error", "No DataReader was found - Name = Subscriber::AppendableReaderto Topic - "
                                 "AppendableTopic"),
              1u);
    EXPECT_EQ(log.Count("error", "No DataReader was found - Name = Subscriber::MutableReaderto Topic - MutableTopic"),
              0u);
    EXPECT_EQ(log.Count("info", "Starting to monitor Topic MutableTopic"), 1u);
    EXPECT_EQ(log.Count("info", "Starting to monitor Topic AppendableTopic"), 0u);
}

// Injections that the engine refuses before writing: each has its own text and none stops the next from writing.
TEST_F(ActiveEngineErrorPathLiveTest, RefusedInjectionsNameTheirCause) {
    const std::string prefix = "Orvanta::InjectMessage error : ";
    const std::string dissecting =
        prefix + "Error dissecting user input to DDS message on Publisher::AppendableWriter. Error - ";
    const std::string tooDeep = "Erroneous JSON string provided. Error:the JSON text nests deeper than 256 levels "
                                "below its top level, deeper than any type";
    // JSON nested `levels` deep at the place of `{}` in `around`.
    const auto nested = [](const std::string& around, int levels, const std::string& open,
                           const std::string& close) {
        std::string inner;
        for (int i = 0; i < levels; ++i) inner += open;
        for (int i = 0; i < levels; ++i) inner += close;
        const size_t at = around.find("{}");
        return around.substr(0, at) + inner + around.substr(at + 2);
    };
    const std::string validWriters = ". InjectMessage takes a writer's full name (publisher::writer): one of "
                                     "Publisher::AppendableWriter, Publisher::MutableWriter";
    const struct {
        const char* name;
        const char* writer;
        std::string json;
        bool validateUnusedFields;
        std::string error; // the whole text, or its start when a cause follows
        bool causeFollows;
    } cases[] = {
        {"writer name the participant lacks", "Publisher::NoSuchWriter", R"({"SampleData":{"id":1}})", true,
         prefix + "No DataWriter with Name = Publisher::NoSuchWriter was not found. Make sure that the XML "
                  "participant definition file " +
             DataFile("peer_participant.xml") + " is properly define" + validWriters,
         false},
        {"writer name without its publisher", "AppendableWriter", R"({"SampleData":{"id":1}})", true,
         prefix + "No DataWriter with Name = AppendableWriter was not found. Make sure that the XML participant "
                  "definition file " +
             DataFile("peer_participant.xml") + " is properly define" + validWriters,
         false},
        {"text for a number", "Publisher::AppendableWriter", R"({"SampleData":{"id":"one"}})", false,
         dissecting + "Erroneous value 'one' provided for field 'SampleData.id'", true},
        {"number out of the member's range", "Publisher::AppendableWriter", R"({"SampleData":{"id":4294967296}})",
         false, dissecting + "Erroneous value '4294967296' provided for field 'SampleData.id' Error = out of range",
         true},
        {"field no member takes", "Publisher::AppendableWriter", R"({"SampleData":{"id":1,"nope":2}})", true,
         dissecting + "User provided input includes unused fields: ", true},
        {"arrays nested 50,000 deep", "Publisher::AppendableWriter", nested("{}", 50000, "[", "]"), true, tooDeep,
         false},
        {"arrays nested 50,000 deep as the sample", "Publisher::AppendableWriter",
         nested(R"({"SampleData":{}})", 50000, "[", "]"), true, tooDeep, false},
        {"objects nested 50,000 deep inside a member", "Publisher::AppendableWriter",
         nested(R"({"SampleData":{"id":1,"inner":{}}})", 50000, R"({"a":)", "}"), false, tooDeep, false},
        {"arrays nested one level beyond the bound", "Publisher::AppendableWriter", nested("{}", 258, "[", "]"), true,
         tooDeep, false},
        {"arrays nested at the bound, none of it a member", "Publisher::AppendableWriter",
         nested("{}", 257, "[", "]"), false, "no error", false},
        {"integer beyond 64 bits", "Publisher::AppendableWriter", R"({"SampleData":{"big":18446744073709551616}})",
         false,
         dissecting + "Erroneous value '1.8446744073709552e+19' provided for field 'SampleData.big' Error = out of "
                      "range (-9223372036854775808 to 9223372036854775807)",
         false},
        {"integer text beyond 64 bits", "Publisher::AppendableWriter", R"({"SampleData":{"big":"-99999999999999999999"}})",
         false,
         dissecting + "Erroneous value '-99999999999999999999' provided for field 'SampleData.big' Error = out of "
                      "range (-9223372036854775808 to 9223372036854775807)",
         false},
        {"string holding an escaped NUL", "Publisher::AppendableWriter",
         R"({"SampleData":{"inner":{"b":"ab\u0000cd"}}})", false,
         dissecting + "Provided string value on field 'SampleData.inner.b' holds a NUL character (\\u0000) at "
                      "position 2; a DDS string cannot carry one",
         false},
    };
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PeerParticipants::Injector", 50));
    engine.Run();
    for (const auto& c : cases) {
        const std::string error =
            ErrorOf([&] { engine.InjectMessage(c.writer, c.json, true, c.validateUnusedFields); });
        if (c.causeFollows) {
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
            EXPECT_GT(error.size(), c.error.size()) << c.name << ": " << error;
        } else {
            EXPECT_EQ(error, c.error) << c.name;
        }
        EXPECT_EQ(ErrorOf([&] {
                      engine.InjectMessage("Publisher::AppendableWriter", R"({"SampleData":{"id":2}})", true, true);
                  }),
                  "no error")
            << c.name;
    }
    // The flat-map form: a key of 50,000 parts.
    std::string deepKey = "SampleData";
    for (int i = 0; i < 50000; ++i) deepKey += ".a";
    EXPECT_EQ(ErrorOf([&] { engine.InjectMessage("Publisher::AppendableWriter", {{deepKey, "1"}}, true, false); }),
              "Orvanta::InjectMessage error converting map format: the key '" + deepKey.substr(0, 64) +
                  "...' nests deeper than 256 levels below its top level, deeper than any type");
    EXPECT_EQ(ErrorOf([&] {
                  engine.InjectMessage("Publisher::AppendableWriter", {{"SampleData.id", "3"}}, true, true);
              }),
              "no error");
    engine.Shutdown();
}

// Indexes and discriminators through the public class: each refused with its key or field and its reason, before
// anything is sized by an index, and the next injection writes as ever.
TEST_F(ActiveEngineErrorPathLiveTest, IndexesAndDiscriminatorsAreCheckedBeforeAnythingIsBuilt) {
    const std::string dissecting = "Orvanta::InjectMessage error : Error dissecting user input to DDS message on "
                                   "Publisher::AppendableWriter. Error - ";
    const std::string converting = "Orvanta::InjectMessage error converting map format: ";
    const std::string higher = "User provided a higher seuqence relative to the sequence maximum size. FieldName ";
    const std::string notPlain = "is not a plain decimal number (digits only, without sign, blank or leading zero)";
    using Map = std::map<std::string, std::string>;
    const struct {
        Map map; // the flat-map form, or empty for the JSON text
        std::string json;
        std::string error;
    } cases[] = {
        {Map{{"SampleData.id", "1"}, {"SampleData.values[0]", "1"}, {"SampleData.values[50000000]", "2"}}, "",
         dissecting + higher + "SampleData.values .User provided sequence index: 50000001 .Sequence max size: 3"},
        {Map{{"SampleData.values[0]", "1"}, {"SampleData.values[99999999999]", "2"}}, "",
         dissecting + higher + "SampleData.values .User provided sequence index: 100000000000 .Sequence max size: 3"},
        {Map{{"SampleData.inners[99999999999].a", "1"}}, "",
         dissecting + "Index 99999999999 given for field 'SampleData.inners' leaves more than 65536 elements "
                      "without a value"},
        {Map{{"SampleData.values[-1]", "1"}}, "",
         converting + "the key 'SampleData.values[-1]' has the index '-1', which " + notPlain},
        {Map{{"SampleData.inners[-1].a", "5"}}, "",
         converting + "the key 'SampleData.inners[-1].a' has the index '-1', which " + notPlain},
        {Map{{"SampleData.values[]", "1"}}, "", converting + "the key 'SampleData.values[]' has an empty index"},
        {{}, R"({"SampleData":{"values":{"-1":1}}})",
         dissecting + "Index '-1' given for field 'SampleData.values' " + notPlain},
        {{}, R"({"SampleData":{"choice":{"discriminator":2147483648,"text":"x"}}})",
         dissecting + "Erroneous value '2147483648' provided for field 'SampleData.choice.discriminator' Error = out "
                      "of range (-2147483648 to 2147483647)"},
    };
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PeerParticipants::Injector", 51));
    engine.Run();
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] {
            if (c.map.empty()) {
                engine.InjectMessage("Publisher::AppendableWriter", c.json, true, false);
            } else {
                engine.InjectMessage("Publisher::AppendableWriter", c.map, true, false);
            }
        });
        EXPECT_EQ(error, c.error) << (c.map.empty() ? c.json : c.map.rbegin()->first);
        EXPECT_EQ(ErrorOf([&] {
                      engine.InjectMessage("Publisher::AppendableWriter",
                                           Map{{"SampleData.id", "2"}, {"SampleData.values[0]", "1"},
                                               {"SampleData.values[2]", "3"}, {"SampleData.inners[1].a", "4"}},
                                           true, true);
                  }),
                  "no error");
    }
    engine.Shutdown();
}

// A writer whose history is full waits its blocking time and the injection fails with the writer's reason; the
// earlier sample was written.
TEST_F(ActiveEngineErrorPathLiveTest, WriteThatCannotCompleteFailsWithTheWritersReason) {
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "FaultyParticipants::Congested", 51,
                              {DataFile("peer_types.xml"), FAULTY_PARTICIPANTS}));
    engine.Run();
    // The reader moves what arrives into its own bounded queue before its history fills, so the writer blocks only
    // once that queue is full too: write until two writes have failed (each failure waits the writer's 50 ms).
    std::vector<std::string> errors;
    size_t failed = 0;
    for (int n = 0; n < 20000 && failed < 2; ++n) {
        errors.push_back(ErrorOf([&] {
            engine.InjectMessage("Publisher::AppendableWriter", R"({"SampleData":{"id":1}})", true, true);
        }));
        failed += errors.back() != "no error";
    }
    engine.Shutdown();
    EXPECT_EQ(errors.front(), "no error");
    const std::string failure = "Orvanta::InjectMessage error : Error writing sample with Publisher::AppendableWriter. "
                                "Error - write on data writer AppendableWriter failed: RETCODE_TIMEOUT";
    size_t failures = 0;
    for (const std::string& error : errors) {
        if (error != "no error") {
            EXPECT_EQ(error, failure);
            ++failures;
        }
    }
    EXPECT_GE(failures, 1u);
}

} // namespace
