#pragma once
#include <cstdint>
#include <span>

#include "passive/capture/RTPSUserDataMessageHeader.h"

// A decoded DATA_BATCH (0x18) or DATA_SESSION (0x14) submessage, in the batch layout of the RTI Connext DDS platform.
// From the submessage's first byte: flags at 1, octetsToNextHeader at 2, octetsToInlineQos at 6, readerId at 8,
// writerId at 12, batchSN at 16, firstSampleSN at 24, offsetToLastSampleSN at 32, batchSampleCount at 36, the batch
// inline QoS at 40 when Q is set, then octetsToSLEncapsulationId (q), the sample-info list (q + 4) and, at
// q + 4 + octetsToSLEncapsulationId, the sample list's encapsulation identifier (big-endian) and the samples.
class RTPSDataBatchSubMessageHeader : public RTPSUserDataMessageHeader {
public:
    static constexpr size_t FIXED_PART = 40;

    RTPSDataBatchSubMessageHeader() = default;
    ~RTPSDataBatchSubMessageHeader();

    // As RTPSDataSubMessageHeader::Init, for the batch layout.
    [[nodiscard]] bool Init(std::span<const uint8_t> submessage);

    uint64_t batch_sn_high = 0;
    uint32_t batch_sn_low = 0;
    uint64_t batch_sn = 0;
    uint64_t first_sample_sn_high = 0;
    uint32_t first_sample_sn_low = 0;
    uint64_t first_sample_sn = 0;
    uint32_t offset_to_last_sample_sn = 0;
    uint32_t batch_sample_count = 0;
    uint32_t octets_to_sl_encapsulation_id = 0;
};
