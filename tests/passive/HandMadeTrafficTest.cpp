// Hand-made RTPS traffic dissected through the public class: the cases real peers on this machine do not send
// (DATA_BATCH, big-endian submessages, INFO_TS variants, chosen discovery parameters, broken payloads).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"
#include "support/passive/RtpsBytes.h"

using namespace Zendrix;

namespace {

// Builds RTPS messages byte by byte, writes them to a capture file and checks what the engine
// makes of them: JSON samples at a listener and lines in the log. A test chains submessages onto
// an RtpsMessage and passes the finished messages to the fixture's Dissect, which blocks until the
// file is done. A writer has to be known before its samples can be decoded, so a test either
// declares it with AddWriterDiscoveryData or announces it earlier in the traffic. Engine and
// listener live for a whole test, so discovery records and received samples add up over its
// Dissect calls.
constexpr std::array<uint8_t, 12> kPrefix{0x01, 0x0f, 0x00, 0x0a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
// The 12 bytes of kPrefix as lowercase hex; the two must change together. An expected GUID is this
// text plus the eight hex digits of an entity id, so kWriterGuid is
// 010f000a112233445566778800000102.
const std::string kPrefixText = "010f000a1122334455667788";
constexpr uint32_t kWriter = 0x00000102; // a user writer with key
const std::string kWriterGuid = kPrefixText + "00000102";

// The sending entity id decides how a parameter list is read: the same kind of announcement
// describes a data writer when kPublicationsWriter sends it and a data reader when
// kSubscriptionsWriter does.
constexpr uint32_t kParticipantWriter = 0x000100c2;
constexpr uint32_t kPublicationsWriter = 0x000003c2;
constexpr uint32_t kSubscriptionsWriter = 0x000004c2;

class HandMadeTrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfiguration configuration;
        configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = 3;
        configuration.enableJsonOutput = true;
        configuration.enableMapOutput = true;
        configuration.ddsConfigurationFilesPath = {
            (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
        engine.Init(configuration);
        // Bound before Run and before any file is given, so the counts in the tests cover
        // everything delivered from the first file on.
        engine.BindListener(&listener, CollectingListener::ALL_OUTPUTS);
        engine.Run();
    }
    void TearDown() override { engine.Shutdown(); }

    // Each call overwrites the same file. The second argument makes the dissection blocking, so
    // listener and log can be read as soon as this returns, without waiting or polling.
    void Dissect(const std::vector<Bytes>& messages) {
        WritePcap("traffic.pcap", messages);
        engine.DissectRecordingFile("traffic.pcap", true);
    }

    // The user samples' seq values mapped to their publication sequence numbers.
    std::map<uint64_t, uint64_t> SeqToSequenceNumber() const {
        // Keyed by the seq value inside the sample, so a seq received twice leaves one entry,
        // holding the later sequence number. Tests that care about duplicates have to check the
        // number of samples as well.
        std::map<uint64_t, uint64_t> result;
        for (const auto& sample : listener.UserJson()) {
            result[sample["SampleData"]["seq"].get<uint64_t>()] =
                sample["SampleMetaData"]["DDSSampleInfo"]["publication_sequence_number"].get<uint64_t>();
        }
        return result;
    }

    // Members are destroyed in reverse order: the engine goes first, while the listener it holds a
    // pointer to and the environment still exist. Keep the engine last.
    EngineTestEnvironment environment;
    CollectingListener listener;
    Orvanta engine;
};

// The 15 bytes are seq, key and baggage length at four bytes each, plus the three baggage bytes.
// Another baggage size needs another count here.
Bytes KeyedSeqData(uint32_t seq) {
    const Bytes payload = KeyedSeqPayload(seq, 7, {1, 2, 3});
    return Bytes(payload.begin() + 4, payload.begin() + 4 + 15); // no header, no trailing padding
}

TEST_F(HandMadeTrafficTest, DataBatchesAreSplitIntoSamples) {
    engine.AddWriterDiscoveryData(kWriterGuid, "Batched", "KeyedSeq");
    // Both rounds send the same sequence numbers, which is fine because the window for repeated
    // samples belongs to one file. The sample bytes are the same in both rounds too: KeyedSeqData
    // takes no byte order, only the batch around it and its parameter do.
    for (const bool littleEndian : {true, false}) {
        // The third entry delivers nothing but still uses up a place in the batch. Starting at
        // 100, the entries stand for 100, 101, 102 and 103, and only 102 is absent from the
        // result.
        const std::vector<BatchEntry> entries = {
            {0x08 | 0x01, KeyedSeqData(10), {}},                                    // with a timestamp
            {0x08 | 0x04 | 0x02, KeyedSeqData(11), Parameter(0x0071, {0, 0, 0, 0}, littleEndian)},
            {0x20, {}, {}},                                                         // key only: no data
            {0x08, KeyedSeqData(13), {}},
        };
        Dissect({RtpsMessage(kPrefix).Raw(DataBatch(kWriter, 5, 100, entries, littleEndian)).Message()});
    }
    const auto samples = listener.UserJson();
    // Three entries with data in each of two files. The count is needed next to the map below, in
    // which the two rounds fall onto the same three keys.
    ASSERT_EQ(samples.size(), 6u);
    for (const auto& sample : samples) {
        EXPECT_EQ(sample["SampleData"]["keyval"], 7);
        EXPECT_EQ(sample["SampleData"]["baggage"], nlohmann::json({1, 2, 3}));
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["topic_name"], "Batched");
        EXPECT_EQ(sample["SampleMetaData"]["DDSSampleInfo"]["publication_handle"], "0x" + kWriterGuid);
    }
    // Each sample's sequence number is the batch's first one plus its place in the batch.
    EXPECT_EQ(SeqToSequenceNumber(), (std::map<uint64_t, uint64_t>{{10, 100}, {11, 101}, {13, 103}}));
}

TEST_F(HandMadeTrafficTest, BatchesThatRunPastTheirBytesKeepTheSamplesBefore) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    engine.AddWriterDiscoveryData(kWriterGuid, "Batched", "KeyedSeq");
    // Two good entries at first; the length byte of the second is then overwritten in place, so
    // the bytes before it stay a valid batch with one sample.
    Bytes batch = DataBatch(kWriter, 5, 100, {{0x08, KeyedSeqData(10), {}}, {0x08, KeyedSeqData(11), {}}}, true);
    // The second entry (at 44 + 8) claims 255 bytes of data, more than the batch holds.
    batch[44 + 8 + 4] = 0xff;
    CapturedLog log;
    Dissect({RtpsMessage(kPrefix).Raw(batch).Message()});
    EXPECT_EQ(SeqToSequenceNumber(), (std::map<uint64_t, uint64_t>{{10, 100}}));
    size_t warnings = 0;
    for (const auto& record : log.Records()) {
        // The comparison adds 0 or 1. The text is searched for anywhere in the message because the
        // part before it is not fixed here.
        warnings += record.severity == "warning" &&
                    record.message.find("is malformed after its first samples; dropping the rest") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1u);
}

TEST_F(HandMadeTrafficTest, InfoTimestampsApplyToTheSubmessagesBehindThem) {
    engine.AddWriterDiscoveryData(kWriterGuid, "Timed", "KeyedSeq");
    for (const bool littleEndian : {true, false}) {
        // Shifts the seq values of the second round to 101 to 104, so that the rounds do not
        // overwrite each other in the map of times.
        const uint32_t base = littleEndian ? 0 : 100;
        RtpsMessage message(kPrefix);
        // The second argument is a fraction of a second in units of 1/2^32, so 0x80000000 is half
        // a second and the time becomes 1800000000500000 microseconds. It holds for the samples
        // behind it until a valid timestamp replaces it, so the order of this chain is what is
        // being tested.
        message.InfoTs(1800000000, 0x80000000, littleEndian)
            .Data(kWriter, base + 1, KeyedSeqPayload(base + 1, 0, {}), littleEndian)
            .InfoTs(0, 0, littleEndian, true) // invalidated: the time stays
            .Data(kWriter, base + 2, KeyedSeqPayload(base + 2, 0, {}), littleEndian)
            .InfoTs(1800000010, 0, littleEndian)
            .Data(kWriter, base + 3, KeyedSeqPayload(base + 3, 0, {}), littleEndian)
            .InfoTs(-1, 0xffffffff, littleEndian) // TIME_INVALID: the time stays
            .Data(kWriter, base + 4, KeyedSeqPayload(base + 4, 0, {}), littleEndian);
        Dissect({message.Message()});
    }
    std::map<uint64_t, int64_t> times;
    for (const auto& sample : listener.UserJson()) {
        times[sample["SampleData"]["seq"].get<uint64_t>()] =
            sample["SampleMetaData"]["DDSSampleInfo"]["source_timestamp_microsec"].get<int64_t>();
    }
    // Samples 1 and 2 share the first time, as the invalidated timestamp between them changes
    // nothing. Samples 3 and 4 share the second, 1800000010 seconds with no fraction, as
    // TIME_INVALID changes nothing either. The big-endian round must give the same times.
    const std::map<uint64_t, int64_t> expected = {
        {1, 1800000000500000}, {2, 1800000000500000}, {3, 1800000010000000}, {4, 1800000010000000},
        {101, 1800000000500000}, {102, 1800000000500000}, {103, 1800000010000000}, {104, 1800000010000000}};
    EXPECT_EQ(times, expected);
}

// Parameters for the GUID, domain 7, protocol version, product version and entity name. They are
// returned unjoined, and ParameterListPayload has to be given the same byte order, since the
// numbers inside are already written in it.
std::vector<Bytes> ParticipantParameters(bool littleEndian, const std::string& name) {
    Bytes domain;
    PutU32(domain, 7, littleEndian);
    return {Parameter(0x0050, GuidValue(kPrefix, 0x000001c1), littleEndian), Parameter(0x000f, domain, littleEndian),
            Parameter(0x0015, {2, 3, 0, 0}, littleEndian), Parameter(0x8000, {6, 1, 200, 0}, littleEndian),
            Parameter(0x0062, CdrString(name, littleEndian), littleEndian)};
}

// Topic name, type name and endpoint GUID are the three things a writer announcement cannot do
// without; leaving one out gets the writer ignored. It serves readers as well, since the caller
// picks the announcing entity.
Bytes EndpointAnnouncement(const std::string& topic, const std::string& type, uint32_t entityId, bool littleEndian) {
    return ParameterListPayload({Parameter(0x0005, CdrString(topic, littleEndian), littleEndian),
                                 Parameter(0x0007, CdrString(type, littleEndian), littleEndian),
                                 Parameter(0x005a, GuidValue(kPrefix, entityId), littleEndian)},
                                littleEndian);
}

TEST_F(HandMadeTrafficTest, AnnouncementsInEitherByteOrderGiveTheirDiscoverySamples) {
    // The participant goes into a file of its own, dissected first, so its domain is on record
    // when the endpoints arrive. In the second file the writer's announcement stands before its
    // sample, because the sample cannot be decoded until topic and type are known.
    for (const bool littleEndian : {true, false}) {
        const Bytes participant = ParameterListPayload(ParticipantParameters(littleEndian, "P"), littleEndian);
        Dissect({RtpsMessage(kPrefix).Data(kParticipantWriter, 1, participant, littleEndian).Message()});
        Dissect({RtpsMessage(kPrefix)
                     .Data(kPublicationsWriter, 1, EndpointAnnouncement("T", "KeyedSeq", kWriter, littleEndian),
                           littleEndian)
                     .Data(kSubscriptionsWriter, 1, EndpointAnnouncement("T", "KeyedSeq", 0x00000207, littleEndian),
                           littleEndian)
                     .Data(kWriter, 1, KeyedSeqPayload(42, 1, {}), littleEndian)
                     .Message()});
    }
    const auto participants = listener.DiscoveryOfTopic("ParticipantDiscovery");
    ASSERT_EQ(participants.size(), 2u);
    for (const auto& sample : participants) {
        const nlohmann::json expected = {{"domain_id", 7},
                                         {"entity_name", "P"},
                                         {"entity_guid", "0x" + kPrefixText + "000001c1"},
                                         {"product_version", "6.1.200.0"},
                                         {"protocol_version", "2.3"}};
        EXPECT_EQ(sample["SampleData"], expected);
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["domain_id"], 7);
    }
    const auto writers = listener.DiscoveryOfTopic("DataWriterEndpointDiscovery");
    const auto readers = listener.DiscoveryOfTopic("DataReaderEndpointDiscovery");
    ASSERT_EQ(writers.size(), 2u);
    ASSERT_EQ(readers.size(), 2u);
    // The announcement carries no entity name, so the expected one is made from the topic: T gives
    // T_DW.
    EXPECT_EQ(writers[0]["SampleData"], (nlohmann::json{{"entity_name", "T_DW"},
                                                        {"entity_guid", "0x" + kWriterGuid},
                                                        {"topic_name", "T"},
                                                        {"type_name", "KeyedSeq"}}));
    EXPECT_EQ(readers[0]["SampleData"]["entity_name"], "T_DW");
    EXPECT_EQ(readers[0]["SampleData"]["entity_guid"], "0x" + kPrefixText + "00000207");
    EXPECT_EQ(readers[0]["SampleMetaData"]["CommonMetaData"]["domain_id"], 7);
    // The writer's samples carry its participant's domain.
    const auto samples = listener.UserJson();
    ASSERT_EQ(samples.size(), 2u);
    for (const auto& sample : samples) {
        EXPECT_EQ(sample["SampleData"]["seq"], 42);
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["domain_id"], 7);
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["topic_name"], "T");
    }
    // Only the writer is listed; the first participant record stays.
    const std::vector<WriterInfo> listed = engine.GetDiscoveredWritersInfo();
    // The writer was announced in both files with the same GUID, which gives two discovery samples
    // but one record.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].entityName, "T_DW");
}

TEST_F(HandMadeTrafficTest, FaultyAnnouncementsAndPayloadsAreLoggedAndDropped) {
    SKIP_UNLESS_LOGGED(Zendrix::error);
    CapturedLog log;
    // Two four-byte numbers make the value 8 bytes long. The length alone is wrong, and the domain
    // falls back to 0 although both halves say 7.
    Bytes wrongDomain;
    PutU32(wrongDomain, 7, true);
    PutU32(wrongDomain, 7, true);
    // The full payload is 20 bytes: a 4-byte header, seq, key, baggage length and four baggage
    // bytes. Taking 6 off leaves 14, which ends in the middle of the length field, so decoding has
    // to fail.
    Bytes cut = KeyedSeqPayload(2, 0, {9, 9, 9, 9});
    cut.resize(cut.size() - 6);
    // Everything travels in one message, so each fault must leave the submessages behind it
    // readable. The valid announcement of kWriter comes after two faulty ones and before its four
    // samples, of which the second is cut and the third holds only a key.
    Dissect({RtpsMessage(kPrefix)
                 .Data(kParticipantWriter, 1,
                       ParameterListPayload({Parameter(0x000f, wrongDomain, true),
                                             Parameter(0x0050, GuidValue(kPrefix, 0x000001c1), true)},
                                            true))
                 .Data(kPublicationsWriter, 1, EndpointAnnouncement("U", "NoSuchType", 0x00000302, true))
                 .Data(kPublicationsWriter, 2,
                       ParameterListPayload({Parameter(0x0005, CdrString("V", true), true),
                                             Parameter(0x005a, Bytes(12, 0), true)},
                                            true))
                 .Data(kPublicationsWriter, 3, EndpointAnnouncement("T", "KeyedSeq", kWriter, true))
                 .Data(kWriter, 1, KeyedSeqPayload(1, 0, {}), true)
                 .Data(kWriter, 2, cut, true)
                 .Data(kWriter, 3, KeyedSeqPayload(3, 0, {}), true, false) // key only
                 .Data(kWriter, 4, KeyedSeqPayload(4, 0, {}), true)
                 .Message()});

    const auto participants = listener.DiscoveryOfTopic("ParticipantDiscovery");
    ASSERT_EQ(participants.size(), 1u);
    EXPECT_EQ(participants[0]["SampleData"]["domain_id"], 0);
    EXPECT_EQ(log.Count("error",
                        "Dissected a Data(p) message with PID_DOMAIN_ID not equal to 4 bytes. Setting by default to 0"),
              1u);
    // Three writers are announced, but the one of an unknown type and the one without a type and
    // with a short GUID give no sample. The latter causes two error lines: one for the GUID's
    // length and one for the missing information.
    EXPECT_EQ(listener.DiscoveryOfTopic("DataWriterEndpointDiscovery").size(), 1u);
    EXPECT_EQ(log.Count("error", "Dissected a Data(w)/(r) message with PID_ENDPOINT_GUID not equal to 16 bytes. "
                                 "Setting by default to "),
              1u);
    EXPECT_EQ(log.Count("error", "Exception in PassiveEndpointDiscoveryProcessor: Cannot find minimal required "
                                 "information (TopicName / TypeName / EntityID) in Data(w) message. Ignoring entity."),
              1u);
    size_t typeErrors = 0;
    size_t payloadErrors = 0;
    for (const auto& record : log.Records()) {
        // A prefix test: rfind with position 0 can match only at the start. The remainder of the
        // line is left out of the check.
        typeErrors += record.message.rfind("Exception in PassiveEndpointDiscoveryProcessor: Cannot find a matching "
                                           "TypeDefintion in DDS Type for TypeName = NoSuchType",
                                           0) == 0;
        payloadErrors +=
            record.message.rfind(" Error converting buffer to sample. Discarding message. Error = ", 0) == 0;
    }
    EXPECT_EQ(typeErrors, 1u);
    EXPECT_EQ(payloadErrors, 1u);
    EXPECT_EQ(log.Count("debug", "Received message with no data. Discarding ..."), 1u);
    // The samples around the broken one are decoded.
    EXPECT_EQ(SeqToSequenceNumber(), (std::map<uint64_t, uint64_t>{{1, 1}, {4, 4}}));
}

// A discovery parameter whose value has the wrong length is skipped: the record keeps what it held before, and the
// error line names the parameter, the length it must have and the value kept. The lease duration is skipped silently.
TEST_F(HandMadeTrafficTest, DiscoveryParametersOfAWrongLengthAreSkippedWithTheirErrorLine) {
    SKIP_UNLESS_LOGGED(Zendrix::error);
    const Bytes guid = Parameter(0x0050, GuidValue(kPrefix, 0x000001c1), true);
    Bytes domain7;
    PutU32(domain7, 7, true);
    const std::string participant = "Dissected a Data(p) message with ";
    const struct {
        const char* name;
        uint32_t announcer;
        std::vector<Bytes> parameters;
        std::string error; // empty: no error line at all
        // Key in the sample's SampleData under which the kept value is looked up.
        const char* field;
        nlohmann::json kept;
    } rows[] = {
        {"protocol version", kParticipantWriter, {guid, Parameter(0x0015, Bytes{2, 3}, true)},
         participant + "PID_PROTOCOL_VERSION not equal to 4 bytes. Setting by default to 0.0", "protocol_version",
         "0.0"},
        {"participant guid", kParticipantWriter, {Parameter(0x0050, Bytes(12, 1), true)},
         participant + "PID_PARTICIPANT_GUID not equal to 16 bytes. Setting by default to ", "entity_guid", "0x"},
        {"domain after a valid one", kParticipantWriter,
         {guid, Parameter(0x000f, domain7, true), Parameter(0x000f, Bytes(8, 0), true)},
         participant + "PID_DOMAIN_ID not equal to 4 bytes. Setting by default to 7", "domain_id", 7},
        {"vendor domain", kParticipantWriter, {guid, Parameter(0x800f, Bytes(2, 9), true)},
         participant + "PID_DOMAIN_ID not equal to 4 bytes. Setting by default to 0", "domain_id", 0},
        {"product version", kParticipantWriter, {guid, Parameter(0x8000, Bytes(8, 1), true)},
         participant + "PID_PRODUCT_VERSION not equal to 4 bytes. Setting by default to 0.0.0.0", "product_version",
         "0.0.0.0"},
        {"lease duration", kParticipantWriter, {guid, Parameter(0x0002, Bytes(4, 1), true)}, "", "domain_id", 0},
        {"endpoint guid", kSubscriptionsWriter,
         {Parameter(0x0005, CdrString("T", true), true), Parameter(0x005a, Bytes(12, 1), true)},
         "Dissected a Data(w)/(r) message with PID_ENDPOINT_GUID not equal to 16 bytes. Setting by default to ",
         "entity_guid", "0x"},
    };
    for (const auto& row : rows) {
        const std::string topic =
            row.announcer == kParticipantWriter ? "ParticipantDiscovery" : "DataReaderEndpointDiscovery";
        // The listener keeps the samples of earlier rows, so the row is judged by growth: exactly
        // one more sample, and that one is the last.
        const size_t before = listener.DiscoveryOfTopic(topic).size();
        // A new capture for each row, so the error count below does not include lines of earlier
        // rows.
        CapturedLog log;
        Dissect({RtpsMessage(kPrefix).Data(row.announcer, 1, ParameterListPayload(row.parameters, true)).Message()});
        const auto samples = listener.DiscoveryOfTopic(topic);
        ASSERT_EQ(samples.size(), before + 1) << row.name;
        EXPECT_EQ(samples.back()["SampleData"][row.field], row.kept) << row.name;
        size_t errors = 0;
        for (const auto& record : log.Records()) {
            errors += record.severity == "error";
        }
        // Counts every error line, not just the expected one, so a second complaint about the same
        // parameter fails the row, and so does any error for the lease duration.
        EXPECT_EQ(errors, row.error.empty() ? 0u : 1u) << row.name;
        if (!row.error.empty()) {
            EXPECT_EQ(log.Count("error", row.error), 1u) << row.name;
        }
    }
}

// The message as a vendor outside the table sends it.
Bytes UnknownVendor(Bytes message) {
    // Bytes 6 and 7 of an RTPS header hold the vendor id, behind the four bytes "RTPS" and the two
    // of the protocol version. The message is taken by value, so the caller's bytes stay as they
    // were.
    message[6] = 0xab;
    message[7] = 0xcd;
    return message;
}

// A little-endian DATA_FRAG submessage carrying fragment `fragment` (8 bytes) of a 16-byte sample.
Bytes DataFrag(uint32_t writerId, uint64_t sn, uint32_t fragment) {
    // Submessage id 0x16 is DATA_FRAG and flag 0x01 marks it little-endian, so the numbers below
    // must be written that way.
    Bytes submessage{0x16, 0x01};
    // The length covers what follows the 4-byte submessage header: 32 bytes of fixed fields and 8
    // of fragment data. A change to either needs a new number here.
    PutU16(submessage, 32 + 8, true);
    PutU16(submessage, 0, true);  // extra flags
    // Counted from the end of this field itself: of the 32 fixed bytes, 4 are behind it by then,
    // leaving 28.
    PutU16(submessage, 28, true); // octetsToInlineQos
    // Entity ids are byte sequences, not numbers, so they keep their order even in a little-endian
    // submessage.
    PutU32(submessage, 0, false); // reader id
    PutU32(submessage, writerId, false);
    // A sequence number is sent as two 32-bit words, the high one first, whatever the byte order
    // within each word.
    PutU32(submessage, static_cast<uint32_t>(sn >> 32), true);
    PutU32(submessage, static_cast<uint32_t>(sn), true);
    PutU32(submessage, fragment, true);
    PutU16(submessage, 1, true); // fragments in this submessage
    PutU16(submessage, 8, true); // fragment size
    PutU32(submessage, 16, true); // sample size
    // Filler for the 8 bytes of the fragment. Fragments 1 and 2 together make up the 16 bytes of
    // the sample.
    submessage.resize(submessage.size() + 8, 0x5a);
    return submessage;
}

// The end of a capture file sums up what was delivered and what was dropped, and why, in one line at info.
TEST_F(HandMadeTrafficTest, SummaryLineCountsSamplesAndDropsByReason) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    engine.AddWriterDiscoveryData(kWriterGuid, "Summed", "KeyedSeq");
    Bytes cut = KeyedSeqPayload(2, 0, {9, 9, 9, 9});
    cut.resize(cut.size() - 6);
    Bytes batch = DataBatch(kWriter, 5, 100, {{0x08, KeyedSeqData(10), {}}, {0x08, KeyedSeqData(11), {}}}, true);
    batch[44 + 8 + 4] = 0xff; // the second entry runs past the batch
    // Cuts the finished message, so its last submessage claims more bytes than are left. This
    // counts as a truncated message, not as a malformed submessage.
    Bytes truncated = RtpsMessage(kPrefix).Data(kWriter, 9, KeyedSeqPayload(9, 0, {})).Message();
    truncated.resize(truncated.size() - 8);
    // In "every reason" the first sample and the batch's first entry are delivered, which makes 2.
    // The five drops are the cut payload, the undeclared writer 0x00000402, the batch (counted
    // once), the raw submessage of four bytes, and the truncated message. That message comes last
    // and on its own, so it takes nothing else with it.
    const struct {
        const char* name;
        // In "repeats" sample 1 arrives twice; the second copy is reported at the end of the line
        // and not among the drops. Three samples of an undeclared writer are 3 drops, of which one
        // is logged and 2 are only counted. The two messages of the unknown vendor are still
        // decoded, which gives 3 user samples, with 1 logged and 1 counted.
        std::vector<Bytes> messages;
        std::string summary;
    } rows[] = {
        {"clean",
         {RtpsMessage(kPrefix).Data(kWriter, 1, KeyedSeqPayload(1, 0, {})).Message()},
         "1 user samples, 0 dropped"},
        {"every reason",
         {RtpsMessage(kPrefix)
              .Data(kWriter, 1, KeyedSeqPayload(1, 0, {}))
              .Data(kWriter, 2, cut)
              .Data(0x00000402, 1, KeyedSeqPayload(1, 0, {}))
              .Raw(batch)
              .Raw({0x15, 0x01, 0x04, 0x00, 0, 0, 0, 0})
              .Message(),
          truncated},
         "2 user samples, 5 dropped (1 malformed submessages, 1 truncated RTPS messages, 1 batches that do not fit, "
         "1 unknown writer, 1 undecodable samples)"},
        {"repeats",
         {RtpsMessage(kPrefix)
              .Data(kWriter, 1, KeyedSeqPayload(1, 0, {}))
              .Data(kWriter, 1, KeyedSeqPayload(1, 0, {}))
              .Data(0x00000502, 1, KeyedSeqPayload(1, 0, {}))
              .Data(0x00000502, 2, KeyedSeqPayload(2, 0, {}))
              .Data(0x00000502, 3, KeyedSeqPayload(3, 0, {}))
              .Message(),
          UnknownVendor(RtpsMessage(kPrefix).Data(kWriter, 2, KeyedSeqPayload(2, 0, {})).Message()),
          UnknownVendor(RtpsMessage(kPrefix).Data(kWriter, 3, KeyedSeqPayload(3, 0, {})).Message())},
         "3 user samples, 3 dropped (3 unknown writer); 1 more messages of 1 unknown vendor ids not logged again, 2 "
         "more messages of 1 unknown writers not logged again, 1 repeated samples dropped"},
        {"fragmented",
         {RtpsMessage(kPrefix)
              .Data(kWriter, 1, KeyedSeqPayload(1, 0, {}))
              .Raw(DataFrag(kWriter, 2, 1))
              .Raw(DataFrag(kWriter, 2, 2))
              .Raw(DataFrag(kPublicationsWriter, 3, 1))
              .Message(),
          RtpsMessage(kPrefix).Raw(DataFrag(kWriter, 3, 1)).Raw(DataFrag(kWriter, 3, 2)).Message()},
         "1 user samples, 0 dropped, 2 fragmented samples skipped (DATA_FRAG)"},
    };
    // In "fragmented", samples 2 and 3 of kWriter come in two fragments each and count as 2
    // skipped samples, not 4. The fragment from kPublicationsWriter is not counted. The rows share
    // one engine and reuse sequence number 1, which works because each row is a file of its own.
    for (const auto& row : rows) {
        CapturedLog log;
        Dissect(row.messages);
        // Dissect passes a relative name, while the summary shows the absolute path.
        const std::string path = (std::filesystem::current_path() / "traffic.pcap").string();
        EXPECT_EQ(log.Count("info", "Dissected " + path + ": " + row.summary), 1u) << row.name;
    }
}

// Each writer whose type the engine does not know is named once per file with its type, however many a participant
// announces; writer announcements without a type stay under the limit of malformed traffic.
TEST_F(HandMadeTrafficTest, EveryWriterOfAnUnknownTypeIsNamedOncePerFile) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    constexpr uint32_t kWriters = 40;
    std::vector<Bytes> messages;
    for (int round = 0; round < 2; ++round) { // each writer announced twice
        RtpsMessage message(kPrefix);
        for (uint32_t writer = 0; writer < kWriters; ++writer) {
            // Sequence numbers run from 1 to 80, so the second round is a new announcement of each
            // writer and not the same sample again. Adding writer << 8 leaves the last byte at
            // 0x02, the kind of a writer with key: 0x00001002, 0x00001102 and so on up to
            // 0x00003702.
            message.Data(kPublicationsWriter, 1 + round * kWriters + writer,
                         EndpointAnnouncement("Topic" + std::to_string(writer), "Missing" + std::to_string(writer),
                                              0x00001002 + (writer << 8), true));
        }
        messages.push_back(message.Message());
    }
    RtpsMessage untyped(kPrefix);
    // These ids start at 0x00100002, clear of the range above, and the sequence numbers at 100,
    // clear of the 80 already used.
    for (uint32_t writer = 0; writer < 5; ++writer) {
        untyped.Data(kPublicationsWriter, 100 + writer,
                     ParameterListPayload({Parameter(0x0005, CdrString("Untyped", true), true),
                                           Parameter(0x005a, GuidValue(kPrefix, 0x00100002 + (writer << 8)), true)},
                                          true));
    }
    messages.push_back(untyped.Message());
    const std::string path = (std::filesystem::current_path() / "traffic.pcap").string();
    // The limit of malformed traffic holds for the engine's life: the second file writes none of those lines.
    const size_t untypedLines[] = {3, 0};
    // The same messages are given twice to one engine. The unknown types must be named again in
    // the second file, since that limit is per file, while the untyped announcements must not be.
    for (int file = 0; file < 2; ++file) {
        CapturedLog log;
        Dissect(messages);
        std::map<std::string, size_t> named;
        for (const auto& record : log.Records()) {
            const std::string prefix = "Exception in PassiveEndpointDiscoveryProcessor: Cannot find a matching "
                                       "TypeDefintion in DDS Type for TypeName = ";
            if (record.severity == "error" && record.message.rfind(prefix, 0) == 0) {
                // Cuts the type name out from between the prefix and ". Error = ", so the count is
                // kept per type.
                ++named[record.message.substr(prefix.size(), record.message.find(". Error = ") - prefix.size())];
            }
        }
        std::map<std::string, size_t> expected;
        for (uint32_t writer = 0; writer < kWriters; ++writer) {
            expected["Missing" + std::to_string(writer)] = 1;
        }
        // Comparing whole maps catches a type that is missing, named twice or not expected.
        EXPECT_EQ(named, expected) << "file " << file;
        EXPECT_EQ(log.Count("error", "Exception in PassiveEndpointDiscoveryProcessor: Cannot find minimal required "
                                     "information (TopicName / TypeName / EntityID) in Data(w) message. Ignoring "
                                     "entity."),
                  untypedLines[file])
            << "file " << file;
        // Of the 80 typed announcements 40 are logged, which leaves 40 more in either file. Of the
        // 5 untyped ones the first file logs 3 and counts 2, and the second logs none and counts
        // 5.
        EXPECT_EQ(log.Count("info", "Dissected " + path +
                                        ": 0 user samples, 0 dropped; 40 more announcements of 40 topics with unknown "
                                        "types not logged again, " +
                                        std::to_string(5 - untypedLines[file]) +
                                        " more warnings of malformed traffic not logged"),
                  1u)
            << "file " << file;
    }
}

} // namespace
