#include "passive/capture/RTPSDataBatchSubMessage.h"

#include "core/Logger.h"

RTPSDataBatchSubMessage::RTPSDataBatchSubMessage(std::shared_ptr<PacketHeader> packetHeader,
                                                 std::shared_ptr<IPHeader> ipHeader,
                                                 std::shared_ptr<UDPHeader> udpHeader,
                                                 std::shared_ptr<RTPSMessageHeader> rtpsHeader,
                                                 std::shared_ptr<std::vector<uint8_t>> data, int32_t dataOffset,
                                                 std::shared_ptr<RTPSDataBatchSubMessageHeader> batchHeader)
    : RTPSUserDataMessage(std::move(packetHeader), std::move(ipHeader), std::move(udpHeader), std::move(rtpsHeader),
                          std::move(data), dataOffset, batchHeader),
      batch_header(std::move(batchHeader)) {}

RTPSDataBatchSubMessage::~RTPSDataBatchSubMessage() { ZLOG_TRACE << "~RTPSDataBatchSubMessage"; }
