#pragma once
#include "passive/capture/RTPSUserDataMessage.h"

// A DATA submessage on its way to the participant-discovery queue, the endpoint-discovery queue or, as an
// RTPSUserDataMessage, to the queue of its writer's user-data processor.
class RTPSDataSubMessage : public RTPSUserDataMessage {
public:
    using RTPSUserDataMessage::RTPSUserDataMessage;
    ~RTPSDataSubMessage() override;
};
