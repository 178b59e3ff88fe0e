#pragma once
// Our participants' UDPv4 transport: it sends what Fast DDS sends, with the data representations of our endpoints
// added to their discovery announcements (DiscoveryRepresentations.h); what it receives passes unchanged.
#include <fastdds/rtps/transport/ChainingTransport.h>

#include <memory>

#include "platform/domain/WriterRepresentations.h"

namespace platform {

class RepresentationTransportDescriptor;

class RepresentationTransport : public eprosima::fastdds::rtps::ChainingTransport {
public:
    explicit RepresentationTransport(const RepresentationTransportDescriptor& descriptor);

    eprosima::fastdds::rtps::TransportDescriptorInterface* get_configuration() override;

    bool send(eprosima::fastrtps::rtps::SenderResource* lowSender, const eprosima::fastrtps::rtps::octet* buffer,
              uint32_t size, eprosima::fastrtps::rtps::LocatorsIterator* destinationsBegin,
              eprosima::fastrtps::rtps::LocatorsIterator* destinationsEnd,
              const std::chrono::steady_clock::time_point& timeout) override;

    void receive(eprosima::fastdds::rtps::TransportReceiverInterface* next,
                 const eprosima::fastrtps::rtps::octet* buffer, uint32_t size,
                 const eprosima::fastrtps::rtps::Locator_t& localLocator,
                 const eprosima::fastrtps::rtps::Locator_t& remoteLocator) override;

private:
    std::unique_ptr<RepresentationTransportDescriptor> m_descriptor;
};

} // namespace platform
