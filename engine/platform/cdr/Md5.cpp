/*
 * Computes MD5 digests over a byte span. Digest runs a fresh object through Update, which collects
 * 64-byte blocks and hands each full one to Block, and then Finish, which pads the message and
 * emits the state. Block folds its input into the running state, so blocks must arrive in message
 * order. Finish leaves the buffer and state used up, so an object serves one message.
 */
#include "platform/cdr/Md5.h"

#include <cstring>

namespace platform {
namespace {

constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr uint32_t SHIFT[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Count must be 1 to 31, since a shift by 32 is undefined; SHIFT holds only 4 to 23.
uint32_t RotateLeft(uint32_t value, uint32_t count) { return (value << count) | (value >> (32 - count)); }

} // namespace

std::array<uint8_t, 16> Md5::Digest(std::span<const std::byte> message) {
    Md5 md5;
    md5.Update(message);
    return md5.Finish();
}

void Md5::Update(std::span<const std::byte> bytes) {
    m_length += bytes.size();
    for (const std::byte b : bytes) {
        m_buffer[m_buffered++] = std::to_integer<uint8_t>(b);
        if (m_buffered == 64) {
            Block(m_buffer);
            m_buffered = 0;
        }
    }
}

std::array<uint8_t, 16> Md5::Finish() {
    // Taken before padding, because Update also adds the padding bytes to m_length.
    const uint64_t bits = m_length * 8;
    const std::byte one{0x80};
    const std::byte zero{0};
    Update(std::span(&one, 1));
    // Leaves exactly 8 bytes for the length. With 60 message bytes buffered, the 0x80 makes 61,
    // three zeros complete and flush that block, and 56 more zeros start the last one.
    while (m_buffered != 56) {
        Update(std::span(&zero, 1));
    }
    for (int i = 0; i < 8; ++i) {
        // The bit count goes in little endian, written straight into the buffer: a 3-byte message
        // has 24 bits, so byte 56 is 0x18 and the rest are 0.
        m_buffer[56 + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    Block(m_buffer);
    std::array<uint8_t, 16> digest{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<uint8_t>(m_state[i] >> (8 * j));
        }
    }
    return digest;
}

void Md5::Block(const uint8_t* block) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Assembling words by shifts gives little-endian values on any host and needs no alignment
        // of the input.
        m[i] = uint32_t{block[4 * i]} | uint32_t{block[4 * i + 1]} << 8 | uint32_t{block[4 * i + 2]} << 16 |
               uint32_t{block[4 * i + 3]} << 24;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f;
        uint32_t g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each group of 16 steps visits all 16 words in its own order: this one starts 1, 6,
            // 11, the next 5, 8, 11 and the last 0, 7, 14.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        // Unsigned sums wrap modulo 2^32, as MD5 requires. Here b still holds its old value, which
        // c has just received.
        b = b + RotateLeft(a + f + K[i] + m[g], SHIFT[i]);
        a = next;
    }
    // Adding to the previous state, not replacing it, chains this block to those before it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

} // namespace platform
