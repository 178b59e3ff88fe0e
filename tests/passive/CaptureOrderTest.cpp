// User data decoded with the announcement of its writer that came earlier in capture order, in every passive mode and
// with any pool size: the shipped ddsperf capture, whose writer announcement and first data are close together,
// gives the same six KeyedSeq samples every time. Hand-made traffic puts announcement and data back to back and in one
// RTPS message, sends a high rate of data between the periodic announcements of two participants (none of it waits
// for a repeat, none is dropped), and announces a writer first with a type nobody defined, then with a known one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "config/EngineConfig.h"
#include "passive/PassiveEngine.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"
#include "support/passive/RtpsBytes.h"

using namespace Zendrix;

namespace {

const std::string kShippedCapture =
    (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / ".." / ".." / "examples" / "captures" / "ddsperf_keyedseq.pcap")
        .string();

std::shared_ptr<EngineConfig> Config(EngineOperationMode mode, uint64_t threads) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = mode;
    configuration.threadPoolSize = threads;
    configuration.enableJsonOutput = true;
    // Only named, never opened: the engine is driven without Run, so no live capture starts.
    configuration.monitoredInterfaceName = "lo";
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    auto config = std::make_shared<EngineConfig>();
    config->InitializeAndVerifyConfiguration(configuration);
    return config;
}

// What identifies a user sample independently of when it was dissected.
using SampleIdentity = std::tuple<std::string, uint64_t, std::string>; // topic, sequence number, values

std::multiset<SampleIdentity> Dissect(EngineOperationMode mode, uint64_t threads, const std::string& path) {
    CollectingListener listener;
    PassiveEngine engine(Config(mode, threads));
    engine.Init();
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.DissectRecordingFile(path, true);
    engine.Terminate();
    std::multiset<SampleIdentity> samples;
    for (const auto& sample : listener.UserJson()) {
        samples.emplace(sample["SampleMetaData"]["CommonMetaData"]["topic_name"].get<std::string>(),
                        sample["SampleMetaData"]["DDSSampleInfo"]["publication_sequence_number"].get<uint64_t>(),
                        sample["SampleData"].dump());
    }
    return samples;
}

class CaptureOrderTest : public ::testing::TestWithParam<std::tuple<EngineOperationMode, uint64_t>> {
protected:
    EngineTestEnvironment environment;
};

TEST_P(CaptureOrderTest, ShippedCaptureGivesEveryUserSampleOnEveryRun) {
    const auto [mode, threads] = GetParam();
    const std::multiset<SampleIdentity> reference = Dissect(EngineOperationMode::RECORD_DISSECTION, 1, kShippedCapture);
    ASSERT_EQ(reference.size(), 6u);
    std::set<uint64_t> sequenceNumbers;
    for (const auto& [topic, sn, values] : reference) {
        EXPECT_EQ(topic, "DDSPerfRDataKS");
        sequenceNumbers.insert(sn);
    }
    EXPECT_EQ(sequenceNumbers, (std::set<uint64_t>{1, 2, 3, 4, 5, 6}));
    for (int run = 0; run < 10; ++run) {
        EXPECT_EQ(Dissect(mode, threads, kShippedCapture), reference) << "run " << run;
    }
}

constexpr std::array<uint8_t, 12> kPrefix{0x01, 0x0f, 0x00, 0x0a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
constexpr uint32_t kPublicationsWriter = 0x000003c2;

// The publication announcement of writer `entityId`: topic "Ordered", type KeyedSeq.
Bytes Announcement(uint32_t entityId) {
    return ParameterListPayload({Parameter(0x0005, CdrString("Ordered", true), true),
                                 Parameter(0x0007, CdrString("KeyedSeq", true), true),
                                 Parameter(0x005a, GuidValue(kPrefix, entityId), true)},
                                true);
}

// Writers announced and sending right behind their announcement: 20 writers, the announcement and the first sample
// of each in one message, the next samples in the messages that follow at once.
TEST_P(CaptureOrderTest, DataRightBehindItsAnnouncementIsDecoded) {
    const auto [mode, threads] = GetParam();
    std::vector<Bytes> messages;
    uint64_t expected = 0;
    for (uint32_t writer = 1; writer <= 20; ++writer) {
        const uint32_t entityId = writer << 8 | 0x02;
        messages.push_back(RtpsMessage(kPrefix)
                               .Data(kPublicationsWriter, writer, Announcement(entityId))
                               .Data(entityId, 1, KeyedSeqPayload(0, writer, {}))
                               .Message());
        for (uint32_t sn = 2; sn <= 4; ++sn) {
            messages.push_back(RtpsMessage(kPrefix).Data(entityId, sn, KeyedSeqPayload(sn - 1, writer, {})).Message());
        }
        expected += 4;
    }
    WritePcap("ordered.pcap", messages);
    for (int run = 0; run < 3; ++run) {
        const std::multiset<SampleIdentity> samples = Dissect(mode, threads, "ordered.pcap");
        EXPECT_EQ(samples.size(), expected) << "run " << run;
    }
}

// Every sample of a run as text, user and discovery samples alike, and the user samples' sequence numbers per
// writer in delivery order.
struct DissectionRun {
    std::multiset<std::string> samples;
    std::vector<nlohmann::json> discovery;
    std::map<std::string, std::vector<uint64_t>> sequenceNumbersByWriter;
};

DissectionRun DissectEverything(uint64_t threads, const std::string& path) {
    CollectingListener listener;
    PassiveEngine engine(Config(EngineOperationMode::RECORD_DISSECTION, threads));
    engine.Init();
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.DissectRecordingFile(path, true);
    engine.Terminate();
    DissectionRun run;
    for (const auto& sample : listener.UserJson()) {
        run.samples.insert(sample.dump());
        run.sequenceNumbersByWriter[sample["SampleMetaData"]["DDSSampleInfo"]["publication_handle"].dump()].push_back(
            sample["SampleMetaData"]["DDSSampleInfo"]["publication_sequence_number"].get<uint64_t>());
    }
    run.discovery = listener.DiscoveryJson();
    for (const auto& sample : run.discovery) {
        run.samples.insert(sample.dump());
    }
    return run;
}

class RepeatableDissectionTest : public ::testing::TestWithParam<uint64_t> {
protected:
    EngineTestEnvironment environment;
};

// Both participants of the shipped capture announce themselves before any endpoint does, so every discovery sample
// knows its domain, on every run and whatever the pool size.
TEST_P(RepeatableDissectionTest, EveryRunOfAFileGivesTheSameSamples) {
    const uint64_t threads = GetParam();
    std::vector<DissectionRun> runs;
    for (int run = 0; run < 10; ++run) {
        runs.push_back(DissectEverything(threads, kShippedCapture));
    }
    ASSERT_EQ(runs[0].discovery.size(), 52u);
    ASSERT_EQ(runs[0].samples.size(), 58u);
    for (size_t run = 0; run < runs.size(); ++run) {
        const DissectionRun& again = runs[run];
        EXPECT_EQ(again.samples, runs[0].samples) << "run " << run;
        for (const auto& sample : again.discovery) {
            EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"].value("domain_id", -1), 0)
                << "run " << run << ": " << sample["SampleMetaData"]["CommonMetaData"].dump();
        }
        if (threads == 1) {
            for (const auto& [writer, numbers] : again.sequenceNumbersByWriter) {
                EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "run " << run << ", writer " << writer;
            }
        }
    }
}

// A discovery handler that throws what is not a std::exception fails its announcement's run; what waited behind the
// announcement goes on all the same.
TEST_P(RepeatableDissectionTest, AFailedAnnouncementHoldsNothingBack) {
    struct ThrowingListener : CollectingListener {
        void OnDiscoveryDataJson(const std::string&) override { throw 42; }
    } listener;
    PassiveEngine engine(Config(EngineOperationMode::RECORD_DISSECTION, GetParam()));
    engine.Init();
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.DissectRecordingFile(kShippedCapture, true);
    engine.DissectRecordingFile(kShippedCapture, true);
    engine.Terminate();
    EXPECT_EQ(listener.UserJson().size(), 12u);
}

constexpr std::array<uint8_t, 12> kOtherPrefix{0x01, 0x0f, 0x00, 0x0b, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22};
constexpr uint32_t kParticipantWriter = 0x000100c2;
constexpr uint32_t kParticipantEntity = 0x000001c1;
constexpr uint32_t kDataWriter = 0x00000102;
constexpr uint32_t kDomain = 7;

// A participant's announcement: its GUID and domain kDomain.
Bytes ParticipantAnnouncement(const std::array<uint8_t, 12>& prefix) {
    Bytes domain;
    PutU32(domain, kDomain, true);
    return ParameterListPayload(
        {Parameter(0x0050, GuidValue(prefix, kParticipantEntity), true), Parameter(0x000f, domain, true)}, true);
}

// The publication announcement of kDataWriter on topic "Burst" with that type.
Bytes WriterAnnouncement(const std::array<uint8_t, 12>& prefix, const std::string& type) {
    return ParameterListPayload({Parameter(0x0005, CdrString("Burst", true), true),
                                 Parameter(0x0007, CdrString(type, true), true),
                                 Parameter(0x005a, GuidValue(prefix, kDataWriter), true)},
                                true);
}

// The counts of the file's summary lines: what stands between "Dissected PATH: " and the first ';'.
std::vector<std::string> SummaryCounts(const CapturedLog& log, const std::string& path) {
    const std::string prefix = "Dissected " + path + ": ";
    std::vector<std::string> counts;
    for (const CapturedLog::Record& record : log.Records()) {
        if (record.severity == "info" && record.message.rfind(prefix, 0) == 0) {
            counts.push_back(record.message.substr(prefix.size(), record.message.find(';') - prefix.size()));
        }
    }
    return counts;
}

// What one sample carries that tells it apart: writer, sequence number, domain and values.
std::multiset<std::string> Identities(const CollectingListener& listener) {
    std::multiset<std::string> identities;
    for (const auto& sample : listener.UserJson()) {
        const auto& metadata = sample["SampleMetaData"];
        identities.insert(metadata["DDSSampleInfo"]["publication_handle"].dump() + " " +
                          metadata["DDSSampleInfo"]["publication_sequence_number"].dump() + " " +
                          metadata["CommonMetaData"].value("domain_id", nlohmann::json(-1)).dump() + " " +
                          sample["SampleData"].dump());
    }
    return identities;
}

// Two participants, each with a writer that sends messages of 100 samples back to back, both announcing themselves
// again every 10 messages (as DDS participants do about once a second) in messages of their own and in front of
// data: every sample is delivered with its participant's domain, the same samples with every pool size, and the
// file's summary counts nothing dropped, beyond the bound that holds a live capture's data.
TEST(HighRateCaptureTest, DataBetweenPeriodicAnnouncementsIsNeitherHeldNorDropped) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    EngineTestEnvironment environment;
    constexpr uint32_t kMessages = 50;
    constexpr uint32_t kSamplesPerMessage = 100;
    const std::array<std::array<uint8_t, 12>, 2> participants{kPrefix, kOtherPrefix};
    std::vector<Bytes> messages;
    for (const auto& prefix : participants) {
        messages.push_back(RtpsMessage(prefix).Data(kParticipantWriter, 1, ParticipantAnnouncement(prefix)).Message());
        messages.push_back(
            RtpsMessage(prefix).Data(kPublicationsWriter, 1, WriterAnnouncement(prefix, "KeyedSeq")).Message());
    }
    for (uint32_t m = 0; m < kMessages; ++m) {
        const uint64_t repeat = 2 + m / 10; // the sequence number of the participants' next repeat
        for (size_t p = 0; p < participants.size(); ++p) {
            const Bytes announcement = ParticipantAnnouncement(participants[p]);
            RtpsMessage message(participants[p]);
            if (m % 10 == 9 && p == 0) {
                messages.push_back(
                    RtpsMessage(participants[p]).Data(kParticipantWriter, repeat, announcement).Message());
            } else if (m % 10 == 9) {
                message.Data(kParticipantWriter, repeat, announcement);
            }
            for (uint32_t s = 0; s < kSamplesPerMessage; ++s) {
                const uint32_t sn = m * kSamplesPerMessage + s + 1;
                message.Data(kDataWriter, sn, KeyedSeqPayload(sn, static_cast<uint32_t>(p), Bytes(16, 0x5a)));
            }
            messages.push_back(message.Message());
        }
    }
    const std::string path = (std::filesystem::current_path() / "burst.pcap").string();
    WritePcap(path, messages);
    const size_t expected = size_t{kMessages} * kSamplesPerMessage * participants.size();

    std::multiset<std::string> reference;
    for (const uint64_t threads : {1, 2, 4}) {
        CollectingListener listener;
        PassiveEngine engine(Config(EngineOperationMode::RECORD_DISSECTION, threads));
        engine.Init();
        engine.BindListener(&listener, ON_USER_DATA_JSON);
        CapturedLog log;
        engine.DissectRecordingFile(path, true);
        EXPECT_EQ(SummaryCounts(log, path),
                  std::vector<std::string>{std::to_string(expected) + " user samples, 0 dropped"})
            << threads << " threads";
        engine.Terminate();
        const std::multiset<std::string> samples = Identities(listener);
        ASSERT_EQ(samples.size(), expected) << threads << " threads";
        for (const std::string& sample : samples) {
            ASSERT_NE(sample.find(" " + std::to_string(kDomain) + " "), std::string::npos) << sample;
        }
        if (reference.empty()) {
            reference = samples;
        }
        EXPECT_EQ(samples, reference) << threads << " threads";
    }
}

// A writer announced with a type that no loaded file defines sends three samples, then is announced again with a
// known type and sends three more. The first three are never decoded with the later announcement: they are dropped
// and counted, whether both announcements are pending when the data is routed (one message) or not.
TEST_P(RepeatableDissectionTest, DataIsNotDecodedWithAnAnnouncementCapturedAfterIt) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    const auto data = [](RtpsMessage& message, uint32_t first) -> RtpsMessage& {
        for (uint32_t sn = first; sn < first + 3; ++sn) {
            message.Data(kDataWriter, sn, KeyedSeqPayload(sn, 1, {}));
        }
        return message;
    };
    const Bytes participant =
        RtpsMessage(kPrefix).Data(kParticipantWriter, 1, ParticipantAnnouncement(kPrefix)).Message();
    RtpsMessage together(kPrefix);
    together.Data(kPublicationsWriter, 1, WriterAnnouncement(kPrefix, "NoSuchType"));
    data(together, 1).Data(kPublicationsWriter, 2, WriterAnnouncement(kPrefix, "KeyedSeq"));
    data(together, 4);
    RtpsMessage unknown(kPrefix);
    unknown.Data(kPublicationsWriter, 1, WriterAnnouncement(kPrefix, "NoSuchType"));
    RtpsMessage known(kPrefix);
    known.Data(kPublicationsWriter, 2, WriterAnnouncement(kPrefix, "KeyedSeq"));
    RtpsMessage first(kPrefix);
    RtpsMessage second(kPrefix);
    const struct {
        const char* name;
        std::vector<Bytes> messages;
    } rows[] = {
        {"one message", {participant, together.Message()}},
        {"a message each",
         {participant, unknown.Message(), data(first, 1).Message(), known.Message(), data(second, 4).Message()}},
    };
    for (const auto& row : rows) {
        const std::string path = (std::filesystem::current_path() / "retyped.pcap").string();
        WritePcap(path, row.messages);
        CollectingListener listener;
        PassiveEngine engine(Config(EngineOperationMode::RECORD_DISSECTION, GetParam()));
        engine.Init();
        engine.BindListener(&listener, ON_USER_DATA_JSON);
        CapturedLog log;
        engine.DissectRecordingFile(path, true);
        EXPECT_EQ(SummaryCounts(log, path), std::vector<std::string>{"3 user samples, 3 dropped (3 unknown type)"})
            << row.name;
        engine.Terminate();
        std::set<uint64_t> sequenceNumbers;
        for (const auto& sample : listener.UserJson()) {
            sequenceNumbers.insert(sample["SampleData"]["seq"].get<uint64_t>());
        }
        EXPECT_EQ(sequenceNumbers, (std::set<uint64_t>{4, 5, 6})) << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, RepeatableDissectionTest, ::testing::Values(uint64_t{1}, uint64_t{2}, uint64_t{4}),
                         [](const auto& info) { return std::to_string(info.param) + "Threads"; });

std::string Name(const ::testing::TestParamInfo<CaptureOrderTest::ParamType>& info) {
    const auto [mode, threads] = info.param;
    const std::string modeName = mode == EngineOperationMode::TYPE_INTROSPECTION           ? "TypeIntrospection"
                                 : mode == EngineOperationMode::PASSIVE_DYNAMIC_MONITORING ? "PassiveMonitoring"
                                                                                           : "RecordDissection";
    return modeName + std::to_string(threads) + "Threads";
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndPools, CaptureOrderTest,
    ::testing::Combine(::testing::Values(EngineOperationMode::TYPE_INTROSPECTION,
                                         EngineOperationMode::PASSIVE_DYNAMIC_MONITORING,
                                         EngineOperationMode::RECORD_DISSECTION),
                       ::testing::Values(uint64_t{1}, uint64_t{4})),
    Name);

} // namespace
