#include "platform/domain/RepresentationTransportDescriptor.h"

#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>

#include "platform/domain/RepresentationTransport.h"

namespace platform {

RepresentationTransportDescriptor::RepresentationTransportDescriptor(
    std::shared_ptr<const WriterRepresentations> writers)
    : ChainingTransportDescriptor(std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>()),
      m_writers(std::move(writers)) {}

eprosima::fastdds::rtps::TransportInterface* RepresentationTransportDescriptor::create_transport() const {
    return new RepresentationTransport(*this);
}

} // namespace platform
