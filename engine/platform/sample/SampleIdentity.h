#pragma once
#include "platform/sample/Guid.h"
#include "platform/sample/SequenceNumber.h"

namespace platform {

// Identity of a sample: its writer and that writer's sequence number.
struct SampleIdentity {
    Guid writerGuid;
    SequenceNumber sequenceNumber;
    friend bool operator==(const SampleIdentity&, const SampleIdentity&) = default;
};

} // namespace platform
