// Capture files and traffic as careless users and anyone on the network give them, through the public class:
// damaged and foreign pcap files are reported as errors after what was read is delivered, repeated traffic is
// logged once and delivered once, ended participants lose their records, and the engine stays usable.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"
#include "support/passive/RtpsBytes.h"

using namespace Zendrix;

namespace {

constexpr std::array<uint8_t, 12> kPrefix{0x01, 0x0f, 0x00, 0x0a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const std::string kPrefixText = "010f000a1122334455667788";
constexpr uint32_t kWriter = 0x00000102;
const std::string kWriterGuid = kPrefixText + "00000102";
constexpr uint32_t kParticipantWriter = 0x000100c2;
constexpr uint32_t kPublicationsWriter = 0x000003c2;

EngineConfiguration RecordDissection() {
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.threadPoolSize = 3;
    configuration.enableJsonOutput = true;
    configuration.enableMapOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    return configuration;
}

std::string ShippedCapture() {
    return (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "ddsperf_keyedseq.pcap").string();
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Messages of the declared writer, one sample each, with these sequence numbers.
std::vector<Bytes> WriterData(const std::vector<uint64_t>& sequenceNumbers) {
    std::vector<Bytes> messages;
    for (const uint64_t sn : sequenceNumbers) {
        messages.push_back(
            RtpsMessage(kPrefix).Data(kWriter, sn, KeyedSeqPayload(static_cast<uint32_t>(sn), 0, {})).Message());
    }
    return messages;
}

std::multiset<uint64_t> Seqs(const CollectingListener& listener) {
    std::multiset<uint64_t> seqs;
    for (const auto& sample : listener.UserJson()) {
        seqs.insert(sample["SampleData"]["seq"].get<uint64_t>());
    }
    return seqs;
}

size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

class HostileCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Init(RecordDissection());
        engine.BindListener(&listener, CollectingListener::ALL_OUTPUTS);
        engine.Run();
    }
    void TearDown() override { engine.Shutdown(); }

    // The shipped capture still yields its six samples.
    void ExpectUsable() {
        CollectingListener fresh;
        engine.UnbindListener();
        engine.BindListener(&fresh, CollectingListener::ALL_OUTPUTS);
        engine.DissectRecordingFile(ShippedCapture(), true);
        EXPECT_EQ(fresh.UserJson().size(), 6u) << "the engine is usable afterwards";
        engine.UnbindListener();
        engine.BindListener(&listener, CollectingListener::ALL_OUTPUTS);
    }

    EngineTestEnvironment environment;
    CollectingListener listener;
    Orvanta engine;
};

TEST_F(HostileCaptureTest, EachDissectionClosesItsFile) {
    engine.DissectRecordingFile(ShippedCapture(), true);
    const size_t before = OpenDescriptors();
    for (int call = 0; call < 20; ++call) {
        engine.DissectRecordingFile(ShippedCapture(), true);
    }
    EXPECT_EQ(listener.UserJson().size(), 21u * 6u);
    for (int call = 0; call < 20; ++call) {
        engine.DissectRecordingFile(ShippedCapture(), false);
    }
    engine.DissectRecordingFile(ShippedCapture(), true); // returns once every file has been read
    EXPECT_EQ(OpenDescriptors(), before);
}

struct LinkTypeCase {
    uint32_t linkType; // as the file header writes it
    const char* name;
    const char* description;
};

class ForeignLinkTypeTest : public HostileCaptureTest, public ::testing::WithParamInterface<LinkTypeCase> {};

TEST_P(ForeignLinkTypeTest, IsRefusedNamingItsLinkType) {
    // A valid Ethernet capture whose header claims another link type.
    Bytes file = ReadFile(ShippedCapture());
    file[20] = static_cast<uint8_t>(GetParam().linkType);
    file[21] = static_cast<uint8_t>(GetParam().linkType >> 8);
    WriteFile("foreign.pcap", file);
    const std::string path = (std::filesystem::current_path() / "foreign.pcap").string();
    EXPECT_EQ(ErrorOf([&] { engine.DissectRecordingFile("foreign.pcap", true); }),
              "PassiveEngine::DissectRecordingFile Error : Init Unable to dissect pcap file: " + path +
                  ". Its link type is " + GetParam().name + " (" + GetParam().description +
                  "); only Ethernet (EN10MB) captures can be read");
    EXPECT_TRUE(listener.UserJson().empty());
    ExpectUsable();
}

INSTANTIATE_TEST_SUITE_P(LinkTypes, ForeignLinkTypeTest,
                         ::testing::Values(LinkTypeCase{101, "RAW", "Raw IP"},
                                           LinkTypeCase{113, "LINUX_SLL", "Linux cooked v1"},
                                           LinkTypeCase{0, "NULL", "BSD loopback"},
                                           LinkTypeCase{276, "LINUX_SLL2", "Linux cooked v2"}),
                         [](const ::testing::TestParamInfo<LinkTypeCase>& info) { return info.param.name; });

struct DamageCase {
    const char* name;
    // Damages the end of a file of six good records.
    void (*damage)(Bytes& file);
    const char* reason;
    uint64_t delivered;
};

void CutInsideTheLastRecord(Bytes& file) { file.resize(file.size() - 10); }
void CutInsideTheLastHeader(Bytes& file) {
    const Bytes extra = {1, 2, 3, 4, 5, 6, 7};
    file.insert(file.end(), extra.begin(), extra.end());
}
void OversizedRecord(Bytes& file) {
    // A record header claiming 300,000 captured bytes, followed by a few.
    const Bytes header = {0, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0x93, 0x04, 0x00, 0xe0, 0x93, 0x04, 0x00};
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), 64, 0);
}

class DamagedFileTest : public HostileCaptureTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsAnErrorAfterWhatWasReadIsDelivered) {
    engine.AddWriterDiscoveryData(kWriterGuid, "T", "KeyedSeq");
    WritePcap("damaged.pcap", WriterData({1, 2, 3, 4, 5, 6}));
    Bytes file = ReadFile("damaged.pcap");
    GetParam().damage(file);
    WriteFile("damaged.pcap", file);
    const std::string error = ErrorOf([&] { engine.DissectRecordingFile("damaged.pcap", true); });
    EXPECT_EQ(error.rfind("PassiveEngine::DissectRecordingFile Error : DissectRecordingFiledamaged.pcap was dissected "
                          "only up to a damaged record: ",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    std::multiset<uint64_t> expected;
    for (uint64_t seq = 1; seq <= GetParam().delivered; ++seq) {
        expected.insert(seq);
    }
    EXPECT_EQ(Seqs(listener), expected) << "every record before the damage is delivered";
    ExpectUsable();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFileTest,
    ::testing::Values(DamageCase{"TruncatedRecord", CutInsideTheLastRecord, "truncated dump file", 5},
                      DamageCase{"TruncatedRecordHeader", CutInsideTheLastHeader, "truncated dump file", 6},
                      DamageCase{"CaplenOver256KiB", OversizedRecord, "invalid packet capture length 300000", 6}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(HostileCaptureTest, RepeatedSamplesAreDeliveredOnce) {
    engine.AddWriterDiscoveryData(kWriterGuid, "T", "KeyedSeq");
    // Retransmissions and datagrams captured twice; 1 arrives again after 2000, further behind than the window
    // reaches, so it cannot be told from a new sample and passes.
    WritePcap("repeated.pcap", WriterData({1, 2, 3, 2, 3, 4, 4, 4, 2000, 1, 2000, 5}));
    engine.DissectRecordingFile("repeated.pcap", true);
    EXPECT_EQ(Seqs(listener), (std::multiset<uint64_t>{1, 1, 2, 3, 4, 5, 2000}));
    // A file read again delivers its samples again.
    engine.DissectRecordingFile("repeated.pcap", true);
    EXPECT_EQ(Seqs(listener).size(), 14u);
}

TEST_F(HostileCaptureTest, RepeatedBatchesAreDeliveredOnce) {
    engine.AddWriterDiscoveryData(kWriterGuid, "T", "KeyedSeq");
    const Bytes payload = KeyedSeqPayload(10, 7, {1, 2, 3});
    const Bytes sample(payload.begin() + 4, payload.begin() + 4 + 15);
    const Bytes batch = DataBatch(kWriter, 5, 100, {{0x08, sample, {}}}, true);
    WritePcap("batches.pcap", {RtpsMessage(kPrefix).Raw(batch).Message(), RtpsMessage(kPrefix).Raw(batch).Message()});
    engine.DissectRecordingFile("batches.pcap", true);
    EXPECT_EQ(Seqs(listener), (std::multiset<uint64_t>{10}));
}

TEST_F(HostileCaptureTest, WarningsOfRepeatedTrafficAreWrittenOncePerSubject) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    // Three writers nobody announced, ten messages each.
    std::vector<Bytes> messages;
    for (uint64_t sn = 1; sn <= 10; ++sn) {
        for (const uint32_t writer : {0x00000202u, 0x00000302u, 0x00000402u}) {
            Bytes message = RtpsMessage(kPrefix).Data(writer, sn, KeyedSeqPayload(1, 0, {})).Message();
            message[6] = 0xab; // a vendor id outside the table
            message[7] = 0xcd;
            messages.push_back(message);
        }
    }
    WritePcap("unknown.pcap", messages);
    engine.DissectRecordingFile("unknown.pcap", true);
    // The 95 RTPS messages of the shipped capture come from Cyclone DDS, vendor 0x0110, which the table knows.
    engine.DissectRecordingFile(ShippedCapture(), true);
    size_t unknownWriterLines = 0;
    size_t vendorLines = 0;
    for (const auto& record : log.Records()) {
        unknownWriterLines += record.message.rfind("No DataWriter matches the UserData RTPS message #", 0) == 0;
        vendorLines += record.message.rfind("Receieved an RTPS packet from an unknown RTPS vendor ID ", 0) == 0;
    }
    EXPECT_EQ(unknownWriterLines, 3u);
    EXPECT_EQ(log.Count("warning", "No DataWriter matches the UserData RTPS message #1 from Writer GUID 0x" +
                                       kPrefixText + "00000302. Make sure that Discovery messages are properly routed"),
              1u);
    EXPECT_EQ(vendorLines, 1u);
    EXPECT_EQ(log.Count("warning", "Receieved an RTPS packet from an unknown RTPS vendor ID 43981"), 1u);
    // Each file's summary line counts what that file repeated.
    const auto summaryEnds = [&log](const std::string& path, const std::string& tail) {
        size_t lines = 0;
        for (const auto& record : log.Records()) {
            const std::string& text = record.message;
            lines += record.severity == "info" && text.rfind("Dissected " + path + ": ", 0) == 0 &&
                     text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        }
        return lines;
    };
    EXPECT_EQ(summaryEnds((std::filesystem::current_path() / "unknown.pcap").string(),
                          "; 29 more messages of 1 unknown vendor ids not logged again, 27 more messages of 3 unknown "
                          "writers not logged again"),
              1u);
    // Nothing repeated in the shipped capture: its summary ends with the counts of what was delivered.
    EXPECT_EQ(summaryEnds(ShippedCapture(), "6 user samples, 0 dropped"), 1u);
}

Bytes ParticipantAnnouncement() {
    return ParameterListPayload({Parameter(0x000f, {7, 0, 0, 0}, true),
                                 Parameter(0x0050, GuidValue(kPrefix, 0x000001c1), true)},
                                true);
}

Bytes WriterAnnouncement() {
    return ParameterListPayload({Parameter(0x0005, CdrString("T", true), true),
                                 Parameter(0x0007, CdrString("KeyedSeq", true), true),
                                 Parameter(0x005a, GuidValue(kPrefix, kWriter), true)},
                                true);
}

// A Data(p) without data: the participant's key hash and its status flags.
Bytes ParticipantEnd(uint8_t statusFlags) {
    Bytes inlineQos = Parameter(0x0070, GuidValue(kPrefix, 0x000001c1), true);
    const Bytes status = Parameter(0x0071, {0, 0, 0, statusFlags}, true);
    inlineQos.insert(inlineQos.end(), status.begin(), status.end());
    return RtpsMessage(kPrefix)
        .Data(kParticipantWriter, 2, ParticipantAnnouncement(), true, false, inlineQos)
        .Message();
}

// Names in announcements are anyone's text: one with a line break and a made-up record behind it, one with control
// bytes and bytes that are not UTF-8. Every record of the log file stays one line, the names quoted escaped.
TEST_F(HostileCaptureTest, CapturedNamesCannotForgeLogLines) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    const std::string forged = "T\n[2026-01-01 00:00:00.000000] [0x00007f0000000001] [fatal] [1] FORGED LINE";
    const std::string binary = std::string("No\x01Such\rType\xff\xc3") + "\xc3\xa9";
    WritePcap("names.pcap",
              {RtpsMessage(kPrefix)
                   .Data(kPublicationsWriter, 1,
                         ParameterListPayload({Parameter(0x0005, CdrString(forged, true), true),
                                               Parameter(0x0007, CdrString("KeyedSeq", true), true),
                                               Parameter(0x005a, GuidValue(kPrefix, kWriter), true)},
                                              true))
                   .Data(kPublicationsWriter, 2,
                         ParameterListPayload({Parameter(0x0005, CdrString("U", true), true),
                                               Parameter(0x0007, CdrString(binary, true), true),
                                               Parameter(0x005a, GuidValue(kPrefix, kWriter + 0x100), true)},
                                              true))
                   .Message(),
               WriterData({1})[0]});
    engine.DissectRecordingFile("names.pcap", true);
    ASSERT_EQ(Seqs(listener), (std::multiset<uint64_t>{1}));

    const std::regex record(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+\] \[0x[0-9a-f]+\] )"
                            R"(\[(trace|debug|info|warning|error|fatal)\] \[\d+\] .*$)");
    size_t lines = 0;
    size_t forgedQuoted = 0;
    size_t binaryQuoted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(environment.WorkDir())) {
        if (entry.path().extension() != ".log") {
            continue;
        }
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line); ++lines) {
            EXPECT_TRUE(std::regex_match(line, record)) << line;
            forgedQuoted +=
                line.find("T\\n[2026-01-01 00:00:00.000000] [0x00007f0000000001] [fatal] [1] FORGED LINE") !=
                std::string::npos;
            binaryQuoted += line.find("No\\x01Such\\rType\\xff\\xc3\xc3\xa9") != std::string::npos;
        }
    }
    EXPECT_GT(lines, 0u);
    EXPECT_GT(forgedQuoted, 0u);
    EXPECT_GT(binaryQuoted, 0u);
}

// Faults that traffic can repeat at will are reported the first few times per reason and source, and the others
// counted in the file's summary: participant announcements whose domain id has the wrong length.
TEST_F(HostileCaptureTest, RepeatedFaultsOfAnnouncementsAreLoggedAFewTimesAndCounted) {
    SKIP_UNLESS_LOGGED(Zendrix::error);
    std::vector<Bytes> messages;
    for (uint64_t sn = 1; sn <= 10; ++sn) {
        messages.push_back(
            RtpsMessage(kPrefix)
                .Data(kParticipantWriter, sn,
                      ParameterListPayload(
                          {Parameter(0x000f, {7, 0}, true), Parameter(0x0050, GuidValue(kPrefix, 0x1c1), true)}, true))
                .Message());
    }
    WritePcap("faults.pcap", messages);
    CapturedLog log;
    engine.DissectRecordingFile("faults.pcap", true);
    size_t domainIdErrors = 0;
    std::string summary;
    const std::string path = (std::filesystem::current_path() / "faults.pcap").string();
    for (const auto& record : log.Records()) {
        domainIdErrors +=
            record.message.rfind("Dissected a Data(p) message with PID_DOMAIN_ID not equal to 4 bytes", 0) == 0;
        if (record.message.rfind("Dissected " + path + ": ", 0) == 0) {
            summary = record.message;
        }
    }
    EXPECT_EQ(domainIdErrors, 3u);
    const std::string tail = "; 7 more warnings of malformed traffic not logged";
    ASSERT_GE(summary.size(), tail.size()) << summary;
    EXPECT_EQ(summary.substr(summary.size() - tail.size()), tail);
}

struct EndCase {
    const char* name;
    uint8_t statusFlags;
    bool removes;
};

class ParticipantEndTest : public HostileCaptureTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ParticipantEndTest, RemovesTheParticipantsRecords) {
    WritePcap("announced.pcap", {RtpsMessage(kPrefix).Data(kParticipantWriter, 1, ParticipantAnnouncement()).Message(),
                                 RtpsMessage(kPrefix).Data(kPublicationsWriter, 1, WriterAnnouncement()).Message()});
    engine.DissectRecordingFile("announced.pcap", true);
    ASSERT_EQ(engine.GetDiscoveredWritersInfo().size(), 1u);

    WritePcap("ended.pcap", {ParticipantEnd(GetParam().statusFlags), WriterData({1})[0]});
    engine.DissectRecordingFile("ended.pcap", true);
    EXPECT_EQ(engine.GetDiscoveredWritersInfo().size(), GetParam().removes ? 0u : 1u);
    EXPECT_EQ(listener.UserJson().size(), GetParam().removes ? 0u : 1u)
        << "the data of an ended participant's writer has no type any more";
    // Announced again, it is known again.
    engine.DissectRecordingFile("announced.pcap", true);
    EXPECT_EQ(engine.GetDiscoveredWritersInfo().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ends, ParticipantEndTest,
                         ::testing::Values(EndCase{"Disposed", 0x01, true}, EndCase{"Unregistered", 0x02, true},
                                           EndCase{"Both", 0x03, true}, EndCase{"NoStatus", 0x00, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

struct LeaseCase {
    const char* name;
    int32_t seconds; // 0x7fffffff: infinite
    bool removes;
};

class ParticipantLeaseTest : public HostileCaptureTest, public ::testing::WithParamInterface<LeaseCase> {};

TEST_P(ParticipantLeaseTest, AParticipantSilentBeyondItsLeaseLosesItsRecords) {
    Bytes lease;
    PutU32(lease, static_cast<uint32_t>(GetParam().seconds), true);
    PutU32(lease, 0, true);
    const Bytes announcement = ParameterListPayload({Parameter(0x0050, GuidValue(kPrefix, 0x000001c1), true),
                                                     Parameter(0x0002, lease, true)},
                                                    true);
    constexpr std::array<uint8_t, 12> other{0x01, 0x0f, 0x00, 0x0b, 9, 9, 9, 9, 9, 9, 9, 9};
    const Bytes otherAnnouncement =
        ParameterListPayload({Parameter(0x0050, GuidValue(other, 0x000001c1), true)}, true);
    // WritePcap captures one message a second from the same start: the participant and its writer first, then,
    // eight seconds into a second file, another participant's announcement.
    WritePcap("announced.pcap", {RtpsMessage(kPrefix).Data(kParticipantWriter, 1, announcement).Message(),
                                 RtpsMessage(kPrefix).Data(kPublicationsWriter, 1, WriterAnnouncement()).Message()});
    engine.DissectRecordingFile("announced.pcap", true);
    ASSERT_EQ(engine.GetDiscoveredWritersInfo().size(), 1u);
    std::vector<Bytes> later(8, RtpsMessage(other).InfoTs(1800000000, 0).Message());
    later.push_back(RtpsMessage(other).Data(kParticipantWriter, 1, otherAnnouncement).Message());
    WritePcap("later.pcap", later);
    engine.DissectRecordingFile("later.pcap", true);
    EXPECT_EQ(engine.GetDiscoveredWritersInfo().size(), GetParam().removes ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Leases, ParticipantLeaseTest,
                         ::testing::Values(LeaseCase{"Over", 5, true}, LeaseCase{"Running", 20, false},
                                           LeaseCase{"Infinite", 0x7fffffff, false}),
                         [](const ::testing::TestParamInfo<LeaseCase>& info) { return info.param.name; });

// Starts a non-blocking dissection of `path` from its first user-data handler.
class StartingListener : public CollectingListener {
public:
    StartingListener(Orvanta& engine, std::string path) : m_engine(engine), m_path(std::move(path)) {}
    void OnUserDataJson(const std::string& json) override {
        CollectingListener::OnUserDataJson(json);
        if (!m_started.exchange(true)) {
            m_engine.DissectRecordingFile(m_path, false);
        }
    }

private:
    Orvanta& m_engine;
    std::string m_path;
    std::atomic<bool> m_started{false};
};

TEST_F(HostileCaptureTest, HandlerStartsADissectionWhileTheHostWaitsForOne) {
    engine.AddWriterDiscoveryData(kWriterGuid, "T", "KeyedSeq");
    WritePcap("started.pcap", WriterData({101, 102, 103, 104, 105, 106}));
    StartingListener starting(engine, "started.pcap");
    engine.UnbindListener();
    engine.BindListener(&starting, CollectingListener::ALL_OUTPUTS);
    auto blocking = std::async(std::launch::async, [&] { engine.DissectRecordingFile(ShippedCapture(), true); });
    if (blocking.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the blocking dissection did not return";
        std::_Exit(1); // a deadlocked engine cannot be shut down
    }
    blocking.get();
    engine.DissectRecordingFile(ShippedCapture(), true); // waits for the handler's dissection too
    EXPECT_EQ(starting.UserJson().size(), 18u);
}

// Destroys the engine it is bound to from its first user-data handler.
class DestroyingListener : public CollectingListener {
public:
    explicit DestroyingListener(Orvanta* engine) : m_engine(engine) {}
    void OnUserDataJson(const std::string& json) override {
        CollectingListener::OnUserDataJson(json);
        if (Orvanta* engine = m_engine.exchange(nullptr)) {
            delete engine;
            m_returned = true;
        }
    }
    std::atomic<bool> m_returned{false};

private:
    std::atomic<Orvanta*> m_engine;
};

TEST(HostileCaptureLifecycleTest, EngineDestroyedFromItsOwnHandlerShutsDown) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    EngineTestEnvironment environment;
    CapturedLog log;
    auto* engine = new Orvanta;
    engine->Init(RecordDissection());
    DestroyingListener listener(engine);
    engine->BindListener(&listener, CollectingListener::ALL_OUTPUTS);
    engine->Run();
    engine->DissectRecordingFile(ShippedCapture(), false);
    bool shutDown = false;
    for (int poll = 0; poll < 600 && !shutDown; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shutDown = log.Count("info", "Orvanta successfully shut down") == 1;
    }
    EXPECT_TRUE(listener.m_returned);
    EXPECT_TRUE(shutDown) << "the engine's teardown finished on another thread";
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the teardown thread releases the engine last
    EXPECT_EQ(log.Count("warning",
                        "Orvanta destroyed from a listener handler of its own engine: it shuts down on another thread"),
              1u);
}

} // namespace

// Samples whose type declares more than their payload holds: each is refused at once with the decoder's reason,
// before what the type declares is allocated, and a sample of another writer on the same engine still arrives.
TEST(HostileDeclaredSizeTest, SamplesThePayloadCannotHoldAreRefusedAtOnce) {
    SKIP_UNLESS_LOGGED(Zendrix::error);
    Bytes lengthClaim = KeyedSeqPayload(1, 0, {});
    lengthClaim[12] = lengthClaim[13] = lengthClaim[14] = 0xff;
    lengthClaim[15] = 0x7f; // a sequence of 2147483647 octets, little endian
    const std::string declaredArray = "Cannot decode a 'KeyedSeq' sample from CDR: its values take 2147483655 bytes, "
                                      "which run past the end (12 bytes left) at byte offset 4";
    const struct {
        const char* situation;
        std::string baggage; // the attributes of KeyedSeq's member baggage
        ByteArrayFormat bytes;
        CharArrayFormat chars;
        Bytes payload;
        std::string error; // part of the logged error
    } cases[] = {
        {"octet array of 2147483647 written as one text", R"(type="byte" arrayDimensions="2147483647")",
         ByteArrayFormat::BUFFER, CharArrayFormat::BYTE, KeyedSeqPayload(1, 0, {}), declaredArray},
        {"char array of 2147483647 written as one text", R"(type="char8" arrayDimensions="2147483647")",
         ByteArrayFormat::ELEMENT, CharArrayFormat::STRING, KeyedSeqPayload(1, 0, {}), declaredArray},
        {"octet array of 2147483647 with a payload of 8000 octets", R"(type="byte" arrayDimensions="2147483647")",
         ByteArrayFormat::BUFFER, CharArrayFormat::BYTE, KeyedSeqPayload(1, 0, Bytes(8000, 0xab)),
         "Cannot decode a 'KeyedSeq' sample from CDR: its values take 2147483655 bytes, which run past the end "
         "(8012 bytes left) at byte offset 4"},
        {"sequence claiming 2147483647 octets", R"(type="byte" sequenceMaxLength="-1")", ByteArrayFormat::BUFFER,
         CharArrayFormat::BYTE, lengthClaim,
         "Cannot decode a 'KeyedSeq' sample from CDR: member 'baggage': sequence length 2147483647 needs at least "
         "2147483647 bytes, 0 left at byte offset 16"},
    };
    EngineTestEnvironment environment;
    for (const auto& c : cases) {
        const std::filesystem::path types = environment.WorkDir() / "declared_sizes.xml";
        std::ofstream(types) << "<?xml version=\"1.0\"?>\n<types>\n"
                             << "<struct name=\"KeyedSeq\" extensibility=\"final\"><member name=\"seq\" type=\"uint32\"/>"
                             << "<member name=\"keyval\" type=\"uint32\" key=\"true\"/><member name=\"baggage\" "
                             << c.baggage << "/></struct>\n"
                             << "<struct name=\"OneULong\" extensibility=\"final\"><member name=\"seq\" "
                             << "type=\"uint32\"/></struct>\n</types>\n";
        EngineConfiguration configuration = RecordDissection();
        configuration.ddsConfigurationFilesPath = {types.string()};
        configuration.byteArrayOutputFormat = c.bytes;
        configuration.charArrayOutputFormat = c.chars;
        CollectingListener listener;
        Orvanta engine;
        engine.Init(configuration);
        engine.BindListener(&listener, CollectingListener::ALL_OUTPUTS);
        engine.Run();
        engine.AddWriterDiscoveryData(kWriterGuid, "T", "KeyedSeq");
        engine.AddWriterDiscoveryData(kPrefixText + "00000202", "U", "OneULong");
        CapturedLog log;
        WritePcap("declared.pcap", {RtpsMessage(kPrefix).Data(kWriter, 1, c.payload).Message()});
        engine.DissectRecordingFile("declared.pcap", true);
        EXPECT_TRUE(listener.UserJson().empty()) << c.situation;
        const std::string expected = " Error converting buffer to sample. Discarding message. Error = " + c.error;
        EXPECT_EQ(log.Count("error", expected), 1u) << c.situation << ": no record " << expected;

        WritePcap("good.pcap", {RtpsMessage(kPrefix).Data(0x202, 1, KeyedSeqPayload(7, 0, {})).Message()});
        engine.DissectRecordingFile("good.pcap", true);
        ASSERT_EQ(listener.UserJson().size(), 1u) << c.situation;
        EXPECT_EQ(listener.UserJson()[0]["SampleData"]["seq"], 7) << c.situation;
        engine.Shutdown();
    }
}
