// RECORD_DISSECTION of captures recorded from Cyclone DDS ddsperf peers, through the public class: discovery samples
// of the participants, writers and readers, and the KeyedSeq samples of the data writer, with the values the peers
// sent (see tests/data/capture/ddsperf_keyedseq.expected, tshark's reading of the same file).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Orvanta.h"
#include "support/CapturedLog.h"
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
        EXPECT_LT(info["source_timestamp_microsec"].get<int64_t>(), info["reception_timestamp_microsec"].get<int64_t>());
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

INSTANTIATE_TEST_SUITE_P(PoolSizes, RecordDissectionTest, ::testing::Values(1u, 4u));

} // namespace
