#pragma once
// Byte swapping of primitive values between wire and native order.
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

inline constexpr bool NATIVE_LITTLE_ENDIAN = std::endian::native == std::endian::little;

// Reverses the bytes of a value of 1, 2, 4, 8 or 16 bytes, whatever its type.
template <class T>
inline T SwapBytes(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) == 1) {
        return value;
    } else if constexpr (sizeof(T) == 2) {
        uint16_t raw;
        std::memcpy(&raw, &value, 2);
        raw = __builtin_bswap16(raw);
        std::memcpy(&value, &raw, 2);
        return value;
    } else if constexpr (sizeof(T) == 4) {
        uint32_t raw;
        std::memcpy(&raw, &value, 4);
        raw = __builtin_bswap32(raw);
        std::memcpy(&value, &raw, 4);
        return value;
    } else if constexpr (sizeof(T) == 8) {
        uint64_t raw;
        std::memcpy(&raw, &value, 8);
        raw = __builtin_bswap64(raw);
        std::memcpy(&value, &raw, 8);
        return value;
    } else {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            std::swap(raw[i], raw[sizeof(T) - 1 - i]);
        }
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
}

// Reverses every element of `count` elements of `size` bytes in place.
void SwapElements(void* data, size_t count, size_t size);

} // namespace platform
