/*
 * Checks that a byte buffer keeps its content and size through resizing, copying and moving. Fill
 * writes a pattern that starts at a seed, and Holds recomputes the same pattern, so a buffer can
 * be checked without a second copy of its data.
 */
#include "platform/data/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

// Values wrap modulo 256, so the pattern also works for the 4096-byte case. Holds must use the
// same formula.
void Fill(ByteBuffer& buffer, uint32_t size, uint8_t seed) {
    buffer.ResizeUninitialized(size);
    for (uint32_t i = 0; i < size; ++i) buffer.Data()[i] = std::byte(seed + i);
}

bool Holds(const ByteBuffer& buffer, uint32_t size, uint8_t seed) {
    if (buffer.Size() != size) return false;
    for (uint32_t i = 0; i < size; ++i) {
        if (buffer.Data()[i] != std::byte(seed + i)) return false;
    }
    return true;
}

} // namespace

TEST(ByteBuffer, GrowingFromInlineToHeapKeepsTheContentAndZeroFillsNewBytes) {
    ByteBuffer buffer;
    Fill(buffer, 10, 1);
    buffer.Resize(1000);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(buffer.Data()[i], std::byte(1 + i));
    for (uint32_t i = 10; i < 1000; ++i) ASSERT_EQ(buffer.Data()[i], std::byte{0}) << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 16, 0u);
}

TEST(ByteBuffer, ShrinkingThenGrowingZeroFillsAgain) {
    ByteBuffer buffer;
    Fill(buffer, 8, 50);
    // The bytes cut off here held 52 and up; growing again must show zeros, not those leftovers.
    buffer.Resize(2);
    buffer.Resize(8);
    EXPECT_EQ(buffer.Data()[1], std::byte{51});
    EXPECT_EQ(buffer.Data()[2], std::byte{0});
}

TEST(ByteBuffer, CopiesAndMovesOfInlineAndHeapContentsAreIndependent) {
    for (const uint32_t size : {0u, 5u, 16u, 17u, 4096u}) {
        ByteBuffer original;
        Fill(original, size, 3);
        ByteBuffer copy(original);
        EXPECT_TRUE(copy == original) << size;
        ByteBuffer assigned;
        // The target already holds 40 other bytes, so assignment has to replace both size and
        // content.
        Fill(assigned, 40, 9);
        assigned = original;
        EXPECT_TRUE(Holds(assigned, size, 3)) << size;
        ByteBuffer moved(std::move(copy));
        EXPECT_TRUE(Holds(moved, size, 3)) << size;
        EXPECT_EQ(copy.Size(), 0u);
        ByteBuffer moveAssigned;
        Fill(moveAssigned, 100, 1);
        moveAssigned = std::move(moved);
        EXPECT_TRUE(Holds(moveAssigned, size, 3)) << size;
        // An empty buffer has no first byte to change.
        if (size != 0) {
            original.Data()[0] = std::byte{0xFF};
            EXPECT_FALSE(moveAssigned == original) << size;
        }
    }
}
