#include "passive/PassiveDiscoveryRecord.h"

#include "core/Logger.h"
#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "passive/capture/RTPSUserDataMessageHeader.h"
#include "passive/capture/UDPHeader.h"

PassiveDiscoveryRecord::PassiveDiscoveryRecord() { ZLOG_TRACE << "PassiveDiscoveryRecord"; }

PassiveDiscoveryRecord::~PassiveDiscoveryRecord() { ZLOG_TRACE << "~PassiveDiscoveryRecord"; }
