// Fast DDS type support over our codec: payloads ddsperf and the Cyclone DDS peer sent, re-encoded, keyed.
#include <gtest/gtest.h>

#include "platform/cdr/Cdr.h"
#include "platform/domain/DynamicTopicType.h"

#include <fastdds/rtps/common/InstanceHandle.h>
#include <fastdds/rtps/common/SerializedPayload.h>

#include <cstring>

#include "platform/data/DynamicData.h"
#include "support/platform/RecordedPayloads.h"
#include "support/platform/RecordedTypes.h"

namespace platform {
namespace {

using eprosima::fastrtps::rtps::InstanceHandle_t;
using eprosima::fastrtps::rtps::SerializedPayload_t;

// The constructor only reserves the buffer and leaves length at 0, so length is set by hand;
// without it deserialize() would be given an empty payload. The encapsulation field stays at its
// default, which leaves the header inside the bytes as the only statement of the encoding.
SerializedPayload_t PayloadOf(const std::vector<std::byte>& bytes) {
    SerializedPayload_t payload(static_cast<uint32_t>(bytes.size()));
    std::memcpy(payload.data, bytes.data(), bytes.size());
    payload.length = static_cast<uint32_t>(bytes.size());
    return payload;
}

// Copies the 16 octets into an array so that gtest can compare them as one value. Whether the
// handle is defined is not part of the result and has to be checked apart.
std::array<uint8_t, 16> HandleBytes(const InstanceHandle_t& handle) {
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = handle.value[i];
    }
    return bytes;
}

TEST(DynamicTopicTypeTest, RegistersUnderThePeersNameWithoutTypeObjectAndKeyedAsTheType) {
    DynamicTopicType keyed(recorded::KeyedSeq(), "KeyedSeq");
    EXPECT_STREQ(keyed.getName(), "KeyedSeq");
    // Fast DDS reads this flag to tell a keyed topic from an unkeyed one, so it has to follow from
    // the key members of the type.
    EXPECT_TRUE(keyed.m_isGetKeyDefined);
    EXPECT_FALSE(keyed.auto_fill_type_object());
    EXPECT_FALSE(keyed.auto_fill_type_information());

    const TypePtr unkeyed = MakeStruct("OneULong", nullptr, {{"seq", MakePrimitive(TypeKind::UINT32)}},
                                       Extensibility::FINAL);
    // No member of this struct is marked as key, so the same constructor must arrive at false.
    EXPECT_FALSE(DynamicTopicType(unkeyed, "OneULong").m_isGetKeyDefined);
}

// Goes through the type the way Fast DDS does: createData, deserialize, size, serialize,
// deleteData, with the sample passed as a void pointer that really is a DynamicData.
TEST(DynamicTopicTypeTest, DeserializesWhatDdsperfSentAndSerializesTheSameBytes) {
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    const std::vector<std::byte> recordedBytes = recorded::ReadPayload("KeyedSeq_data_2.bin");
    SerializedPayload_t received = PayloadOf(recordedBytes);
    void* sample = type.createData();
    ASSERT_TRUE(type.deserialize(&received, sample));
    const auto& data = *static_cast<DynamicData*>(sample);
    EXPECT_EQ(data.Get<uint32_t>("seq"), 1u);
    EXPECT_EQ(data.Get<uint32_t>("keyval"), 0u);
    EXPECT_EQ(data.Loan("baggage").MemberCount(), 88u);

    // The first call returns a function and the second pair of parentheses runs it. The size
    // includes the encapsulation header, since it must equal the size of the whole recorded
    // payload.
    const uint32_t size = type.getSerializedSizeProvider(sample)();
    EXPECT_EQ(size, recordedBytes.size());
    // The buffer has exactly the computed size, so a size provider that counts too little makes
    // serialize() fail here.
    SerializedPayload_t sent(size);
    ASSERT_TRUE(type.serialize(sample, &sent));
    EXPECT_EQ(std::vector<std::byte>(reinterpret_cast<std::byte*>(sent.data),
                                     reinterpret_cast<std::byte*>(sent.data) + sent.length),
              recordedBytes);
    EXPECT_EQ(sent.encapsulation, CDR_LE);
    type.deleteData(sample);
}

// Size and bytes are asked for in two separate calls, so nothing prepared for the first may
// outlive a change of the sample. Here the size is computed with seq 1, seq becomes 2, and the
// bytes sent must hold 2.
TEST(DynamicTopicTypeTest, SampleChangedBetweenTwoWritesIsSentWithItsNewValue) {
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    DynamicData sample(recorded::KeyedSeq());
    sample.Set<uint32_t>("seq", 1);
    type.getSerializedSizeProvider(&sample)(); // a write that ended before serializing
    sample.Set<uint32_t>("seq", 2);
    SerializedPayload_t sent(type.getSerializedSizeProvider(&sample)());
    ASSERT_TRUE(type.serialize(&sample, &sent));
    DynamicData received(recorded::KeyedSeq());
    ASSERT_TRUE(type.deserialize(&sent, &received));
    EXPECT_EQ(received.Get<uint32_t>("seq"), 2u);
}

TEST(DynamicTopicTypeTest, SerializeRefusesAPayloadTooSmallInsteadOfOverrunningIt) {
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    DynamicData sample(recorded::KeyedSeq());
    sample.LoanForWrite("baggage").ResizeSequence(100);
    // The header, seq, keyval and the sequence length take 4 bytes each, which already fills 16
    // before the first of the 100 elements.
    SerializedPayload_t small(16);
    EXPECT_FALSE(type.serialize(&sample, &small));
}

TEST(DynamicTopicTypeTest, KeyOfASmallKeyIsTheKeyBigEndian) {
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    DynamicData sample(recorded::KeyedSeq());
    sample.Set<uint32_t>("keyval", 0x01020304);
    // seq is not a key member, so its value must leave no trace in the handle.
    sample.Set<uint32_t>("seq", 99);
    InstanceHandle_t handle;
    ASSERT_TRUE(type.getKey(&sample, &handle));
    EXPECT_TRUE(handle.isDefined());
    // The four key bytes fit into the 16 of the handle and stand there unhashed, highest byte
    // first; the initializer fills the other twelve with zero.
    EXPECT_EQ(HandleBytes(handle), (std::array<uint8_t, 16>{1, 2, 3, 4}));
}

TEST(DynamicTopicTypeTest, KeyOnlyPayloadOfADisposeDeserializesToTheKeyMembers) {
    // Cyclone DDS sends a dispose as the key members alone and no key hash; Fast DDS deserializes it to find the
    // instance.
    DynamicTopicType type(recorded::PlainSample(), "peer::PlainSample");
    SerializedPayload_t received = PayloadOf(recorded::ReadPayload("Plain1_key_3.bin"));
    DynamicData sample(recorded::PlainSample());
    ASSERT_TRUE(type.deserialize(&received, &sample));
    EXPECT_EQ(sample.Get<int32_t>("id"), 31);
    // This name alone exceeds 16 bytes, so the handles compared below are hashes and not the key
    // itself.
    EXPECT_EQ(sample.Get<std::string>("name"), "a key name longer than sixteen bytes");

    InstanceHandle_t fromKey;
    ASSERT_TRUE(type.getKey(&sample, &fromKey));
    SerializedPayload_t full = PayloadOf(recorded::ReadPayload("Plain1_data_2.bin"));
    DynamicData fullSample(recorded::PlainSample());
    ASSERT_TRUE(type.deserialize(&full, &fullSample));
    InstanceHandle_t fromSample;
    ASSERT_TRUE(type.getKey(&fullSample, &fromSample));
    // The key-only payload and the full sample must lead to one handle, or a dispose would be
    // applied to a different instance than the data.
    EXPECT_EQ(HandleBytes(fromKey), HandleBytes(fromSample));
}

TEST(DynamicTopicTypeTest, TruncatedSampleTakenForTheApplicationIsRefused) {
    // Read as key members alone, its first bytes would pass for a dispose of another instance.
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    std::vector<std::byte> bytes = recorded::ReadPayload("KeyedSeq_data_2.bin");
    // Ten bytes are the 4-byte header, seq and half of keyval. Read as a key alone, the seq value
    // 1 would pass for keyval 1, while the recorded sample has keyval 0.
    bytes.resize(10);
    SerializedPayload_t received = PayloadOf(bytes);
    DynamicData sample(recorded::KeyedSeq());
    // The scope has to be a named variable: a temporary would end at the semicolon, before
    // deserialize() runs.
    const DynamicTopicType::TakeScope taking;
    EXPECT_FALSE(type.deserialize(&received, &sample));
}

TEST(DynamicTopicTypeTest, RawTakeHandsOutThePayloadAsItStandsForLaterDecoding) {
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    const std::vector<std::byte> whole = recorded::ReadPayload("KeyedSeq_data_2.bin");
    // A payload that does not decode is handed out as well: decoding it later refuses it.
    for (const size_t length : {whole.size(), size_t{10}}) {
        const std::vector<std::byte> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        SerializedPayload_t received = PayloadOf(bytes);
        std::vector<std::byte> taken;
        {
            // With true, deserialize() treats its void pointer as a vector of bytes instead of a
            // DynamicData. The braces around it matter, because the pointer type must match the
            // scope in force.
            const DynamicTopicType::TakeScope taking(true);
            ASSERT_TRUE(type.deserialize(&received, &taken));
        }
        EXPECT_EQ(taken, bytes);
    }
    // Outside the scope, the data object is a sample again.
    SerializedPayload_t received = PayloadOf(whole);
    DynamicData sample(recorded::KeyedSeq());
    ASSERT_TRUE(type.deserialize(&received, &sample));
    EXPECT_EQ(sample, Decode(recorded::KeyedSeq(), whole));
}

TEST(DynamicTopicTypeTest, PayloadThatIsNeitherSampleNorKeyIsRefused) {
    DynamicTopicType type(recorded::KeyedSeq(), "KeyedSeq");
    std::vector<std::byte> bytes = recorded::ReadPayload("KeyedSeq_data_2.bin");
    bytes.resize(6);
    SerializedPayload_t received = PayloadOf(bytes);
    DynamicData sample(recorded::KeyedSeq());
    // Six bytes are the header and two more, too few for seq and also too few for a 4-byte keyval.
    // No TakeScope is active, so the reading as a key has to fail as well.
    EXPECT_FALSE(type.deserialize(&received, &sample));
}

} // namespace
} // namespace platform
