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

    uint32_t state_[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    uint64_t length_ = 0;
    uint8_t buffer_[64] = {};
    size_t buffered_ = 0;
};

} // namespace platform
