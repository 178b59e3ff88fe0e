#pragma once
// The parameter list of a captured discovery announcement and the value forms it carries. The list is the
// serialized payload of the DATA submessage behind its 4-byte encapsulation header (identifier and options, not
// interpreted), bounded by the end of that payload; it is walked with RTPSParameterListReader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class RTPSUserDataMessage;

namespace DiscoveryParameters {

// Throws std::out_of_range when the payload does not lie within the message bytes or is shorter than its header.
std::span<const std::byte> ParameterList(const RTPSUserDataMessage& message);

// The characters of a CDR string value: behind its 4-byte length (which is not used) up to the first NUL, or to the
// end of the value when it holds none.
std::string String(std::span<const std::byte> value);
// The entity id of a 16-byte GUID value: its last 4 bytes read big-endian, whatever the list's byte order.
uint32_t EntityId(std::span<const std::byte> value);

} // namespace DiscoveryParameters
