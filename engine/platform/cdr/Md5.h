#pragma once
// MD5 message digest (RFC 1321), needed only for DDS key hashes of keys longer than 16 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class Md5 {
public:
    static std::array<uint8_t, 16> Digest(std::span<const std::byte> message);

private:
    void Update(std::span<const std::byte> bytes);
    std::array<uint8_t, 16> Finish();
    void Block(const uint8_t* block);

    uint32_t m_state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    uint64_t m_length = 0;
    uint8_t m_buffer[64] = {};
    size_t m_buffered = 0;
};

} // namespace platform
