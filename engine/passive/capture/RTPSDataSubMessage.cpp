#include "passive/capture/RTPSDataSubMessage.h"

#include "core/Logger.h"

RTPSDataSubMessage::~RTPSDataSubMessage() { ZLOG_TRACE << "~RTPSDataSubMessage"; }
