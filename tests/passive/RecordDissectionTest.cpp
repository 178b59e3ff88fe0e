// RECORD_DISSECTION of captures recorded from Cyclone DDS ddsperf peers, through the public class: discovery samples
// of the participants, writers and readers, and the KeyedSeq samples of the data writer, with the values the peers
// sent (see tests/data/capture/ddsperf_keyedseq.expected, tshark's reading of the same file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/capture/CaptureBytes.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"

using namespace Zendrix;

namespace {

std::string CapturePath(const std::string& name) {
    return (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / name).string();
}

EngineConfiguration RecordDissectionConfiguration(uint64_t threads) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.threadPoolSize = threads;
    configuration.enableJsonOutput = true;
    configuration.enableMapOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    return configuration;
}

// The data writer of ddsperf's KeyedSeq samples in ddsperf_keyedseq.pcap.
const std::string kDataWriterGuid = "0110ebddcfdb1aca9b5ee70600000b02";

class RecordDissectionTest : public ::testing::TestWithParam<uint64_t> {
protected:
    void SetUp() override {
        engine.Init(RecordDissectionConfiguration(GetParam()));
        engine.BindListener(&listener, CollectingListener::ALL_OUTPUTS);
        engine.Run();
    }
    void TearDown() override { engine.Shutdown(); }

    EngineTestEnvironment environment;
    CollectingListener listener;
    Orvanta engine;
};

TEST_P(RecordDissectionTest, DdsperfCaptureYieldsDiscoveryAndKeyedSeqSamples) {
    engine.DissectRecordingFile(CapturePath("ddsperf_keyedseq.pcap"), true);

    // Every Data(p), Data(w) and Data(r) that carries data, as tshark counts them.
    const auto participants = listener.DiscoveryOfTopic("ParticipantDiscovery");
    ASSERT_EQ(participants.size(), 38u);
    std::set<std::string> participantGuids;
    for (const auto& sample : participants) {
        EXPECT_EQ(sample["SampleData"]["domain_id"], 0);
        EXPECT_EQ(sample["SampleData"]["protocol_version"], "2.1");
        EXPECT_EQ(sample["SampleData"]["product_version"], "0.0.0.0");
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["domain_id"], 0);
        participantGuids.insert(sample["SampleData"]["entity_guid"]);
    }
    EXPECT_EQ(participantGuids, (std::set<std::string>{"0x011017322de0e7562e9d017c000001c1",
                                                      "0x0110ebddcfdb1aca9b5ee706000001c1"}));

    const auto writers = listener.DiscoveryOfTopic("DataWriterEndpointDiscovery");
    const auto readers = listener.DiscoveryOfTopic("DataReaderEndpointDiscovery");
    EXPECT_EQ(writers.size(), 9u);
    EXPECT_EQ(readers.size(), 5u);
    bool sawDataWriter = false;
    for (const auto& sample : writers) {
        const auto& data = sample["SampleData"];
        EXPECT_EQ(data["entity_name"], data["topic_name"].get<std::string>() + "_DW");
        if (data["entity_guid"] == "0x" + kDataWriterGuid) {
            sawDataWriter = true;
            EXPECT_EQ(data["topic_name"], "DDSPerfRDataKS");
            EXPECT_EQ(data["type_name"], "KeyedSeq");
        }
    }
    EXPECT_TRUE(sawDataWriter);

    // The six KeyedSeq samples of the data writer (writer sequence numbers 1 to 6): ddsperf counts seq from 0, keyval
    // 0, and a 100-byte sample carries 88 bytes of baggage, each 0xee. They may arrive in any order.
    const auto samples = listener.UserJson();
    ASSERT_EQ(samples.size(), 6u);
    std::set<uint64_t> seqs;
    for (const auto& sample : samples) {
        const auto& info = sample["SampleMetaData"]["DDSSampleInfo"];
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["topic_name"], "DDSPerfRDataKS");
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["domain_id"], 0);
        EXPECT_EQ(sample["SampleData"]["keyval"], 0);
        EXPECT_EQ(sample["SampleData"]["baggage"], nlohmann::json(std::vector<int>(88, 0xee)));
        const uint64_t seq = sample["SampleData"]["seq"].get<uint64_t>();
        seqs.insert(seq);
        EXPECT_EQ(info["publication_sequence_number"], seq + 1);
        EXPECT_EQ(info["publication_handle"], "0x" + kDataWriterGuid);
        EXPECT_LT(info["source_timestamp_microsec"].get<int64_t>(),
                  info["reception_timestamp_microsec"].get<int64_t>());
        EXPECT_EQ(sample["SampleMetaData"]["PassiveMetaData"]["UDPHeader"]["src_port"], 42050);
    }
    EXPECT_EQ(seqs, (std::set<uint64_t>{0, 1, 2, 3, 4, 5}));
    const auto maps = listener.UserMaps();
    ASSERT_EQ(maps.size(), 6u);
    for (const auto& values : maps) {
        EXPECT_EQ(values.at("SampleMetaData.CommonMetaData.topic_name"), "DDSPerfRDataKS");
        EXPECT_EQ(values.at("SampleMetaData.PassiveMetaData.IPHeader.src_ip"), "127.0.0.1");
        EXPECT_EQ(values.at("SampleData.baggage[87]"), "238");
    }

    const std::vector<WriterInfo> discovered = engine.GetDiscoveredWritersInfo();
    bool listed = false;
    for (const WriterInfo& writer : discovered) {
        EXPECT_EQ(writer.entityFullName, "Publisher::" + writer.entityName);
        listed = listed || (writer.GUID == kDataWriterGuid && writer.typeName == "KeyedSeq");
    }
    EXPECT_TRUE(listed);
}

// Samples of 4,000 bytes that crossed lo (MTU 1500) as three IPv4 fragments each: reassembled, then decoded.
TEST_P(RecordDissectionTest, ReassembledDatagramsAreDecoded) {
    engine.DissectRecordingFile(CapturePath("ddsperf_ipfragments.pcap"), true);
    const auto samples = listener.UserJson();
    ASSERT_EQ(samples.size(), 3u);
    std::set<uint64_t> seqs;
    for (const auto& sample : samples) {
        seqs.insert(sample["SampleData"]["seq"].get<uint64_t>());
        EXPECT_EQ(sample["SampleData"]["baggage"], nlohmann::json(std::vector<int>(3988, 0xee)));
        // The metadata reports the IPv4 header of the frame that completed the datagram.
        EXPECT_EQ(sample["SampleMetaData"]["PassiveMetaData"]["IPHeader"]["more_fragments_flag"], 0);
        EXPECT_GT(sample["SampleMetaData"]["PassiveMetaData"]["IPHeader"]["fragment_offset"], 0);
        EXPECT_EQ(sample["SampleMetaData"]["PassiveMetaData"]["UDPHeader"]["length"], 4100);
    }
    EXPECT_EQ(seqs, (std::set<uint64_t>{0, 1, 2}));
    EXPECT_EQ(listener.DiscoveryOfTopic("DataWriterEndpointDiscovery").size(), 10u);
}

// The same capture without the writers' announcements (drop-publications.py): their data has no type to be decoded
// with until the host declares the writer.
TEST_P(RecordDissectionTest, UnannouncedWriterIsDecodedOnceTheHostDeclaresIt) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    {
        CapturedLog log;
        engine.DissectRecordingFile(CapturePath("ddsperf_keyedseq_nopublications.pcap"), true);
        EXPECT_TRUE(listener.UserJson().empty());
        EXPECT_TRUE(listener.DiscoveryOfTopic("DataWriterEndpointDiscovery").empty());
        EXPECT_EQ(log.Count("warning", "No DataWriter matches the UserData RTPS message #1 from Writer GUID 0x" +
                                           kDataWriterGuid + ". Make sure that Discovery messages are properly routed"),
                  1u);
    }

    engine.AddWriterDiscoveryData(kDataWriterGuid, "DDSPerfRDataKS", "KeyedSeq");
    engine.DissectRecordingFile(CapturePath("ddsperf_keyedseq_nopublications.pcap"), true);
    const auto samples = listener.UserJson();
    ASSERT_EQ(samples.size(), 6u);
    for (const auto& sample : samples) {
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["topic_name"], "DDSPerfRDataKS");
        // The writer's participant was announced, so its domain is known.
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["domain_id"], 0);
    }
    const std::vector<WriterInfo> writers = engine.GetDiscoveredWritersInfo();
    ASSERT_EQ(writers.size(), 1u);
    EXPECT_EQ(writers[0].GUID, kDataWriterGuid);
    EXPECT_EQ(writers[0].entityName, "");
    EXPECT_EQ(writers[0].parentName, "Publisher");
    EXPECT_EQ(writers[0].entityFullName, "Publisher::");
    EXPECT_EQ(writers[0].topicName, "DDSPerfRDataKS");
    EXPECT_EQ(writers[0].typeName, "KeyedSeq");
}

TEST_P(RecordDissectionTest, HostDeclaredWritersAreChecked) {
    const std::string prefix = "Error adding Writer discovery data. Error = ";
    const std::string missing = "Cannot find minimal required information (TopicName / TypeName / EntityID) in Data(w) "
                                "message. Ignoring entity.";
    const struct {
        std::string guid, topic, type, expected;
    } rows[] = {
        {"0x" + kDataWriterGuid.substr(2), "T", "KeyedSeq", prefix + "Invalid input string"},
        {"zz", "T", "KeyedSeq", prefix + "Invalid input string"},
        {kDataWriterGuid + "00", "T", "KeyedSeq", prefix + "Invalid input string"},
        {kDataWriterGuid, "", "KeyedSeq", prefix + missing},
        {kDataWriterGuid, "T", "", prefix + missing},
        {"", "T", "KeyedSeq", prefix + missing},
        {kDataWriterGuid, "T", "NoSuchType", prefix + "Cannot find a matching TypeDefintion in DDS Type for TypeName = "
                                                      "NoSuchType"},
    };
    for (const auto& row : rows) {
        const std::string error = ErrorOf([&] { engine.AddWriterDiscoveryData(row.guid, row.topic, row.type); });
        EXPECT_EQ(error.substr(0, row.expected.size()), row.expected)
            << row.guid << " " << row.topic << " " << row.type;
    }
    EXPECT_TRUE(engine.GetDiscoveredWritersInfo().empty());
    // An odd digit at the end is ignored; fewer digits leave the entity id 0.
    engine.AddWriterDiscoveryData(kDataWriterGuid + "f", "T", "KeyedSeq");
    engine.AddWriterDiscoveryData("0110", "U", "KeyedSeq");
    const std::vector<WriterInfo> writers = engine.GetDiscoveredWritersInfo();
    ASSERT_EQ(writers.size(), 2u);
    EXPECT_EQ(writers[0].GUID, "0110"); // key (0x1001, 0, 0, 0) sorts first
    EXPECT_EQ(writers[1].GUID, kDataWriterGuid + "f");
}

// The counts of each summary line written for that file: what stands between "Dissected PATH: " and the first ';'.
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

// What a listener received, comparable between two readings of the same traffic: the sample data of each sample,
// user data and discovery data apart, in a stable order.
std::pair<std::multiset<std::string>, std::multiset<std::string>> SampleData(const CollectingListener& listener) {
    std::pair<std::multiset<std::string>, std::multiset<std::string>> data;
    for (const auto& sample : listener.UserJson()) {
        data.first.insert(sample["SampleData"].dump());
    }
    for (const auto& sample : listener.DiscoveryJson()) {
        data.second.insert(sample["SampleMetaData"]["CommonMetaData"]["topic_name"].dump() +
                           sample["SampleData"].dump());
    }
    return data;
}

// The frame with VLAN tags of those types (outermost first) between its addresses and its EtherType.
Bytes Tagged(Bytes frame, const std::vector<uint16_t>& tagTypes) {
    Bytes tags;
    for (const uint16_t type : tagTypes) {
        tags.insert(tags.end(), {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0x00, 0x2a});
    }
    frame.insert(frame.begin() + 12, tags.begin(), tags.end());
    return frame;
}

// Samples sent as DATA_FRAG are not reassembled: the file's summary counts each once (the number of distinct
// samples whose fragments tshark reads in the capture), whatever number of submessages and datagrams carried it.
TEST_P(RecordDissectionTest, FragmentedSamplesAreCountedInTheSummary) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    const struct {
        const char* capture;
        const char* counts;
    } rows[] = {
        {"ddsperf_datafrag.pcap", "0 user samples, 0 dropped, 3 fragmented samples skipped (DATA_FRAG)"},
        {"ddsperf_datafrag100k.pcap", "0 user samples, 0 dropped, 2 fragmented samples skipped (DATA_FRAG)"},
    };
    for (const auto& row : rows) {
        CapturedLog log;
        engine.DissectRecordingFile(CapturePath(row.capture), true);
        EXPECT_EQ(SummaryCounts(log, CapturePath(row.capture)), std::vector<std::string>{row.counts}) << row.capture;
        EXPECT_TRUE(listener.UserJson().empty());
    }
}

// Captures from switch mirror ports: the shipped capture with every frame VLAN-tagged (one tag, QinQ), or with an
// IPv6 frame (the same bytes under EtherType 0x86dd) behind every frame, gives the samples of the untagged file, and
// the summary counts the frames that are not IPv4.
TEST_P(RecordDissectionTest, VlanTaggedCaptureGivesTheUntaggedSamples) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    const std::vector<CapturedFrame> untagged = ReadPcap(CapturePath("ddsperf_keyedseq.pcap"));
    engine.DissectRecordingFile(CapturePath("ddsperf_keyedseq.pcap"), true);
    const auto expected = SampleData(listener);
    ASSERT_EQ(expected.first.size(), 6u);
    ASSERT_EQ(expected.second.size(), 52u);
    const struct {
        const char* name;
        std::vector<uint16_t> tags;
        bool ipv6Copies;
    } rows[] = {{"dot1q", {0x8100}, false}, {"qinq", {0x88a8, 0x8100}, false}, {"ipv6 copies", {0x8100}, true}};
    for (const auto& row : rows) {
        std::vector<CapturedFrame> frames;
        for (const CapturedFrame& frame : untagged) {
            frames.push_back({Tagged(frame.bytes, row.tags), frame.seconds, frame.micros});
            if (row.ipv6Copies) {
                CapturedFrame ipv6 = frame;
                ipv6.bytes[12] = 0x86;
                ipv6.bytes[13] = 0xdd;
                frames.push_back(ipv6);
            }
        }
        const std::string path = (std::filesystem::current_path() / "tagged.pcap").string();
        WritePcap(path, frames);
        CollectingListener tagged;
        engine.BindListener(&tagged, CollectingListener::ALL_OUTPUTS);
        CapturedLog log;
        engine.DissectRecordingFile(path, true);
        EXPECT_EQ(SampleData(tagged), expected) << row.name;
        const std::string notIpv4 = row.ipv6Copies ? ", " + std::to_string(untagged.size()) + " frames not IPv4" : "";
        EXPECT_EQ(SummaryCounts(log, path), std::vector<std::string>{"6 user samples, 0 dropped" + notIpv4})
            << row.name;
    }
}

// A mirror port that copies every frame: twenty copies of one IPv4 fragment. The first three duplicates are
// reported, the others counted in the file's summary.
TEST_P(RecordDissectionTest, DuplicateFragmentsAreLoggedAFewTimesAndCounted) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    const Bytes fragment = FragmentFrames(Ipv4Fields{}, UdpDatagram(Bytes(3000, 0x5a)), 1480)[0];
    const std::string path = (std::filesystem::current_path() / "copies.pcap").string();
    WritePcap(path, std::vector<CapturedFrame>(20, CapturedFrame{fragment}));
    CapturedLog log;
    engine.DissectRecordingFile(path, true);
    EXPECT_EQ(log.Count("warning", "received a duplicate IP fragment with ID 4660. Verify proper Tap / PortMirror "
                                   "configuration"),
              3u);
    const std::string tail = "; 16 more warnings of malformed traffic not logged";
    size_t summaries = 0;
    for (const auto& record : log.Records()) {
        const std::string& text = record.message;
        summaries += text.rfind("Dissected " + path + ": ", 0) == 0 && text.size() >= tail.size() &&
                     text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    EXPECT_EQ(summaries, 1u);
}

// A discovery handler that fails, whatever it throws, costs that one call: the user samples, the map handler of the
// same samples and a later dissection are delivered in full, and the summary counts the failures.
TEST_P(RecordDissectionTest, FailingHandlerCostsOnlyItsOwnCall) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    struct ThrowingListener : CollectingListener {
        explicit ThrowingListener(std::function<void()> fail) : fail(std::move(fail)) {}
        void OnDiscoveryDataJson(const std::string&) override { fail(); }
        std::function<void()> fail;
    };
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string logged;
    } rows[] = {
        {"int", [] { throw 42; },
         "The listener's OnDiscoveryDataJson failed with an exception that is not a std::exception"},
        {"std", [] { throw std::runtime_error("no room"); }, "The listener's OnDiscoveryDataJson failed: no room"},
    };
    const std::string path = CapturePath("ddsperf_keyedseq.pcap");
    for (const auto& row : rows) {
        ThrowingListener throwing(row.fail);
        engine.BindListener(&throwing, CollectingListener::ALL_OUTPUTS);
        for (int run = 0; run < 2; ++run) {
            CapturedLog log;
            engine.DissectRecordingFile(path, true);
            EXPECT_EQ(SummaryCounts(log, path),
                      std::vector<std::string>{"6 user samples, 0 dropped, 52 handler errors"})
                << row.name << " run " << run;
            EXPECT_EQ(log.Count("error", row.logged), 52u) << row.name;
        }
        EXPECT_EQ(throwing.UserJson().size(), 12u) << row.name;
        EXPECT_EQ(throwing.UserMaps().size(), 12u) << row.name;
        EXPECT_EQ(throwing.DiscoveryMaps().size(), 104u) << row.name;
    }
}

TEST_P(RecordDissectionTest, CaptureFilesAreChecked) {
    std::filesystem::create_directory("folder.pcap");
    std::ofstream("upper.PCAP") << "x";
    std::ofstream("archive.pcap.gz") << "x";
    std::ofstream(".pcap") << "x";
    const std::string prefix = "PassiveEngine::DissectRecordingFile Error : DissectRecordingFile";
    const struct {
        std::string path, expected;
    } rows[] = {
        {"missing.pcap", prefix + "missing.pcap doesn't exist."},
        {"folder.pcap", prefix + "folder.pcap is not a file."},
        {"upper.PCAP", prefix + "upper.PCAP is not a pcap file."},
        {"archive.pcap.gz", prefix + "archive.pcap.gz is not a pcap file."},
        {".pcap", prefix + ".pcap is not a pcap file."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ErrorOf([&] { engine.DissectRecordingFile(row.path, true); }), row.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(PoolSizes, RecordDissectionTest, ::testing::Values(1u, 4u));

// A Cyclone DDS peer's union whose discriminator selects no case (legal DDS data, see
// tests/data/capture/record-union-no-case.sh): the sample is kept with the union as its discriminator alone, and
// the samples around it, whose unions select a case, come out as ever.
TEST(RecordDissectionOfUnions, DiscriminatorThatSelectsNoCaseKeepsTheSample) {
    EngineTestEnvironment environment;
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.enableJsonOutput = true;
    configuration.enableMapOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "union_peer" / "union_peer_types.xml").string()};
    CollectingListener listener;
    Orvanta engine;
    engine.Init(configuration);
    engine.BindListener(&listener, CollectingListener::ALL_OUTPUTS);
    engine.Run();
    CapturedLog log;
    engine.DissectRecordingFile(CapturePath("union_no_case.pcap"), true);
    engine.Shutdown();

    // The values union_no_case.cyclone-reader.txt lists, as Cyclone's own reader read them.
    const std::vector<nlohmann::json> expected = {
        nlohmann::json::parse(R"({"id":1,"pick":{"discriminator":1,"a":7},"sentinel":225})"),
        nlohmann::json::parse(R"({"id":2,"pick":{"discriminator":0},"sentinel":226})"),
        nlohmann::json::parse(R"({"id":3,"pick":{"discriminator":2,"b":"two"},"sentinel":227})")};
    std::vector<nlohmann::json> received;
    for (const auto& sample : listener.UserJson()) {
        received.push_back(sample["SampleData"]);
    }
    EXPECT_EQ(received, expected);
    const auto maps = listener.UserMaps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[1].at("SampleData.pick.discriminator"), "0");
    EXPECT_EQ(maps[1].count("SampleData.pick.a"), 0u);
    EXPECT_EQ(maps[1].at("SampleData.sentinel"), "226");
    if (Logger::IsEnabled(Zendrix::warning)) {
        EXPECT_EQ(log.Count("warning", "Union discriminator 0 selects no case of union pick.discriminator; the union "
                                       "is written with its discriminator alone"),
                  1u);
    }
}

} // namespace
