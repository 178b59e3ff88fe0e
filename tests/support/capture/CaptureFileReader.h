#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "passive/capture/Ipv4UdpDecoder.h"
#include "passive/capture/RTPSMessage.h"

// Reads a capture file through the capture processor, as the passive engine does, and returns the RTPS messages that
// it queued, in file order, with the processor's counters.
struct CaptureFileContents {
    std::vector<std::shared_ptr<RTPSMessage>> messages;
    Ipv4UdpDecoder::Counters counters;
};

CaptureFileContents ReadCaptureFile(const std::filesystem::path& path);
