#include "passive/capture/RTPSDataSubMessageHeader.h"

#include "core/Logger.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

RTPSDataSubMessageHeader::~RTPSDataSubMessageHeader() { ZLOG_TRACE << "~RTPSDataSubMessageHeader"; }

bool RTPSDataSubMessageHeader::Init(std::span<const uint8_t> submessage) {
    ZLOG_TRACE << "Init";
    if (submessage.size() < FIXED_PART) {
        return false;
    }
    const bool littleEndian = (submessage[1] & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) != 0;
    platform::CdrReader reader(std::as_bytes(submessage), littleEndian, 1);
    DecodeEndpointFields(reader);
    data_flag = (submessage[1] & RTPSSubmessageKinds::FLAG_DATA) != 0;
    key_flag = (submessage[1] & RTPSSubmessageKinds::FLAG_KEY) != 0;
    writer_sn_high = reader.ReadUnaligned<uint32_t>();
    writer_sn_low = reader.ReadUnaligned<uint32_t>();
    writer_sn = (writer_sn_high << 32) + writer_sn_low;
    // The inline QoS stands at offset 24 whatever octetsToInlineQos says.
    if (inline_qos_flag && !RTPSParameterListReader::Skip(reader)) {
        return false;
    }
    if (data_flag) {
        if (reader.Remaining() < 2) {
            return false;
        }
        const auto id = reader.ReadBytes(2);
        SetEncapsulation(
            static_cast<uint16_t>((std::to_integer<uint16_t>(id[0]) << 8) | std::to_integer<uint16_t>(id[1])));
        reader.Seek(reader.Position() - 2);
    }
    payload_offset = static_cast<uint16_t>(reader.Position());
    payload_length = static_cast<uint16_t>(submessage.size() - reader.Position());
    return true;
}
