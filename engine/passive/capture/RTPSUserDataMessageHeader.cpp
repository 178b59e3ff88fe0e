#include "passive/capture/RTPSUserDataMessageHeader.h"

#include "dissection/DissectorHelperFunctions.h"
#include "platform/cdr/CdrReader.h"
#include "platform/cdr/Encapsulation.h"
#include "platform/rtps/RTPSIds.h"

namespace {

// Entity ids are read as big-endian numbers whatever the submessage's byte order, so that they read as in the
// DDS-RTPS tables (the SPDP writer 00 01 00 c2 is 0x000100c2).
uint32_t ReadEntityId(platform::CdrReader& reader) {
    const auto bytes = reader.ReadBytes(4);
    return (std::to_integer<uint32_t>(bytes[0]) << 24) | (std::to_integer<uint32_t>(bytes[1]) << 16) |
           (std::to_integer<uint32_t>(bytes[2]) << 8) | std::to_integer<uint32_t>(bytes[3]);
}

} // namespace

void RTPSUserDataMessageHeader::DecodeEndpointFields(platform::CdrReader& reader) {
    reader.Skip(1);
    const uint8_t flags = reader.ReadUnaligned<uint8_t>();
    big_endian = (flags & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) == 0;
    inline_qos_flag = (flags & RTPSSubmessageKinds::FLAG_INLINE_QOS) != 0;
    // The walk has already made octetsToNextHeader little-endian.
    const auto length = reader.ReadBytes(2);
    octets_to_next_header =
        static_cast<uint16_t>(std::to_integer<uint16_t>(length[0]) | (std::to_integer<uint16_t>(length[1]) << 8));
    reader.Skip(2); // extra flags
    octets_to_inline_qos = reader.ReadUnaligned<uint16_t>();
    reader_id = ReadEntityId(reader);
    reader_id_text = DissectorHelperFunctions::NumberToHexString(reader_id);
    reader_kind = static_cast<uint8_t>(reader_id & 0xff);
    writer_id = ReadEntityId(reader);
    writer_id_text = DissectorHelperFunctions::NumberToHexString(writer_id);
    writer_kind = static_cast<uint8_t>(writer_id & 0xff);
}

void RTPSUserDataMessageHeader::SetEncapsulation(uint16_t encapsulationId) {
    encapsulation_id = encapsulationId;
    // An identifier the codec does not know (XML, JSON, a vendor's) counts as big-endian.
    const platform::Encapsulation* const encapsulation = platform::FindEncapsulation(encapsulationId);
    payload_big_endian = encapsulation == nullptr || !encapsulation->littleEndian;
}
