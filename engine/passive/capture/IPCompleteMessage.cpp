#include "passive/capture/IPCompleteMessage.h"

#include "core/Logger.h"

IPCompleteMessage::IPCompleteMessage(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
                                     std::shared_ptr<std::vector<uint8_t>> payload)
    : packet_header(std::move(packetHeader)), ip_header(std::move(ipHeader)), payload(std::move(payload)) {}

IPCompleteMessage::~IPCompleteMessage() { ZLOG_TRACE << "~IPCompleteMessage"; }
