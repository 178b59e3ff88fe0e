#include "passive/capture/RTPSMessage.h"

#include "core/Logger.h"

RTPSMessage::RTPSMessage(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
                         std::shared_ptr<UDPHeader> udpHeader, std::shared_ptr<std::vector<uint8_t>> payload)
    : packet_header(std::move(packetHeader)), ip_header(std::move(ipHeader)), udp_header(std::move(udpHeader)),
      payload(std::move(payload)) {}

RTPSMessage::~RTPSMessage() { ZLOG_TRACE << "~RTPSMessage"; }
