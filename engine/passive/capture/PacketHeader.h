#pragma once
#include <chrono>
#include <cstdint>

// What the capture library reported about one captured frame, and when the capture loop read it. Never changed
// after construction; shared by every record derived from the frame.
class PacketHeader {
public:
    PacketHeader() = default;
    PacketHeader(int64_t tsSec, int64_t tsUsec, uint32_t caplen, uint32_t len,
                 std::chrono::system_clock::time_point receptionTime);
    ~PacketHeader();
    PacketHeader(const PacketHeader&) = delete;
    PacketHeader& operator=(const PacketHeader&) = delete;

    int64_t ts_sec = 0;  // capture time, seconds since the epoch
    int64_t ts_usec = 0; // microseconds within that second
    uint32_t caplen = 0; // bytes of the frame captured
    uint32_t len = 0;    // length of the frame on the wire
    std::chrono::system_clock::time_point reception_time;
};
