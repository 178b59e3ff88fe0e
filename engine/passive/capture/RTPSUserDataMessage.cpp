/*
 * Builds the record of one sample from shared pointers to its headers and message bytes, and
 * traces its destruction.
 */
#include "passive/capture/RTPSUserDataMessage.h"

#include "core/Logger.h"

// The pointers are moved in without a null check; inside the initializer, `data` names the
// parameter, not the member.
RTPSUserDataMessage::RTPSUserDataMessage(std::shared_ptr<PacketHeader> packetHeader,
                                         std::shared_ptr<IPHeader> ipHeader, std::shared_ptr<UDPHeader> udpHeader,
                                         std::shared_ptr<RTPSMessageHeader> rtpsHeader,
                                         std::shared_ptr<std::vector<uint8_t>> data, int32_t dataOffset,
                                         std::shared_ptr<RTPSUserDataMessageHeader> header)
    : packet_header(std::move(packetHeader)), ip_header(std::move(ipHeader)), udp_header(std::move(udpHeader)),
      rtps_header(std::move(rtpsHeader)), data(std::move(data)), data_offset(dataOffset), header(std::move(header)) {}

RTPSUserDataMessage::~RTPSUserDataMessage() { ZLOG_TRACE << "~RTPSUserDataMessage"; }
