#include "passive/DiscoveryPayload.h"

#include <stdexcept>
#include <string>

#include "passive/capture/RTPSUserDataMessage.h"

std::span<const std::byte> DiscoveryParameterList(const RTPSUserDataMessage& message) {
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
