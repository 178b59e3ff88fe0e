#include "passive/DiscoveryParameters.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "passive/capture/RTPSUserDataMessage.h"

namespace DiscoveryParameters {

std::span<const std::byte> ParameterList(const RTPSUserDataMessage& message) {
    const std::vector<uint8_t>& bytes = *message.data;
    const size_t length = message.header->payload_length;
    if (message.data_offset < 0 || static_cast<size_t>(message.data_offset) > bytes.size() ||
        length > bytes.size() - static_cast<size_t>(message.data_offset) || length < 4) {
        throw std::out_of_range("the serialized payload of " + std::to_string(length) + " bytes at offset " +
                                std::to_string(message.data_offset) + " does not fit the " +
                                std::to_string(bytes.size()) + " bytes of the message");
    }
    return std::as_bytes(std::span(bytes.data() + message.data_offset + 4, length - 4));
}

std::string String(std::span<const std::byte> value) {
    if (value.size() <= 4) {
        return {};
    }
    const auto* first = reinterpret_cast<const char*>(value.data()) + 4;
    const size_t available = value.size() - 4;
    const void* nul = std::memchr(first, '\0', available);
    return std::string(first, nul == nullptr ? available : static_cast<size_t>(static_cast<const char*>(nul) - first));
}

uint32_t EntityId(std::span<const std::byte> value) {
    const std::span<const std::byte> id = value.last(4);
    return static_cast<uint32_t>(id[0]) << 24 | static_cast<uint32_t>(id[1]) << 16 |
           static_cast<uint32_t>(id[2]) << 8 | static_cast<uint32_t>(id[3]);
}

} // namespace DiscoveryParameters
