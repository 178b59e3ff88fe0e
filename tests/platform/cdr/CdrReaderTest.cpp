/*
 * Checks the byte-level layer under the codec on small hand-made arrays, where the expected values
 * can be read off the bytes. A reader keeps a position, an end and an origin: a read first pads
 * the position to the value's alignment, counted from the origin, then needs enough bytes before
 * the end. The tests narrow that end by hand or through a scoped Region and check that it comes
 * back, even when an exception leaves the scope. A round trip holds the writer to the same rules,
 * and the last test checks the lookup of encapsulation ids.
 */
#include "platform/cdr/CdrReader.h"
#include "platform/cdr/CdrWriter.h"
#include "platform/cdr/Encapsulation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Takes ints because std::byte has no implicit conversion from a number. Values should be 0 to
// 255, as the cast keeps just the low 8 bits.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::byte>(v));
    }
    return bytes;
}

TEST(CdrReader, ReadsBothByteOrders) {
    const auto bytes = Bytes({0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(CdrReader(bytes, true).Read<uint32_t>(), 0x04030201u);
    EXPECT_EQ(CdrReader(bytes, false).Read<uint32_t>(), 0x01020304u);
}

TEST(CdrReader, AlignsFromTheOriginNotFromTheStartOfTheBytes) {
    // origin 4 (after an encapsulation header): an octet at 4, a long at 8 (4 bytes past the origin)
    const auto bytes = Bytes({0, 1, 0, 0, 0x7f, 0xaa, 0xaa, 0xaa, 5, 0, 0, 0});
    // After the bytes come the byte order, the largest alignment and the origin. The octet leaves
    // the position at 5, 1 past the origin, and padding to 4 past the origin gives 8.
    CdrReader reader(bytes, true, 8, 4);
    reader.Seek(4);
    EXPECT_EQ(reader.Read<uint8_t>(), 0x7f);
    EXPECT_EQ(reader.Read<int32_t>(), 5);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(CdrReader, EightByteValuesAlignToEightInXcdr1AndToFourInXcdr2) {
    const auto bytes = Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The third argument caps the alignment. With 8 the second read moves from 4 to 8 and finds
    // zeros; with 4 it stays at 4 and finds the 2.
    CdrReader xcdr1(bytes, true, 8);
    xcdr1.Read<uint32_t>();
    EXPECT_EQ(xcdr1.Read<uint64_t>(), 0u); // skips 4 bytes of padding
    CdrReader xcdr2(bytes, true, 4);
    xcdr2.Read<uint32_t>();
    EXPECT_EQ(xcdr2.Read<uint64_t>(), 2u); // no padding
}

TEST(CdrReader, ReadPastTheEndNamesTheOffset) {
    const auto bytes = Bytes({1, 2, 3});
    CdrReader reader(bytes, true);
    reader.Read<uint16_t>();
    try {
        reader.Read<uint16_t>();
        FAIL() << "no error";
    } catch (const CdrError& error) {
        // The offset is where the refused value starts, not where the bytes end, which is 3.
        EXPECT_EQ(error.Offset(), 2u);
        EXPECT_STREQ(error.what(), "need 2 bytes, 1 left at byte offset 2");
    }
}

// Aligning the long moves from 1 to 4, past the end at 2. An unsigned count of the bytes left, end
// minus position, would wrap around there, so the padding needs a check of its own.
TEST(CdrReader, PaddingPastTheEndIsAnError) {
    const auto bytes = Bytes({1, 2});
    CdrReader reader(bytes, true);
    reader.Read<uint8_t>();
    EXPECT_THROW(reader.Read<uint32_t>(), CdrError);
}

TEST(CdrReader, LimitNarrowsTheEndUntilRestored) {
    const auto bytes = Bytes({1, 2, 3, 4, 5, 6});
    CdrReader reader(bytes, true);
    // The limit counts from the current position. The earlier end is returned because RestoreEnd
    // needs it.
    const size_t previous = reader.LimitTo(2);
    EXPECT_EQ(reader.Remaining(), 2u);
    reader.Read<uint16_t>();
    // The refused read leaves the position at 2: after RestoreEnd the next read still yields the
    // third byte.
    EXPECT_THROW(reader.Read<uint8_t>(), CdrError);
    reader.RestoreEnd(previous);
    EXPECT_EQ(reader.Read<uint8_t>(), 3);
}

TEST(CdrReader, LimitBeyondTheBytesLeftIsAnError) {
    const auto bytes = Bytes({1, 2, 3, 4});
    CdrReader reader(bytes, true);
    EXPECT_THROW(reader.LimitTo(5), CdrError);
}

TEST(CdrReader, RegionNarrowsTheEndAndClosesAtItsEnd) {
    const auto bytes = Bytes({1, 2, 3, 4, 5, 6});
    CdrReader reader(bytes, true);
    {
        // The region needs a name: an unnamed temporary would end with its own statement and give
        // the end back at once.
        const CdrReader::Region region(reader, 4);
        EXPECT_EQ(reader.Remaining(), 4u);
        EXPECT_EQ(reader.Read<uint8_t>(), 1);
    }
    EXPECT_EQ(reader.Position(), 4u) << "the bytes left unread in the region are passed over";
    EXPECT_EQ(reader.End(), 6u);
    EXPECT_EQ(reader.Read<uint8_t>(), 5);
}

TEST(CdrReader, RegionWithItsOwnOriginAlignsFromItsStart) {
    // A region at offset 1: its long lies 4 bytes past the region's start, not at offset 4.
    const auto bytes = Bytes({0xee, 7, 0xaa, 0xaa, 0xaa, 5, 0, 0, 0, 0xee});
    CdrReader reader(bytes, true);
    reader.Skip(1);
    {
        // The third argument moves the origin to the region's start. The octet leaves the position
        // at 2 and the long is padded to 1 + 4 = 5; counted from offset 0 it would be read at 4,
        // starting with a filler byte.
        const CdrReader::Region region(reader, 8, true);
        EXPECT_EQ(reader.Origin(), 1u);
        EXPECT_EQ(reader.Read<uint8_t>(), 7);
        EXPECT_EQ(reader.Read<int32_t>(), 5);
        EXPECT_TRUE(reader.AtEnd());
    }
    EXPECT_EQ(reader.Origin(), 0u);
    EXPECT_EQ(reader.Position(), 9u);
    EXPECT_EQ(reader.Remaining(), 1u);
}

TEST(CdrReader, NestedRegionsAreRestoredWhenAnErrorLeavesThem) {
    const auto bytes = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    CdrReader reader(bytes, true);
    const auto readPastTheInnerEnd = [&] {
        const CdrReader::Region outer(reader, 6);
        reader.Skip(1);
        // With its origin at 1 the inner region needs no padding for the long, so the error speaks
        // of the 2 bytes left. Unwinding closes inner first, then outer, which sets the final
        // position to 6 and the end back to 8.
        const CdrReader::Region inner(reader, 2, true);
        reader.Read<uint32_t>();
    };
    try {
        readPastTheInnerEnd();
        FAIL() << "no error";
    } catch (const CdrError& error) {
        EXPECT_STREQ(error.what(), "need 4 bytes, 2 left at byte offset 1");
    }
    EXPECT_EQ(reader.End(), 8u);
    EXPECT_EQ(reader.Origin(), 0u);
    EXPECT_EQ(reader.Position(), 6u) << "at the end of the outer region";
}

TEST(CdrReader, RegionBeyondTheBytesLeftIsAnError) {
    const auto bytes = Bytes({1, 2, 3, 4});
    CdrReader reader(bytes, true);
    reader.Skip(1);
    try {
        // A constructor that throws gets no destructor call, so nothing would undo a half-made
        // change: the length has to be checked before the reader is altered.
        const CdrReader::Region region(reader, 4);
        FAIL() << "no error";
    } catch (const CdrError& error) {
        EXPECT_STREQ(error.what(), "a length of 4 bytes runs past the end (3 bytes left) at byte offset 1");
    }
    EXPECT_EQ(reader.End(), 4u);
    EXPECT_EQ(reader.Position(), 1u);
}

TEST(CdrWriter, WritesWhatTheReaderReads) {
    CdrWriter writer(false, 8, 0);
    writer.Write<uint8_t>(7);
    writer.Write<double>(2.5);
    writer.Write<int16_t>(-3);
    // 1 byte, 7 of padding, 8 for the double and 2 for the short.
    ASSERT_EQ(writer.Position(), 18u);
    CdrReader reader(writer.Bytes(), false, 8, 0);
    EXPECT_EQ(reader.Read<uint8_t>(), 7);
    EXPECT_EQ(reader.Read<double>(), 2.5);
    EXPECT_EQ(reader.Read<int16_t>(), -3);
}

TEST(Encapsulation, TableHoldsEveryDecodedIdentifier) {
    struct Row {
        uint16_t id;
        CdrVersion version;
        CdrLayout layout;
        bool littleEndian;
    };
    // In these rows an even id is big-endian and the odd id after it is the little-endian form of
    // the same version and layout.
    for (const Row& row : {Row{0x0000, CdrVersion::XCDR1, CdrLayout::PLAIN, false},
                           Row{0x0001, CdrVersion::XCDR1, CdrLayout::PLAIN, true},
                           Row{0x0002, CdrVersion::XCDR1, CdrLayout::PARAMETER_LIST, false},
                           Row{0x0003, CdrVersion::XCDR1, CdrLayout::PARAMETER_LIST, true},
                           Row{0x0006, CdrVersion::XCDR2, CdrLayout::PLAIN, false},
                           Row{0x0007, CdrVersion::XCDR2, CdrLayout::PLAIN, true},
                           Row{0x0008, CdrVersion::XCDR2, CdrLayout::DELIMITED, false},
                           Row{0x0009, CdrVersion::XCDR2, CdrLayout::DELIMITED, true},
                           Row{0x000a, CdrVersion::XCDR2, CdrLayout::PARAMETER_LIST, false},
                           Row{0x000b, CdrVersion::XCDR2, CdrLayout::PARAMETER_LIST, true}}) {
        const Encapsulation* found = FindEncapsulation(row.id);
        ASSERT_NE(found, nullptr) << row.id;
        EXPECT_EQ(found->version, row.version);
        EXPECT_EQ(found->layout, row.layout);
        EXPECT_EQ(found->littleEndian, row.littleEndian);
        // Compares addresses: both lookups must lead to the same entry, not to an equal copy.
        EXPECT_EQ(&EncapsulationFor(row.version, row.layout, row.littleEndian), found);
    }
    EXPECT_EQ(FindEncapsulation(0x0004), nullptr); // XML
    EXPECT_EQ(FindEncapsulation(0x0010), nullptr);
}

} // namespace
