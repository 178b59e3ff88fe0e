#pragma once
// Hand-made captured bytes for what the recorded fixtures do not show: Ethernet frames with chosen IPv4 and UDP
// headers, IPv4 fragments, and pcap files holding such frames.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "passive/capture/IPFragment.h"

using Bytes = std::vector<uint8_t>;

struct Ipv4Fields {
    std::array<uint8_t, 4> src{10, 0, 0, 1};
    std::array<uint8_t, 4> dst{10, 0, 0, 2};
    uint16_t identification = 0x1234;
    bool moreFragments = false;
    uint16_t fragmentOffset = 0; // bytes, a multiple of 8
    uint8_t protocol = 17;
    uint8_t versionAndLength = 0x45;
    // Total length as written; by default 20 + the data's size.
    int totalLength = -1;
};

// A UDP header (length 8 + payload unless `length` is given, checksum 0xdead: never checked) and the payload.
Bytes UdpDatagram(const Bytes& payload, uint16_t srcPort = 7400, uint16_t dstPort = 7401, int length = -1);

// 14 bytes of Ethernet II header (zero addresses, EtherType IPv4), the IPv4 header and `data` behind it.
Bytes EthernetFrame(const Ipv4Fields& ip, const Bytes& data);

// The frames that carry `datagram` (IP data) cut into fragments of `chunk` data bytes (a multiple of 8).
std::vector<Bytes> FragmentFrames(Ipv4Fields ip, const Bytes& datagram, size_t chunk);

// One captured frame and its capture time.
struct CapturedFrame {
    Bytes bytes;
    int64_t seconds = 1700000000;
    int64_t micros = 0;
};

// Writes a classic pcap file (microsecond time stamps) of `linkType` with the frames.
void WritePcap(const std::filesystem::path& path, const std::vector<CapturedFrame>& frames, uint32_t linkType = 1);

// The frames of a classic pcap file written on a machine of this byte order (as the recorded fixtures are).
std::vector<CapturedFrame> ReadPcap(const std::filesystem::path& path);

// An IPFragment as the capture loop makes it from a frame built by FragmentFrames.
std::shared_ptr<IPFragment> FragmentRecord(const Bytes& frame, int64_t seconds = 1700000000);

// "RTPS", version 2.3, vendor 0x0110, a fixed GUID prefix, then `submessages`.
Bytes RtpsMessage(const Bytes& submessages = {});
