#include "platform/domain/RepresentationTransport.h"

#include <fastdds/rtps/network/SenderResource.h>

#include <optional>
#include <span>
#include <vector>

#include "platform/domain/DiscoveryRepresentations.h"
#include "platform/domain/RepresentationTransportDescriptor.h"

namespace platform {

namespace rtps = eprosima::fastrtps::rtps;

RepresentationTransport::RepresentationTransport(const RepresentationTransportDescriptor& descriptor)
    : ChainingTransport(descriptor), m_descriptor(std::make_unique<RepresentationTransportDescriptor>(descriptor)) {}

eprosima::fastdds::rtps::TransportDescriptorInterface* RepresentationTransport::get_configuration() {
    return m_descriptor.get();
}

bool RepresentationTransport::send(rtps::SenderResource* lowSender, const rtps::octet* buffer, uint32_t size,
                                   rtps::LocatorsIterator* destinationsBegin, rtps::LocatorsIterator* destinationsEnd,
                                   const std::chrono::steady_clock::time_point& timeout) {
    const std::optional<std::vector<uint8_t>> announced =
        AnnounceRepresentations(std::span<const uint8_t>(buffer, size), *m_descriptor->Writers());
    if (announced) {
        return lowSender->send(announced->data(), static_cast<uint32_t>(announced->size()), destinationsBegin,
                               destinationsEnd, timeout);
    }
    return lowSender->send(buffer, size, destinationsBegin, destinationsEnd, timeout);
}

void RepresentationTransport::receive(eprosima::fastdds::rtps::TransportReceiverInterface* next,
                                      const rtps::octet* buffer, uint32_t size, const rtps::Locator_t& localLocator,
                                      const rtps::Locator_t& remoteLocator) {
    next->OnDataReceived(buffer, size, localLocator, remoteLocator);
}

} // namespace platform
