#pragma once
#include "passive/capture/RTPSDataBatchSubMessageHeader.h"
#include "passive/capture/RTPSUserDataMessage.h"

// A DATA_BATCH or DATA_SESSION submessage on its way to the data-batch queue. `batch_header` is the same object as
// `header`, so that the batch fields are read without a cast.
class RTPSDataBatchSubMessage : public RTPSUserDataMessage {
public:
    RTPSDataBatchSubMessage(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
                            std::shared_ptr<UDPHeader> udpHeader, std::shared_ptr<RTPSMessageHeader> rtpsHeader,
                            std::shared_ptr<std::vector<uint8_t>> data, int32_t dataOffset,
                            std::shared_ptr<RTPSDataBatchSubMessageHeader> batchHeader);
    ~RTPSDataBatchSubMessage() override;

    std::shared_ptr<RTPSDataBatchSubMessageHeader> batch_header;
};
