// Payloads that real peers wrote (ddsperf and a Cyclone DDS C peer, recorded on loopback, tests/data/cdr), decoded
// and dissected: what a host receives for them, whole.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/cdr/Cdr.h"
#include "support/dissection/SampleFixture.h"
#include "support/platform/RecordedPayloads.h"
#include "support/platform/RecordedTypes.h"

using test_dissection::MakeConfig;
using test_dissection::TestProcessor;

namespace {

using Map = std::map<std::string, std::string>;

// One recorded payload with the type that decodes it and the output expected from it. The name
// becomes part of the test name, so it must be unique and made of letters and digits.
struct Recorded {
    std::string name;
    std::string file;
    // A function instead of a finished type, so the type is built only when the test runs.
    platform::TypePtr (*type)();
    // Set for a payload that carries just the key members; it selects DecodeKey in place of
    // Decode.
    bool keyOnly;
    std::string json;  // of SampleData
    Map someEntries;   // among the SampleData entries
    // Counts leaf values: an empty sequence adds none, and each struct inside a sequence adds one
    // per member. AppendableSample gives 15 with no inners, and two inners of two members make it
    // 19. The count catches surplus or lost entries that someEntries does not list.
    size_t entryCount; // of SampleData entries
};

class RecordedPeerSampleTest : public testing::TestWithParam<Recorded> {};

// Decodes the file, dissects the result and checks both outputs. The JSON is compared as text, so
// member order and number format count as well as the values.
TEST_P(RecordedPeerSampleTest, DecodedPayloadDissectsToWhatThePeerWrote) {
    const Recorded& r = GetParam();
    auto config = MakeConfig();
    // Makes byte sequences come out as one hex string, the form BAGGAGE has. It is set before the
    // processor receives the configuration.
    config->m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER;
    // The same type object serves the processor and the decoder, so the data matches what the
    // processor was built for.
    const platform::TypePtr type = r.type();
    TestProcessor processor(type, config);
    const std::vector<std::byte> payload = recorded::ReadPayload(r.file);
    const platform::DynamicData data =
        r.keyOnly ? platform::DecodeKey(type, payload) : platform::Decode(type, payload);
    const auto sample = processor.Dissect(data);

    EXPECT_EQ(sample->m_outputter.m_sampleJson.at("SampleData").dump(), r.json);
    size_t count = 0;
    for (const auto& [key, value] : sample->m_outputter.m_outputMap) {
        // The map may also hold entries from outside SampleData, so only keys with its prefix are
        // counted.
        count += key.starts_with("SampleData.") ? 1 : 0;
    }
    EXPECT_EQ(count, r.entryCount);
    for (const auto& [key, value] : r.someEntries) {
        // Stops here with the key in the message; otherwise at() would throw on a missing entry
        // and hide which one it was.
        ASSERT_TRUE(sample->m_outputter.m_outputMap.contains(key)) << key;
        EXPECT_EQ(sample->m_outputter.m_outputMap.at(key), value) << key;
    }
}

// 88 bytes of 0xee, two hex digits each after a single "0x".
const std::string BAGGAGE = "0x" + [] {
    std::string hex;
    for (int i = 0; i < 88; ++i) hex += "ee";
    return hex;
}();

// Flat keys name a union member with its labels: {_d=-5} for one, {_d=1/2} for two and {_d=} for
// the default case. The flat map writes 1e+300 with 17 significant digits, while JSON uses the
// shortest form. After a key-only payload the other members have default values, and the union
// shows a discriminator without a member. Absent optionals are left out of both outputs, but an
// empty sequence still appears in JSON as [].
INSTANTIATE_TEST_SUITE_P(
    Peers, RecordedPeerSampleTest,
    testing::Values(
        Recorded{"DdsperfKeyedSeq", "KeyedSeq_data_2.bin", recorded::KeyedSeq, false,
                 R"({"seq":1,"keyval":0,"baggage":")" + BAGGAGE + R"("})",
                 {{"SampleData.seq", "1"}, {"SampleData.keyval", "0"}, {"SampleData.baggage", BAGGAGE}}, 3},
        Recorded{"NegativeDiscriminator", "Appendable2_data_1.bin", recorded::AppendableSample, false,
                 R"({"id":1,"name":"appendable one","inner":{"a":12,"b":"inner"},"sentinel1":161,)"
                 R"("inners":[{"a":-7,"b":"first"},{"a":300,"b":""}],"sentinel2":162,)"
                 R"("choice":{"discriminator":-5,"negative":-123456},"sentinel3":163,"values":[1.5,-2.25,1e+300],)"
                 R"("big":-9000000000,"color":2,"sentinel4":164})",
                 {{"SampleData.choice.discriminator", "-5"},
                  {"SampleData.choice.{_d=-5}negative", "-123456"},
                  {"SampleData.inners[1].a", "300"},
                  {"SampleData.values[2]", "1.0000000000000001e+300"},
                  {"SampleData.sentinel4", "164"}},
                 19},
        Recorded{"DefaultCase", "Appendable2_data_3.bin", recorded::AppendableSample, false,
                 R"({"id":3,"name":"","inner":{"a":12,"b":"inner"},"sentinel1":161,"inners":[],"sentinel2":162,)"
                 R"("choice":{"discriminator":7,"otherwise":0.125},"sentinel3":163,"values":[1.5,-2.25,1e+300],)"
                 R"("big":-9000000000,"color":1,"sentinel4":164})",
                 {{"SampleData.choice.discriminator", "7"}, {"SampleData.choice.{_d=}otherwise", "0.125"}}, 15},
        Recorded{"DisposeHasOnlyItsKey", "Appendable2_key_5.bin", recorded::AppendableSample, true,
                 R"({"id":4,"name":"","inner":{"a":0,"b":""},"sentinel1":0,"inners":[],"sentinel2":0,)"
                 R"("choice":{"discriminator":-5},"sentinel3":0,"values":[0.0,0.0,0.0],"big":0,"color":0,)"
                 R"("sentinel4":0})",
                 {{"SampleData.choice.discriminator", "-5"}, {"SampleData.id", "4"}}, 14},
        Recorded{"MutableWithAbsentOptionals", "Mutable2_data_2.bin", recorded::MutableSample, false,
                 R"({"id":11,"choice":{"discriminator":-5,"negative":5},"numbers":[],"big":1,"sentinel":177})",
                 {{"SampleData.big", "1"}, {"SampleData.sentinel", "177"}}, 5},
        Recorded{"MutableWithOptionalsPresent", "Mutable2_data_1.bin", recorded::MutableSample, false,
                 R"({"id":10,"maybe_long":42,"maybe_text":"present","choice":{"discriminator":1,"text":"one"},)"
                 R"("maybe_inner":{"a":5,"b":"optional inner"},"numbers":[1,-2,2147483647],)"
                 R"("big":18446744073709551615,"sentinel":177})",
                 {{"SampleData.choice.{_d=1/2}text", "one"},
                  {"SampleData.maybe_inner.b", "optional inner"},
                  {"SampleData.numbers[2]", "2147483647"},
                  {"SampleData.big", "18446744073709551615"}},
                 12}),
    [](const testing::TestParamInfo<Recorded>& info) { return info.param.name; });

} // namespace
