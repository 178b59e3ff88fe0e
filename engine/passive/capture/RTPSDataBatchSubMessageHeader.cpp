#include "passive/capture/RTPSDataBatchSubMessageHeader.h"

#include "core/Logger.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

RTPSDataBatchSubMessageHeader::~RTPSDataBatchSubMessageHeader() { ZLOG_TRACE << "~RTPSDataBatchSubMessageHeader"; }

bool RTPSDataBatchSubMessageHeader::Init(std::span<const uint8_t> submessage) {
    ZLOG_TRACE << "Init";
    // The fixed part and the octetsToSLEncapsulationId behind it.
    if (submessage.size() < FIXED_PART + 4) {
        return false;
    }
    const bool littleEndian = (submessage[1] & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) != 0;
    platform::CdrReader reader(std::as_bytes(submessage), littleEndian, 1);
    DecodeEndpointFields(reader);
    batch_sn_high = reader.ReadUnaligned<uint32_t>();
    batch_sn_low = reader.ReadUnaligned<uint32_t>();
    batch_sn = (batch_sn_high << 32) + batch_sn_low;
    first_sample_sn_high = reader.ReadUnaligned<uint32_t>();
    first_sample_sn_low = reader.ReadUnaligned<uint32_t>();
    first_sample_sn = (first_sample_sn_high << 32) + first_sample_sn_low;
    offset_to_last_sample_sn = reader.ReadUnaligned<uint32_t>();
    batch_sample_count = reader.ReadUnaligned<uint32_t>();
    if (inline_qos_flag && !RTPSParameterListReader::Skip(reader)) {
        return false;
    }
    if (reader.Remaining() < 4) {
        return false;
    }
    octets_to_sl_encapsulation_id = reader.ReadUnaligned<uint32_t>();
    payload_offset = static_cast<uint16_t>(reader.Position());
    // 64-bit: the 32-bit offset may point anywhere.
    const uint64_t encapsulationAt = uint64_t{payload_offset} + octets_to_sl_encapsulation_id;
    if (encapsulationAt + 2 > submessage.size()) {
        return false;
    }
    reader.Seek(static_cast<size_t>(encapsulationAt));
    const auto id = reader.ReadBytes(2);
    SetEncapsulation(static_cast<uint16_t>((std::to_integer<uint16_t>(id[0]) << 8) | std::to_integer<uint16_t>(id[1])));
    payload_length = static_cast<uint16_t>(submessage.size() - encapsulationAt);
    return true;
}
