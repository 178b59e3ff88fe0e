#pragma once
// The parameter list of a captured discovery announcement: the serialized payload of its DATA submessage behind
// the 4-byte encapsulation header (identifier and options, not interpreted), bounded by the end of that payload.
#include <cstddef>
#include <span>

class RTPSUserDataMessage;

// Throws std::out_of_range when the payload does not lie within the message bytes or is shorter than its header.
std::span<const std::byte> DiscoveryParameterList(const RTPSUserDataMessage& message);
