// Fast DDS 2.9's own dynamic types serialize independently of this codec: for the same final type and values, its
// XCDR1 bytes and ours agree, and ours decodes its bytes. (No participant is created: only the serializers run.)
#include "platform/cdr/Cdr.h"
#include "platform/data/DynamicData.h"

#include <fastdds/rtps/common/SerializedPayload.h>
#include <fastrtps/types/DynamicDataFactory.h>
#include <fastrtps/types/DynamicPubSubType.h>
#include <fastrtps/types/DynamicTypeBuilderFactory.h>
#include <fastrtps/types/DynamicTypeBuilderPtr.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace platform;
namespace fast = eprosima::fastrtps::types;

namespace {

TypePtr P(TypeKind kind) { return MakePrimitive(kind); }

// struct Interop { octet o; long long ll; string s; sequence<short> shorts; Point p; long arr[3]; double d;
//                  boolean b; char c; unsigned short us; float f; octet sentinel; };  all final
TypePtr OurType() {
    const TypePtr point =
        MakeStruct("i::Point", nullptr, {{"x", P(TypeKind::INT32)}, {"y", P(TypeKind::INT32)}}, Extensibility::FINAL);
    // The order of the members makes padding show up: counted from the end of the header, ll moves
    // from 1 to 8 and d from 68 to 72. With the values of OurSample the string fills 16 to 33 (4
    // length bytes, 13 characters, a terminating zero), the length of shorts stands at 36, p at
    // 48, arr at 56 and the sentinel at 88, so the data is 89 bytes long.
    return MakeStruct("i::Interop", nullptr,
                      {{"o", P(TypeKind::BYTE)},
                       {"ll", P(TypeKind::INT64)},
                       {"s", MakeString(64)},
                       {"shorts", MakeSequence(P(TypeKind::INT16))},
                       {"p", point},
                       {"arr", MakeArray(P(TypeKind::INT32), {3})},
                       {"d", P(TypeKind::FLOAT64)},
                       {"b", P(TypeKind::BOOLEAN)},
                       {"c", P(TypeKind::CHAR8)},
                       {"us", P(TypeKind::UINT16)},
                       {"f", P(TypeKind::FLOAT32)},
                       {"sentinel", P(TypeKind::BYTE)}},
                      Extensibility::FINAL);
}

// Has to mirror OurType in the order and types of the members. The ids count up in declaration
// order, and FastSerialize addresses the members by these numbers alone, so a member inserted here
// shifts the ids used there.
fast::DynamicType_ptr FastType() {
    fast::DynamicTypeBuilderFactory* f = fast::DynamicTypeBuilderFactory::get_instance();
    fast::DynamicTypeBuilder_ptr point = f->create_struct_builder();
    point->set_name("i::Point");
    point->add_member(0, "x", f->create_int32_type());
    point->add_member(1, "y", f->create_int32_type());
    fast::DynamicTypeBuilder_ptr b = f->create_struct_builder();
    b->set_name("i::Interop");
    b->add_member(0, "o", f->create_byte_type());
    b->add_member(1, "ll", f->create_int64_type());
    b->add_member(2, "s", f->create_string_type(64));
    b->add_member(3, "shorts", f->create_sequence_builder(f->create_int16_type(), fast::BOUND_UNLIMITED)->build());
    b->add_member(4, "p", point->build());
    b->add_member(5, "arr", f->create_array_builder(f->create_int32_type(), {3})->build());
    b->add_member(6, "d", f->create_float64_type());
    b->add_member(7, "b", f->create_bool_type());
    b->add_member(8, "c", f->create_char8_type());
    b->add_member(9, "us", f->create_uint16_type());
    b->add_member(10, "f", f->create_float32_type());
    b->add_member(11, "sentinel", f->create_byte_type());
    return b->build();
}

// Returns the payload with its header. The values are the same literals as in OurSample, and the
// two functions have to change together.
std::vector<std::byte> FastSerialize() {
    fast::DynamicType_ptr type = FastType();
    fast::DynamicData* data = fast::DynamicDataFactory::get_instance()->create_data(type);
    data->set_byte_value(0x81, 0);
    data->set_int64_value(-123456789012LL, 1);
    data->set_string_value("from fast dds", 2);
    // Nested values are written in place through a loan, and each loan is returned before the next
    // is taken and before the sample is serialized.
    fast::DynamicData* shorts = data->loan_value(3);
    for (const int16_t v : {int16_t{-1}, int16_t{2}, int16_t{300}}) {
        // Receives the id given to the new element; it is not used afterwards.
        fast::MemberId id;
        shorts->insert_int16_value(v, id);
    }
    data->return_loaned_value(shorts);
    fast::DynamicData* point = data->loan_value(4);
    point->set_int32_value(10, 0);
    point->set_int32_value(-20, 1);
    data->return_loaned_value(point);
    fast::DynamicData* arr = data->loan_value(5);
    // Fast DDS counts array elements from 0, while Set in OurSample counts them from 1; both store
    // 0, 100 and 200.
    for (uint32_t i = 0; i < 3; ++i) arr->set_int32_value(static_cast<int32_t>(i * 100), i);
    data->return_loaned_value(arr);
    data->set_float64_value(2.5, 6);
    data->set_bool_value(true, 7);
    data->set_char8_value('q', 8);
    data->set_uint16_value(65000, 9);
    data->set_float32_value(-0.75f, 10);
    data->set_byte_value(0x05, 11);

    fast::DynamicPubSubType pubSub(type);
    // getSerializedSizeProvider returns a function, called here at once: its result, the size for
    // the values in data, sizes the payload buffer.
    eprosima::fastrtps::rtps::SerializedPayload_t payload(pubSub.getSerializedSizeProvider(data)());
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
    // compile in a function that returns a vector.
    EXPECT_TRUE(pubSub.serialize(data, &payload));
    // The payload frees its buffer when this function ends, so the bytes are copied out.
    std::vector<std::byte> bytes(payload.length);
    std::memcpy(bytes.data(), payload.data, payload.length);
    fast::DynamicDataFactory::get_instance()->delete_data(data);
    return bytes;
}

DynamicData OurSample() {
    DynamicData data(OurType());
    data.Set("o", uint8_t{0x81});
    data.Set("ll", int64_t{-123456789012LL});
    data.Set("s", "from fast dds");
    const std::vector<int16_t> shorts{-1, 2, 300};
    data.LoanForWrite("shorts").AssignPrimitives(std::span<const int16_t>(shorts));
    data.LoanForWrite("p").Set("x", int32_t{10});
    data.LoanForWrite("p").Set("y", int32_t{-20});
    for (uint32_t i = 1; i <= 3; ++i) data.LoanForWrite("arr").Set(i, static_cast<int32_t>((i - 1) * 100));
    data.Set("d", 2.5);
    data.Set("b", true);
    data.Set("c", 'q');
    data.Set("us", uint16_t{65000});
    data.Set("f", -0.75f);
    data.Set("sentinel", uint8_t{5});
    return data;
}

// The serialized data after the 4-byte header, without the end padding (which Fast DDS 2.9 does not count).
std::vector<std::byte> Body(const std::vector<std::byte>& payload, size_t length) {
    // The payload must hold at least 4 + length bytes, or the iterators would run past its end.
    return std::vector<std::byte>(payload.begin() + 4, payload.begin() + 4 + static_cast<std::ptrdiff_t>(length));
}

TEST(CdrFastDdsInterop, SameXcdr1BytesForTheSameFinalSample) {
    const std::vector<std::byte> theirs = FastSerialize();
    const std::vector<std::byte> ours = Encode(OurSample());
    // Ends the test before the header bytes are indexed and before size() - 4 could wrap around.
    ASSERT_GE(theirs.size(), 4u);
    EXPECT_EQ(theirs[0], std::byte{0x00});
    EXPECT_EQ(theirs[1], std::byte{0x01}); // CDR_LE
    // 93 - 4 = 89 for this sample. Ours may be longer by its end padding, hence the lower bound
    // below and the cut of both to this length.
    const size_t length = theirs.size() - 4;
    ASSERT_GE(ours.size(), 4 + length);
    EXPECT_EQ(Body(ours, length), Body(theirs, length));
}

// Compares with a sample set by hand and not with one that went through Encode, so a mistake made
// alike in both directions of our codec cannot hide here.
TEST(CdrFastDdsInterop, FastDdsBytesDecodeToTheSample) {
    const DynamicData decoded = Decode(OurType(), FastSerialize());
    EXPECT_TRUE(decoded == OurSample());
    // The last member, so a misjudged length or padding ahead of it tends to show as a wrong octet
    // here.
    EXPECT_EQ(decoded.Get<uint8_t>("sentinel"), 5);
}

} // namespace
