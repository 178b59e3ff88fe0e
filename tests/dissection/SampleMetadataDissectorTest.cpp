// The "SampleMetaData" part of a sample, whole, for a sample of the active engine and for a captured one (whose
// sample information comes from the RTPS message, and which adds the IPv4 and UDP headers).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "dissection/SampleMetadata.h"
#include "passive/capture/RTPSUserDataMessage.h"
#include "support/dissection/SampleFixture.h"

using namespace platform;
using test_dissection::MakeConfig;
using test_dissection::TestProcessor;

namespace {

using Map = std::map<std::string, std::string>;

// A GUID is written as 0x and 32 hex digits for its 16 bytes. The writer's is the 12 prefix bytes
// 01 to 0c that CapturedMessage sets, followed by the writer id 00000102.
const std::string ZERO_GUID = "0x00000000000000000000000000000000";
const std::string WRITER_GUID = "0x0102030405060708090a0b0c00000102";

// Runs the test in UTC, so that the ISO-8601 texts do not depend on the machine's zone.
class SampleMetadataTest : public testing::Test {
protected:
    // Remembers the caller's zone before overwriting it. The value is copied into a string at
    // once, because the pointer from getenv may no longer hold the old text after setenv.
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        m_savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // The C library reads TZ again here. Without the call, a zone it had already loaded could
        // stay in use for the time conversions.
        tzset();
    }
    // Puts the environment back for the tests that run later in the same process. A zone that was
    // set, even to an empty text, is set again, while one that was not set is removed, as the two
    // mean different things to the C library.
    void TearDown() override {
        if (m_savedZone) {
            setenv("TZ", m_savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // One INT32 member is enough here, as the tests look at the metadata. A DynamicData left unset
    // gives {"v":0} and takes 4 bytes in the sample buffer.
    static TypePtr Type() {
        return MakeStruct("Demo::Tiny", nullptr, {{"v", MakePrimitive(TypeKind::INT32)}});
    }

    // Picks the metadata out of the flat map by key prefix, so entries of the data itself, such as
    // that of v, do not disturb the comparisons and counts. The result is a copy that does not
    // depend on the sample.
    static Map MetadataEntries(const DDSSample& sample) {
        Map entries;
        for (const auto& [key, value] : sample.m_outputter.m_outputMap) {
            if (key.starts_with("SampleMetaData.")) entries.emplace(key, value);
        }
        return entries;
    }

    // A DATA submessage of writer 01..0c/00000102, sequence number 5, after an INFO_TS, captured at
    // 1700000005.000250 in a 300-byte datagram from 127.0.0.1:7400 to 10.0.0.255:7401.
    static std::shared_ptr<RTPSUserDataMessage> CapturedMessage() {
        // The bytes are in network order: 0x45 is version 4 with a header of 5 words, thus 20
        // bytes; 0x012c is the total length 300; 0x1234 is identification 4660; 0x4000 sets only
        // the don't-fragment flag and leaves offset 0. Then come TTL 64, protocol 17 for UDP,
        // checksum 0xabcd, which is 43981, and the two addresses.
        const osi_ip_header ip{{0x45, 0x00, 0x01, 0x2c, 0x12, 0x34, 0x40, 0x00, 64, 17, 0xab, 0xcd, 127, 0, 0, 1, 10,
                                0, 0, 255}};
        // Ports 0x1ce8 and 0x1ce9 are 7400 and 7401, length 0x0118 is 280, and checksum 0xfe01 is
        // 65025. The length agrees with the IP header above: 300 bytes less the 20 of that header.
        const osi_udp_header udp{{0x1c, 0xe8, 0x1c, 0xe9, 0x01, 0x18, 0xfe, 0x01}};
        auto rtps = std::make_shared<RTPSMessageHeader>();
        for (uint8_t i = 0; i < 12; ++i) rtps->guid_prefix[i] = static_cast<uint8_t>(i + 1);
        // In nanoseconds. The tests expect 1700000000123456 microseconds, so the last three
        // digits, 789, are cut off and not rounded up.
        rtps->source_timestamp = 1700000000123456789;
        rtps->has_source_timestamp = true;
        auto submessage = std::make_shared<RTPSUserDataMessageHeader>();
        submessage->writer_id = 0x00000102;
        submessage->writer_sn_high = 0;
        submessage->writer_sn_low = 5;
        // The capture time is given as seconds and microseconds, 1700000005 and 250, and becomes
        // the reception time 1700000005000250. The payload is left empty, since the tests hand the
        // values to Dissect as a DynamicData beside the message.
        return std::make_shared<RTPSUserDataMessage>(
            std::make_shared<PacketHeader>(1700000005, 250, 314, 314, std::chrono::system_clock::now()),
            std::make_shared<IPHeader>(&ip), std::make_shared<UDPHeader>(&udp), rtps,
            std::make_shared<std::vector<uint8_t>>(), 0, submessage);
    }

    // What the passive user-data processor does: the default sample information filled from the message.
    static SampleInfo CapturedInfo(const std::shared_ptr<RTPSUserDataMessage>& message) {
        // The holder is given the same shared object that info points to, so what
        // InitializeSampleInfo fills in is read back through info. The caller gets a copy, which
        // outlives both.
        auto info = std::make_shared<SampleInfo>(SampleInfo::Default());
        DDSSampleInfo holder(info);
        holder.InitializeSampleInfo(message);
        return *info;
    }

private:
    // Empty when TZ was not set before the test, which TearDown takes as the order to unset it.
    std::optional<std::string> m_savedZone;
};

// Without a message there is no PassiveMetaData group at all, neither in the text nor in the map.
// The whole JSON text is compared, so the order of the keys and the lack of blanks are part of
// what is checked.
TEST_F(SampleMetadataTest, ActiveSampleHasSampleInfoAndCommonMetadata) {
    auto config = MakeConfig();
    TestProcessor processor(Type(), config);
    const auto sample = processor.Dissect(DynamicData(Type()));

    // With the configuration as MakeConfig gives it, states and counters are bare numbers, while
    // times in ISO form and GUIDs are strings. The two forms of a time must agree:
    // 1700000000123456 microseconds is 22:13:20.123456 on 2023-11-14 in UTC, and the reception
    // time is 0.877044 seconds later.
    const std::string expected =
        R"({"SampleData":{"v":0},"SampleMetaData":{"DDSSampleInfo":{"sample_state":2,"view_state":1,)"
        R"("instance_state":1,"source_timestamp_microsec":1700000000123456,)"
        R"("source_timestamp_iso":"2023-11-14T22:13:20.123456+00:00",)"
        R"("reception_timestamp_microsec":1700000001000500,)"
        R"("reception_timestamp_iso":"2023-11-14T22:13:21.000500+00:00","publication_sequence_number":1,)"
        R"("reception_sequence_number":1,"instance_handle":")" + ZERO_GUID +
        R"(","publication_handle":")" + ZERO_GUID +
        R"(","disposed_generation_count":0,"no_writers_generation_count":0,"sample_rank":0,"generation_rank":0,)"
        R"("absolute_generation_rank":0,"valid_data":1,"publicationVirtualGuid":")" + ZERO_GUID +
        R"(","publication_virtual_sequence_number":0,"original_publication_virtual_guid":")" + ZERO_GUID +
        R"(","original_publication_virtual_sequence_number":0,"source_guid":")" + ZERO_GUID +
        R"(","related_source_guid":")" + ZERO_GUID + R"(","related_subscription_guid":")" + ZERO_GUID +
        R"("},"CommonMetaData":{"topic_name":"T","domain_id":0}}})";
    EXPECT_EQ(sample->m_outputter.m_sampleJson.dump(), expected);

    const std::string g = "SampleMetaData.DDSSampleInfo.";
    // The flat map does not follow the JSON form of the states: here the JSON has a plain 2 or 1,
    // but the map has number and name together. Only the sample state has its number in
    // parentheses. Comparing whole maps also catches an entry too many, so the 24 sample
    // information fields and the 2 common ones must be exactly these.
    const Map expectedMap = {
        {g + "sample_state", "(2) - NOT_READ_SAMPLE"},
        {g + "view_state", "1 - NEW_INSTANCE"},
        {g + "instance_state", "1 - ALIVE_INSTANCE"},
        {g + "source_timestamp_microsec", "1700000000123456"},
        {g + "source_timestamp_iso", "2023-11-14T22:13:20.123456+00:00"},
        {g + "reception_timestamp_microsec", "1700000001000500"},
        {g + "reception_timestamp_iso", "2023-11-14T22:13:21.000500+00:00"},
        {g + "publication_sequence_number", "1"},
        {g + "reception_sequence_number", "1"},
        {g + "instance_handle", ZERO_GUID},
        {g + "publication_handle", ZERO_GUID},
        {g + "disposed_generation_count", "0"},
        {g + "no_writers_generation_count", "0"},
        {g + "sample_rank", "0"},
        {g + "generation_rank", "0"},
        {g + "absolute_generation_rank", "0"},
        {g + "valid_data", "1"},
        {g + "publicationVirtualGuid", ZERO_GUID},
        {g + "publication_virtual_sequence_number", "0"},
        {g + "original_publication_virtual_guid", ZERO_GUID},
        {g + "original_publication_virtual_sequence_number", "0"},
        {g + "source_guid", ZERO_GUID},
        {g + "related_source_guid", ZERO_GUID},
        {g + "related_subscription_guid", ZERO_GUID},
        {"SampleMetaData.CommonMetaData.topic_name", "T"},
        {"SampleMetaData.CommonMetaData.domain_id", "0"},
    };
    EXPECT_EQ(MetadataEntries(*sample), expectedMap);
}

// Uses formats other than the defaults, so the JSON here also shows their effect: under NAME even
// counters and timestamps become quoted texts, and valid_data is "TRUE" through the STRING boolean
// format.
TEST_F(SampleMetadataTest, CapturedSampleAddsIpAndUdpHeadersAndTakesItsInformationFromTheMessage) {
    auto config = MakeConfig();
    config->m_enumOutputFormat = Zendrix::EnumFormat::NAME;
    config->m_booleanOutputFormat = Zendrix::BooleanFormat::STRING;
    TestProcessor processor(Type(), config);
    // Set before Dissect, which must carry it into CommonMetaData as domain_id.
    processor.domainId = 7;
    const auto message = CapturedMessage();
    // The message goes in twice by different ways: as the source of the IP and UDP headers, and,
    // through CapturedInfo, as the source of times, sequence numbers and GUIDs.
    const auto sample = processor.Dissect(DynamicData(Type()), message, CapturedInfo(message));

    // Sequence number 5 comes from the submessage's high part 0 and low part 5, and it fills the
    // publication number and both virtual ones. The writer's GUID likewise stands for the
    // publication handle, the virtual GUIDs, the source and the related source. What the message
    // does not supply keeps its default: the instance handle and the related subscription stay
    // zero, and the reception sequence number stays 0.
    const std::string expected =
        R"({"DDSSampleInfo":{"sample_state":"(2) - NOT_READ_SAMPLE","view_state":"NEW_INSTANCE",)"
        R"("instance_state":"ALIVE_INSTANCE","source_timestamp_microsec":"1700000000123456",)"
        R"("source_timestamp_iso":"2023-11-14T22:13:20.123456+00:00",)"
        R"("reception_timestamp_microsec":"1700000005000250",)"
        R"("reception_timestamp_iso":"2023-11-14T22:13:25.000250+00:00","publication_sequence_number":"5",)"
        R"("reception_sequence_number":"0","instance_handle":")" + ZERO_GUID +
        R"(","publication_handle":")" + WRITER_GUID +
        R"(","disposed_generation_count":"0","no_writers_generation_count":"0","sample_rank":"0",)"
        R"("generation_rank":"0","absolute_generation_rank":"0","valid_data":"TRUE","publicationVirtualGuid":")" +
        WRITER_GUID + R"(","publication_virtual_sequence_number":"5","original_publication_virtual_guid":")" +
        WRITER_GUID + R"(","original_publication_virtual_sequence_number":"5","source_guid":")" + WRITER_GUID +
        R"(","related_source_guid":")" + WRITER_GUID + R"(","related_subscription_guid":")" + ZERO_GUID +
        R"("},"CommonMetaData":{"topic_name":"T","domain_id":"7"},)"
        R"("PassiveMetaData":{"IPHeader":{"version":"4","header_length":"20","tos":"0","total_len":"300",)"
        R"("identification":"4660","dont_fragment_flag":"1","more_fragments_flag":"0","fragment_offset":"0",)"
        R"("ttl":"64","crc":"43981","src_ip":"127.0.0.1","dst_ip":"10.0.0.255"},)"
        R"("UDPHeader":{"src_port":"7400","dst_port":"7401","length":"280","crc":"65025"}}})";
    EXPECT_EQ(sample->m_outputter.m_sampleJson.at("SampleMetaData").dump(), expected);

    const Map entries = MetadataEntries(*sample);
    const std::string ip = "SampleMetaData.PassiveMetaData.IPHeader.";
    const std::string udp = "SampleMetaData.PassiveMetaData.UDPHeader.";
    // The same values as in the JSON above, each decoded from the raw header bytes in
    // CapturedMessage. The protocol byte of the IP header has no entry of its own.
    const Map expectedPassive = {
        {ip + "version", "4"},          {ip + "header_length", "20"},     {ip + "tos", "0"},
        {ip + "total_len", "300"},      {ip + "identification", "4660"},  {ip + "dont_fragment_flag", "1"},
        {ip + "more_fragments_flag", "0"}, {ip + "fragment_offset", "0"}, {ip + "ttl", "64"},
        {ip + "crc", "43981"},          {ip + "src_ip", "127.0.0.1"},     {ip + "dst_ip", "10.0.0.255"},
        {udp + "src_port", "7400"},     {udp + "dst_port", "7401"},       {udp + "length", "280"},
        {udp + "crc", "65025"}};
    // A missing key makes at throw, which fails the test, and a wrong value is reported with its
    // key.
    for (const auto& [key, value] : expectedPassive) EXPECT_EQ(entries.at(key), value) << key;
    // 24 fields of sample information, 2 common ones, 12 of the IP header and 4 of the UDP header
    // make 42. The count catches additional entries, which the loop above would pass over.
    EXPECT_EQ(entries.size(), 24u + 2u + 12u + 4u);
    // In the flat map the boolean format does apply, but the enum format does not: the view state
    // keeps number and name although the JSON, under NAME, has only the name.
    EXPECT_EQ(entries.at("SampleMetaData.DDSSampleInfo.valid_data"), "TRUE");
    EXPECT_EQ(entries.at("SampleMetaData.DDSSampleInfo.view_state"), "1 - NEW_INSTANCE");
}

// One pair of formats with the JSON expected for it. The texts are compared with dump, so quotes
// count: 1 is a number and "1" in quotes is a string.
struct StateForm {
    Zendrix::EnumFormat enumFormat;
    Zendrix::BooleanFormat booleanFormat;
    std::string sampleState, viewState, instanceState, validData, sampleRank; // JSON texts
};

// Takes the UTC handling from SampleMetadataTest and adds only the parameter interface.
// TestWithParam would bring in testing::Test a second time, as it already is a base of
// SampleMetadataTest.
class StateFormTest : public SampleMetadataTest, public testing::WithParamInterface<StateForm> {};

TEST_P(StateFormTest, StatesAndNumbersFollowTheEnumFormat) {
    const StateForm& f = GetParam();
    auto config = MakeConfig();
    config->m_enumOutputFormat = f.enumFormat;
    config->m_booleanOutputFormat = f.booleanFormat;
    TestProcessor processor(Type(), config);
    const auto sample = processor.Dissect(DynamicData(Type()));
    // A reference into the sample's own JSON, so sample has to stay alive until the last check.
    const OrderedJson& info = sample->m_outputter.m_sampleJson.at("SampleMetaData").at("DDSSampleInfo");
    EXPECT_EQ(info.at("sample_state").dump(), f.sampleState);
    EXPECT_EQ(info.at("view_state").dump(), f.viewState);
    EXPECT_EQ(info.at("instance_state").dump(), f.instanceState);
    EXPECT_EQ(info.at("valid_data").dump(), f.validData);
    EXPECT_EQ(info.at("sample_rank").dump(), f.sampleRank);
}

// The first case shows that the boolean format has no say under VALUE: STRING is asked for, yet
// valid_data is the bare number 1. Under the other two enum formats every checked field is a
// quoted text, and the boolean format chooses between "TRUE" and "1". The sample state reads the
// same under NAME and VALUE_AND_NAME, unlike the view and instance states.
INSTANTIATE_TEST_SUITE_P(
    Formats, StateFormTest,
    testing::Values(StateForm{Zendrix::EnumFormat::VALUE, Zendrix::BooleanFormat::STRING, "2", "1", "1", "1", "0"},
                    StateForm{Zendrix::EnumFormat::NAME, Zendrix::BooleanFormat::STRING,
                              R"("(2) - NOT_READ_SAMPLE")", R"("NEW_INSTANCE")", R"("ALIVE_INSTANCE")",
                              R"("TRUE")", R"("0")"},
                    StateForm{Zendrix::EnumFormat::NAME, Zendrix::BooleanFormat::NUMERIC,
                              R"("(2) - NOT_READ_SAMPLE")", R"("NEW_INSTANCE")", R"("ALIVE_INSTANCE")", R"("1")",
                              R"("0")"},
                    StateForm{Zendrix::EnumFormat::VALUE_AND_NAME, Zendrix::BooleanFormat::NUMERIC,
                              R"("(2) - NOT_READ_SAMPLE")", R"("1 - NEW_INSTANCE")", R"("1 - ALIVE_INSTANCE")",
                              R"("1")", R"("0")"}));

TEST_F(SampleMetadataTest, UnknownSourceTimeReportsTheReceptionTime) {
    auto config = MakeConfig();
    TestProcessor processor(Type(), config);
    SampleInfo info = TestProcessor::ActiveSampleInfo();
    // Seconds of -1 mark a source time that is not known. Both source fields then repeat the
    // reception time, 1700000001000500 microseconds, instead of showing a time before 1970.
    info.sourceTimestamp = {-1, 0};
    const auto sample = processor.Dissect(DynamicData(Type()), nullptr, info);
    const Map entries = MetadataEntries(*sample);
    EXPECT_EQ(entries.at("SampleMetaData.DDSSampleInfo.source_timestamp_microsec"), "1700000001000500");
    EXPECT_EQ(entries.at("SampleMetaData.DDSSampleInfo.source_timestamp_iso"), "2023-11-14T22:13:21.000500+00:00");
}

TEST_F(SampleMetadataTest, WithoutDomainIdTheKeyIsWrittenNowhere) {
    auto config = MakeConfig();
    TestProcessor processor(Type(), config);
    // An empty optional is not the same as domain 0, which the first test sees written as a value.
    // Here the key must be missing from the JSON, not null, and missing from the map as well.
    processor.domainId.reset();
    const auto sample = processor.Dissect(DynamicData(Type()));
    EXPECT_EQ(sample->m_outputter.m_sampleJson.at("SampleMetaData").at("CommonMetaData").dump(),
              R"({"topic_name":"T"})");
    EXPECT_EQ(MetadataEntries(*sample).count("SampleMetaData.CommonMetaData.domain_id"), 0u);
}

// The bit map holds FLAT_MAP alone, so no JSON is asked for. The group names still appear, with
// null in place of their fields, and PassiveMetaData keeps one level more with a null for each
// header. The map must not lose anything by this, hence the same 42 entries as with JSON on.
TEST_F(SampleMetadataTest, JsonOffLeavesTheGroupsNullAndTheMapComplete) {
    auto config = MakeConfig();
    config->m_dissectionBitMap = DissectionBitMap(DissectionBitMap::FLAT_MAP);
    TestProcessor processor(Type(), config);
    const auto message = CapturedMessage();
    const auto sample = processor.Dissect(DynamicData(Type()), message, CapturedInfo(message));
    EXPECT_EQ(sample->m_outputter.m_sampleJson.at("SampleMetaData").dump(),
              R"({"DDSSampleInfo":null,"CommonMetaData":null,"PassiveMetaData":{"IPHeader":null,"UDPHeader":null}})");
    EXPECT_EQ(MetadataEntries(*sample).size(), 24u + 2u + 12u + 4u);
}

// The metadata the engines build for a captured and for a received sample, assembled without values, equal those
// the steps above give; a fill that gives up leaves no sample.
TEST_F(SampleMetadataTest, AssembledSamplesCarryTheMetadataOfTheirKind) {
    TestProcessor processor(Type(), MakeConfig());
    // The same domain as the 7 handed to Captured below, as otherwise the assembled sample and its
    // reference would differ in domain_id.
    processor.domainId = 7;
    const auto message = CapturedMessage();
    // A filler may return nothing, as this one does, and the sample is then delivered. The one
    // further down returns false, which makes AssembleSample give back a null pointer.
    const auto withoutValues = [](const std::shared_ptr<DDSSample>&) {};
    const auto captured = processor.AssembleSample(SampleMetadata::Captured("T", 7, message), withoutValues);
    const auto capturedReference = processor.Dissect(DynamicData(Type()), message, CapturedInfo(message));
    // Only the metadata is compared, since the assembled sample has no values while the reference
    // has v.
    EXPECT_EQ(captured->m_outputter.m_sampleJson.at("SampleMetaData"),
              capturedReference->m_outputter.m_sampleJson.at("SampleMetaData"));
    EXPECT_EQ(MetadataEntries(*captured), MetadataEntries(*capturedReference));

    // Received takes no domain argument, so the domain goes back to 0 before the second pair of
    // samples is made.
    processor.domainId = 0;
    const auto received =
        processor.AssembleSample(SampleMetadata::Received(TestProcessor::ActiveSampleInfo(), "T"), withoutValues);
    const auto receivedReference = processor.Dissect(DynamicData(Type()));
    EXPECT_EQ(received->m_outputter.m_sampleJson.at("SampleMetaData"),
              receivedReference->m_outputter.m_sampleJson.at("SampleMetaData"));
    EXPECT_EQ(MetadataEntries(*received), MetadataEntries(*receivedReference));

    const auto givingUp = [](const std::shared_ptr<DDSSample>&) { return false; };
    EXPECT_EQ(processor.AssembleSample(SampleMetadata::Received(TestProcessor::ActiveSampleInfo(), "T"), givingUp),
              nullptr);
}

TEST_F(SampleMetadataTest, MetadataBlockIsWrittenAtTheEndOfTheBuffer) {
    auto config = MakeConfig();
    // Set before the processor is made, because the size of the block is counted into the buffer
    // size of the type.
    config->m_metadataBlockSize = 752;
    TestProcessor processor(Type(), config);
    const auto sample = processor.Dissect(DynamicData(Type()));
    // 4 bytes for the INT32 member and 752 for the metadata, 756 in all. The write position ends
    // at 4, just behind the data, so filling the metadata block must not move it.
    EXPECT_EQ(sample->m_bufferSize, 4u + 752u);
    EXPECT_EQ(sample->m_outputter.m_writePosition, 4u);
}

} // namespace
