/*
 * Reverses array elements in place, with dedicated byte swaps for the common sizes and a byte loop
 * for the others.
 */
#include "platform/cdr/ByteOrder.h"

#include <utility>

namespace platform {

void SwapElements(void* data, size_t count, size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    for (size_t n = 0; n < count; ++n, bytes += size) {
        switch (size) {
        case 2: {
            // Copying through a local with memcpy lets `data` have any alignment.
            uint16_t v;
            std::memcpy(&v, bytes, 2);
            v = __builtin_bswap16(v);
            std::memcpy(bytes, &v, 2);
            break;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, bytes, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytes, &v, 4);
            break;
        }
        case 8: {
            uint64_t v;
            std::memcpy(&v, bytes, 8);
            v = __builtin_bswap64(v);
            std::memcpy(bytes, &v, 8);
            break;
        }
        default:
            // Mirrored bytes trade places: 16 bytes take 8 swaps, 0 with 15 first. Size 1 changes
            // nothing.
            for (size_t i = 0; i < size / 2; ++i) {
                std::swap(bytes[i], bytes[size - 1 - i]);
            }
        }
    }
}

} // namespace platform
