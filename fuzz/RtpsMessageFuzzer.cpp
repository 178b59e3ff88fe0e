// libFuzzer target for the RTPS decoders: the input is one RTPS message (a UDP payload). Its header is decoded, its
// submessages walked, and every DATA, DATA_BATCH and DATA_SESSION submessage decoded, each from an exact copy of its
// bytes so that the address sanitizer sees any read beyond a submessage; inline QoS and announcement parameter lists
// are walked as well. A decoded header must point inside its submessage.
// Seeds: tests/data/fuzz/RtpsMessageFuzzer/ (messages of the recorded captures and hand-made batches and big-endian
// messages, make-capture-seeds.py).
#include "passive/capture/RTPSDataBatchSubMessageHeader.h"
#include "passive/capture/RTPSDataSubMessageHeader.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "passive/capture/RTPSSubmessageWalker.h"
#include "platform/rtps/RTPSIds.h"

#include <boost/log/core.hpp>

#include <cstdlib>
#include <vector>

namespace {

void WalkPayloadParameters(const std::vector<uint8_t>& submessage, const RTPSDataSubMessageHeader& header) {
    if (!header.data_flag || header.payload_offset + 4u > submessage.size()) {
        return;
    }
    platform::CdrReader reader(std::as_bytes(std::span<const uint8_t>(submessage)).subspan(header.payload_offset + 4),
                               !header.payload_big_endian, 1);
    RTPSParameterListReader parameters(reader);
    while (parameters.Next() == RTPSParameterListReader::Step::Parameter) {
    }
}

} // namespace

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> message(data, data + size);
    RTPSMessageHeader header;
    if (!header.Init(message)) {
        return 0;
    }
    RTPSSubmessageWalker walker(message, header.cursor);
    RTPSSubmessageWalker::Submessage sub;
    while (walker.Next(sub) == RTPSSubmessageWalker::Step::Submessage) {
        const std::vector<uint8_t> exact(sub.bytes.begin(), sub.bytes.end());
        if (sub.id == RTPSSubmessageKinds::DATA) {
            RTPSDataSubMessageHeader data;
            if (data.Init(exact)) {
                if (data.payload_offset + data.payload_length != exact.size()) {
                    std::abort();
                }
                WalkPayloadParameters(exact, data);
            }
        } else if (sub.id == RTPSSubmessageKinds::DATA_BATCH || sub.id == RTPSSubmessageKinds::DATA_SESSION) {
            RTPSDataBatchSubMessageHeader batch;
            if (batch.Init(exact) && (batch.payload_offset > exact.size() || batch.payload_length > exact.size())) {
                std::abort();
            }
        }
    }
    return 0;
}
