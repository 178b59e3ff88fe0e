#pragma once
// Describes a RepresentationTransport over Fast DDS's UDPv4 transport, with the writer representations of one
// participant.
#include <fastdds/rtps/transport/ChainingTransportDescriptor.h>

#include <memory>

#include "platform/domain/WriterRepresentations.h"

namespace platform {

class RepresentationTransportDescriptor : public eprosima::fastdds::rtps::ChainingTransportDescriptor {
public:
    explicit RepresentationTransportDescriptor(std::shared_ptr<const WriterRepresentations> writers);

    eprosima::fastdds::rtps::TransportInterface* create_transport() const override;

    const std::shared_ptr<const WriterRepresentations>& Writers() const { return m_writers; }

private:
    std::shared_ptr<const WriterRepresentations> m_writers;
};

} // namespace platform
