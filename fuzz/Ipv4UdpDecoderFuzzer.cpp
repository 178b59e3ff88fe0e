// libFuzzer target for the capture path below RTPS: Ethernet frames through the IPv4/UDP decoder and the IPv4
// reassembly. The input is a sequence of frames, each a 16-bit little-endian length followed by that many bytes, all
// decoded by one decoder (so that fragments of one input meet in the reassembly, whose limits are small here so that
// eviction and time-out run too). A kept message must hold the UDP payload that its header announces.
// Seeds: tests/data/fuzz/Ipv4UdpDecoderFuzzer/ (frames of the recorded captures, make-capture-seeds.py).
#include "passive/capture/Ipv4UdpDecoder.h"

#include <boost/log/core.hpp>

#include <cstdlib>
#include <cstring>

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPFragmentsHandler::Limits limits;
    limits.maxHeldBytes = 16 * 1024;
    limits.maxDatagrams = 4;
    limits.timeout = std::chrono::microseconds(2);
    IPFragmentsHandler fragments(limits);
    Ipv4UdpDecoder decoder(fragments);
    size_t position = 0;
    int64_t micros = 0;
    while (size - position >= 2) {
        const size_t length = data[position] | (size_t{data[position + 1]} << 8);
        position += 2;
        const size_t available = std::min(length, size - position);
        // An exact copy, so that the address sanitizer sees any read beyond the frame.
        std::vector<uint8_t> frame(data + position, data + position + available);
        position += available;
        const PacketHeader packet(0, ++micros, static_cast<uint32_t>(frame.size()),
                                  static_cast<uint32_t>(frame.size()), std::chrono::system_clock::time_point());
        std::shared_ptr<RTPSMessage> message;
        if (decoder.Decode(packet, frame, message) == Ipv4UdpDecoder::Outcome::Rtps) {
            if (message->payload->size() + 8 != message->udp_header->length ||
                std::memcmp(message->payload->data(), "RTPS", 4) != 0) {
                std::abort();
            }
        }
        if (fragments.HeldBytes() > limits.maxHeldBytes + 65535 || fragments.HeldDatagrams() > limits.maxDatagrams) {
            std::abort();
        }
    }
    return 0;
}
