/*
 * Stores the values reported for a captured frame exactly as given, without checking them against
 * each other.
 */
#include "passive/capture/PacketHeader.h"

#include "core/Logger.h"

PacketHeader::PacketHeader(int64_t tsSec, int64_t tsUsec, uint32_t caplen, uint32_t len,
                           std::chrono::system_clock::time_point receptionTime)
    : ts_sec(tsSec), ts_usec(tsUsec), caplen(caplen), len(len), reception_time(receptionTime) {}

PacketHeader::~PacketHeader() { ZLOG_TRACE << "~PacketHeader"; }
