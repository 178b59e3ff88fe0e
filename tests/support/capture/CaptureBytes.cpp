#include "support/capture/CaptureBytes.h"

#include <fstream>
#include <stdexcept>

namespace {

void Put16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

template <class T>
void PutNative(std::ofstream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

template <class T>
T GetNative(std::ifstream& in) {
    T value{};
    in.read(reinterpret_cast<char*>(&value), sizeof(value));
    return value;
}

} // namespace

Bytes UdpDatagram(const Bytes& payload, uint16_t srcPort, uint16_t dstPort, int length) {
    Bytes out;
    Put16(out, srcPort);
    Put16(out, dstPort);
    Put16(out, static_cast<uint16_t>(length >= 0 ? length : static_cast<int>(payload.size() + 8)));
    Put16(out, 0xdead);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes EthernetFrame(const Ipv4Fields& ip, const Bytes& data) {
    Bytes out(12, 0);
    Put16(out, 0x0800);
    out.push_back(ip.versionAndLength);
    out.push_back(0);
    Put16(out, static_cast<uint16_t>(ip.totalLength >= 0 ? ip.totalLength : static_cast<int>(data.size() + 20)));
    Put16(out, ip.identification);
    Put16(out, static_cast<uint16_t>((ip.moreFragments ? 0x2000 : 0) | (ip.fragmentOffset / 8)));
    out.push_back(64);
    out.push_back(ip.protocol);
    Put16(out, 0xbeef);
    out.insert(out.end(), ip.src.begin(), ip.src.end());
    out.insert(out.end(), ip.dst.begin(), ip.dst.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<Bytes> FragmentFrames(Ipv4Fields ip, const Bytes& datagram, size_t chunk) {
    std::vector<Bytes> frames;
    for (size_t offset = 0; offset < datagram.size(); offset += chunk) {
        const size_t end = std::min(datagram.size(), offset + chunk);
        ip.fragmentOffset = static_cast<uint16_t>(offset);
        ip.moreFragments = end < datagram.size();
        frames.push_back(EthernetFrame(ip, Bytes(datagram.begin() + offset, datagram.begin() + end)));
    }
    return frames;
}

void WritePcap(const std::filesystem::path& path, const std::vector<CapturedFrame>& frames, uint32_t linkType) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    PutNative<uint32_t>(out, 0xa1b2c3d4);
    PutNative<uint16_t>(out, 2);
    PutNative<uint16_t>(out, 4);
    PutNative<int32_t>(out, 0);
    PutNative<uint32_t>(out, 0);
    PutNative<uint32_t>(out, 65535);
    PutNative<uint32_t>(out, linkType);
    for (const CapturedFrame& frame : frames) {
        PutNative<uint32_t>(out, static_cast<uint32_t>(frame.seconds));
        PutNative<uint32_t>(out, static_cast<uint32_t>(frame.micros));
        PutNative<uint32_t>(out, static_cast<uint32_t>(frame.bytes.size()));
        PutNative<uint32_t>(out, static_cast<uint32_t>(frame.bytes.size()));
        out.write(reinterpret_cast<const char*>(frame.bytes.data()), static_cast<std::streamsize>(frame.bytes.size()));
    }
}

std::vector<CapturedFrame> ReadPcap(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (GetNative<uint32_t>(in) != 0xa1b2c3d4) {
        throw std::runtime_error(path.string() + " is not a classic pcap file of this byte order");
    }
    in.ignore(20);
    std::vector<CapturedFrame> frames;
    for (;;) {
        CapturedFrame frame;
        frame.seconds = GetNative<uint32_t>(in);
        frame.micros = GetNative<uint32_t>(in);
        const auto captured = GetNative<uint32_t>(in);
        GetNative<uint32_t>(in); // the length on the wire
        if (!in) {
            return frames;
        }
        frame.bytes.resize(captured);
        in.read(reinterpret_cast<char*>(frame.bytes.data()), static_cast<std::streamsize>(captured));
        frames.push_back(std::move(frame));
    }
}

std::shared_ptr<IPFragment> FragmentRecord(const Bytes& frame, int64_t seconds) {
    osi_ip_header raw;
    std::copy(frame.begin() + 14, frame.begin() + 34, raw.bytes);
    auto ip = std::make_shared<IPHeader>(&raw);
    auto packet = std::make_shared<PacketHeader>(seconds, 0, static_cast<uint32_t>(frame.size()),
                                                 static_cast<uint32_t>(frame.size()),
                                                 std::chrono::system_clock::time_point());
    return std::make_shared<IPFragment>(packet, ip, std::make_shared<Bytes>(frame.begin() + 34, frame.end()));
}

Bytes RtpsMessage(const Bytes& submessages) {
    Bytes out{'R', 'T', 'P', 'S', 2, 3, 0x01, 0x10, 0x01, 0x0f, 0x00, 0x0a, 0x11, 0x22,
              0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    out.insert(out.end(), submessages.begin(), submessages.end());
    return out;
}
