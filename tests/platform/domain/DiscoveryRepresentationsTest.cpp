// Discovery announcements as Fast DDS sends them, with and without the data representations of our endpoints: the
// messages are built here the way the RTPS wire format lays them out (a subscription announcement, a publication
// announcement, other submessages around them) and read back parameter by parameter.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/domain/DiscoveryRepresentations.h"
#include "platform/types/DynamicType.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t PID_TOPIC_NAME = 0x0005;
constexpr uint16_t PID_TYPE_NAME = 0x0007;
// Ends a parameter list. The walkers below stop at this id without reading its length.
constexpr uint16_t PID_SENTINEL = 0x0001;

// With 0x1234, little endian gives 34 12 and big endian 12 34.
void Put16(Bytes& out, uint16_t value, bool le) {
    out.push_back(static_cast<uint8_t>(le ? value & 0xff : value >> 8));
    out.push_back(static_cast<uint8_t>(le ? value >> 8 : value & 0xff));
}
// The order of the halves has to follow the order of the bytes: 0x11223344 in little endian writes
// 0x3344 first, giving 44 33 22 11.
void Put32(Bytes& out, uint32_t value, bool le) {
    Put16(out, static_cast<uint16_t>(le ? value & 0xffff : value >> 16), le);
    Put16(out, static_cast<uint16_t>(le ? value >> 16 : value & 0xffff), le);
}
uint16_t Get16(const Bytes& in, size_t at, bool le) {
    return le ? static_cast<uint16_t>(in[at] | in[at + 1] << 8) : static_cast<uint16_t>(in[at] << 8 | in[at + 1]);
}
uint32_t Get32(const Bytes& in, size_t at, bool le) {
    // The halves are widened to uint32_t before shifting; a uint16_t would be promoted to signed
    // int, which a high half of 0x8000 or more would overflow.
    return le ? uint32_t{Get16(in, at, le)} | uint32_t{Get16(in, at + 2, le)} << 16
              : uint32_t{Get16(in, at, le)} << 16 | uint32_t{Get16(in, at + 2, le)};
}

// The parameter length covers the size field, the text with its NUL and the padding. For "Square"
// the size is 7 and the length (4 + 7 + 3) & ~3 = 12: 4 + 7 bytes and one of padding. The padding
// loop looks at the size of the whole buffer, so `out` must be a multiple of 4 long on entry.
void PutString(Bytes& out, uint16_t pid, const std::string& text, bool le) {
    const uint32_t size = static_cast<uint32_t>(text.size() + 1);
    Put16(out, pid, le);
    Put16(out, static_cast<uint16_t>((4 + size + 3) & ~3u), le);
    Put32(out, size, le);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

// The serialized payload of an announcement: parameter list with topic and type names, then the sentinel.
Bytes Announcement(const std::string& typeName, bool le, const std::optional<Bytes>& extra = std::nullopt) {
    // The second byte tells the reader the byte order of the parameters, 0x03 for little and 0x02
    // for big endian, independently of the submessage around them. These four bytes also keep the
    // alignment that PutString relies on.
    Bytes payload{0x00, static_cast<uint8_t>(le ? 0x03 : 0x02), 0x00, 0x00};
    PutString(payload, PID_TOPIC_NAME, "Square", le);
    PutString(payload, PID_TYPE_NAME, typeName, le);
    // Inserted as is, so the extra bytes must be complete, padded parameters in the same byte
    // order as the rest.
    if (extra) {
        payload.insert(payload.end(), extra->begin(), extra->end());
    }
    Put16(payload, PID_SENTINEL, le);
    Put16(payload, 0, le);
    return payload;
}

// A DATA submessage of `writerId` carrying `payload`, with an inline QoS list when `inlineQos`.
Bytes Data(const Bytes& writerId, const Bytes& payload, bool le, bool inlineQos = false, bool lengthZero = false) {
    Bytes body;
    Put16(body, 0, le);  // extra flags
    // Counted from the end of this field: 4 bytes of reader id, 4 of writer id and 8 of sequence
    // number.
    Put16(body, 16, le); // octets to inline QoS
    body.insert(body.end(), {0x00, 0x00, 0x00, 0x00});
    body.insert(body.end(), writerId.begin(), writerId.end());
    // The high half of the sequence number goes first in both byte orders; only the bytes within a
    // half swap.
    Put32(body, 0, le);
    Put32(body, 7, le); // sequence number
    if (inlineQos) {
        Put16(body, 0x0070, le); // key hash
        Put16(body, 16, le);
        body.insert(body.end(), 16, 0xab);
        Put16(body, PID_SENTINEL, le);
        Put16(body, 0, le);
    }
    body.insert(body.end(), payload.begin(), payload.end());
    // Flag 0x01 marks little endian, 0x02 an inline QoS list and 0x04 a data payload, so a
    // little-endian submessage with inline QoS has 0x07.
    Bytes submessage{0x15, static_cast<uint8_t>((le ? 0x01 : 0x00) | 0x04 | (inlineQos ? 0x02 : 0x00))};
    // Length zero means that the submessage reaches to the end of the message, so it suits the
    // last one alone.
    Put16(submessage, lengthZero ? 0 : static_cast<uint16_t>(body.size()), le);
    submessage.insert(submessage.end(), body.begin(), body.end());
    return submessage;
}

// The 28 body bytes are filler, since a reader looking for announcements steps over this
// submessage by its length.
Bytes Heartbeat(bool le) {
    Bytes submessage{0x07, static_cast<uint8_t>(le ? 0x01 : 0x00)};
    Put16(submessage, 28, le);
    submessage.insert(submessage.end(), 28, 0x11);
    return submessage;
}

// The header takes 20 bytes: 4 of magic, 2 of version, 2 of vendor id and 12 of GUID prefix. The
// walker and the header comparison below depend on that size.
Bytes Message(const std::vector<Bytes>& submessages) {
    Bytes message{'R', 'T', 'P', 'S', 2, 3, 0x01, 0x0f};
    message.insert(message.end(), 12, 0x42);
    for (const Bytes& submessage : submessages) {
        message.insert(message.end(), submessage.begin(), submessage.end());
    }
    return message;
}

// Entity ids of the writers that send discovery data. The user writer's id differs, which is how
// its samples are told from announcements even when their payload looks the same.
const Bytes SUBSCRIPTIONS{0x00, 0x00, 0x04, 0xc2};
const Bytes PUBLICATIONS{0x00, 0x00, 0x03, 0xc2};
const Bytes USER_WRITER{0x00, 0x00, 0x01, 0x02};

// Each DATA submessage's announced representations, in order (empty when it lists none), read by walking the
// message as a receiver does: submessage lengths, inline QoS, then the payload's parameters.
std::vector<std::vector<int16_t>> AnnouncedRepresentations(const Bytes& message) {
    std::vector<std::vector<int16_t>> result;
    size_t at = 20;
    while (at + 4 <= message.size()) {
        const bool le = (message[at + 1] & 1) != 0;
        const uint16_t length = Get16(message, at + 2, le);
        const size_t body = at + 4;
        // Must mirror the length-zero rule of Data, or the walk would step into the body of the
        // last submessage.
        const size_t next = length == 0 ? message.size() : body + length;
        EXPECT_LE(next, message.size());
        if (message[at] == 0x15) {
            // The offset field sits at body + 2 and counts from its own end at body + 4, so a
            // value of 16 leads to body + 20. That is the payload, or the inline QoS list if the
            // flag is set.
            size_t payload = body + 4 + Get16(message, body + 2, le);
            if ((message[at + 1] & 0x02) != 0) {
                while (Get16(message, payload, le) != PID_SENTINEL) {
                    payload += 4 + Get16(message, payload + 2, le);
                }
                payload += 4;
            }
            // Taken from the payload's own header, because one test case puts a big-endian payload
            // into a little-endian submessage and the reverse.
            const bool payloadLe = message[payload + 1] == 0x03;
            std::vector<int16_t> ids;
            size_t parameter = payload + 4;
            while (Get16(message, parameter, payloadLe) != PID_SENTINEL) {
                const uint16_t size = Get16(message, parameter + 2, payloadLe);
                if (Get16(message, parameter, payloadLe) == PID_DATA_REPRESENTATION) {
                    // The value is a 32-bit count followed by 16-bit ids, hence the ids start 8
                    // bytes after the parameter's start.
                    const uint32_t count = Get32(message, parameter + 4, payloadLe);
                    for (uint32_t n = 0; n < count; ++n) {
                        ids.push_back(static_cast<int16_t>(Get16(message, parameter + 8 + 2 * n, payloadLe)));
                    }
                    // One id gives (4 + 2 + 3) & ~3 = 8 and two give (4 + 4 + 3) & ~3 = 8, so a
                    // single id is followed by two bytes of padding.
                    EXPECT_EQ(size, (4 + 2 * count + 3) & ~3u);
                }
                parameter += 4 + size;
                // Fails when parameters were inserted without enlarging the submessage length to
                // match: the list would then run past `next`.
                EXPECT_LE(parameter + 4, next);
            }
            EXPECT_EQ(parameter + 4, next); // the sentinel ends the submessage
            result.push_back(ids);
        }
        at = next;
    }
    EXPECT_EQ(at, message.size());
    return result;
}

void AddPeerWriters(WriterRepresentations& writers) {
    writers.Add("peer::AppendableSample", true);
    writers.Add("peer::FinalSample", false);
}

TEST(DiscoveryRepresentationsTest, AnnouncementsGetTheRepresentationsOfTheirEndpoints) {
    const std::vector<int16_t> both{XCDR1_REPRESENTATION, XCDR2_REPRESENTATION};
    const std::vector<int16_t> xcdr2{XCDR2_REPRESENTATION};
    struct Case {
        const char* name;
        Bytes message;
        std::vector<std::vector<int16_t>> expected;
    };
    // Readers are expected to list both representations whatever their type, even one that was not
    // registered. Writers list XCDR2 alone, and this depends on the registered type name.
    const Case cases[] = {
        {"reader, little endian", Message({Data(SUBSCRIPTIONS, Announcement("peer::FinalSample", true), true)}),
         {both}},
        {"reader, big endian", Message({Data(SUBSCRIPTIONS, Announcement("peer::FinalSample", false), false)}),
         {both}},
        {"reader with inline QoS, then a heartbeat",
         Message({Data(SUBSCRIPTIONS, Announcement("KeyedSeq", true), true, true), Heartbeat(true)}), {both}},
        {"writer of an XCDR2 type",
         Message({Heartbeat(true), Data(PUBLICATIONS, Announcement("peer::AppendableSample", true), true)}),
         {xcdr2}},
        {"last submessage with length zero",
         Message({Data(PUBLICATIONS, Announcement("peer::AppendableSample", true), true, false, true)}), {xcdr2}},
        {"writer and reader in one message",
         Message({Data(PUBLICATIONS, Announcement("peer::AppendableSample", false), true),
                  Data(SUBSCRIPTIONS, Announcement("peer::AppendableSample", true), false)}),
         {xcdr2, both}},
    };
    WriterRepresentations writers;
    AddPeerWriters(writers);
    for (const Case& c : cases) {
        const std::optional<Bytes> announced = AnnounceRepresentations(c.message, writers);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(announced) << c.name;
        EXPECT_EQ(AnnouncedRepresentations(*announced), c.expected) << c.name;
        EXPECT_EQ(Bytes(announced->begin(), announced->begin() + 20), Bytes(c.message.begin(), c.message.begin() + 20))
            << c.name;
    }
}

TEST(DiscoveryRepresentationsTest, MessagesWithNothingToAnnounceAreLeftAlone) {
    Bytes listed;
    // A complete parameter for `extra`: length 8 is the 4-byte count, one 2-byte id and 2 bytes of
    // padding.
    Put16(listed, PID_DATA_REPRESENTATION, true);
    Put16(listed, 8, true);
    Put32(listed, 1, true);
    Put16(listed, XCDR2_REPRESENTATION, true);
    Put16(listed, 0, true);
    Bytes truncated = Message({Data(SUBSCRIPTIONS, Announcement("KeyedSeq", true), true)});
    // Removes the 4-byte sentinel and 2 bytes before it, while the submessage length still
    // promises the full size.
    truncated.resize(truncated.size() - 6);
    Bytes notRtps = Message({Data(SUBSCRIPTIONS, Announcement("KeyedSeq", true), true)});
    notRtps[0] = 'X';
    // The XCDR1 writer uses the type that gets both representations as a reader in the test above,
    // so the role of the endpoint decides, not the type alone.
    const struct {
        const char* name;
        Bytes message;
    } cases[] = {
        {"writer of an XCDR1 type", Message({Data(PUBLICATIONS, Announcement("peer::FinalSample", true), true)})},
        {"writer of an unknown type", Message({Data(PUBLICATIONS, Announcement("Other", true), true)})},
        {"user data", Message({Data(USER_WRITER, Announcement("KeyedSeq", true), true), Heartbeat(true)})},
        {"representations already listed",
         Message({Data(SUBSCRIPTIONS, Announcement("KeyedSeq", true, listed), true)})},
        {"truncated", truncated},
        {"not RTPS", notRtps},
        {"header only", Message({})},
    };
    WriterRepresentations writers;
    AddPeerWriters(writers);
    for (const auto& c : cases) {
        EXPECT_FALSE(AnnounceRepresentations(c.message, writers)) << c.name;
    }
}

TEST(DiscoveryRepresentationsTest, WritersUseXcdr2WhenAnyPartOfTheirTypeIsExtensible) {
    const TypePtr point =
        MakeStruct("Point", nullptr, {{"x", MakePrimitive(TypeKind::INT32)}}, Extensibility::FINAL);
    // Leaves the extensibility at its default, which the expected results below count as
    // extensible.
    const TypePtr appendable = MakeStruct("Inner", nullptr, {{"a", MakePrimitive(TypeKind::INT16)}});
    // The union is mutable while its member is final, so a positive answer has to come from the
    // union itself.
    const TypePtr mutableUnion = MakeUnion("Choice", MakePrimitive(TypeKind::INT32),
                                           {{.name = "p", .type = point, .labels = {1}}}, Extensibility::MUTABLE);
    // The outer struct is final, so XCDR2 can be required through the member alone; the cases
    // reach it directly and through an array, a union and an alias.
    const auto finalOf = [](const char* name, const TypePtr& member) {
        return MakeStruct(name, nullptr, {{"m", member}}, Extensibility::FINAL);
    };
    const struct {
        TypePtr type;
        bool xcdr2;
    } cases[] = {
        {point, false},
        {finalOf("Points", MakeSequence(point)), false},
        {appendable, true},
        {finalOf("HasInner", appendable), true},
        {finalOf("HasInners", MakeArray(appendable, {2})), true},
        {finalOf("HasChoice", mutableUnion), true},
        {finalOf("HasAlias", MakeAlias("InnerAlias", appendable)), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriterRepresentations::NeedsXcdr2(*c.type), c.xcdr2) << c.type->Name();
    }
    WriterRepresentations writers;
    // A name that was not added counts as not XCDR2. Adding it again replaces the earlier answer,
    // as the change from true to false shows.
    EXPECT_FALSE(writers.IsXcdr2("Inner"));
    writers.Add("Inner", true);
    EXPECT_TRUE(writers.IsXcdr2("Inner"));
    writers.Add("Inner", false);
    EXPECT_FALSE(writers.IsXcdr2("Inner"));
}

} // namespace
} // namespace platform
