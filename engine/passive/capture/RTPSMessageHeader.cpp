#include "passive/capture/RTPSMessageHeader.h"

#include "core/Logger.h"

RTPSMessageHeader::~RTPSMessageHeader() { ZLOG_TRACE << "~RTPSMessageHeader"; }
