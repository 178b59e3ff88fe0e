#pragma once
// Information that accompanies a DDS sample: states, time stamps, sequence numbers, handles, ranks and GUIDs.
#include "platform/sample/Guid.h"
#include "platform/sample/InstanceHandle.h"
#include "platform/sample/SampleIdentity.h"
#include "platform/sample/SequenceNumber.h"
#include "platform/sample/Time.h"

#include <cstdint>

namespace platform {

// State codes as DDS numbers them.
inline constexpr uint32_t READ_SAMPLE_STATE = 1;
inline constexpr uint32_t NOT_READ_SAMPLE_STATE = 2;
inline constexpr uint32_t NEW_VIEW_STATE = 1;
inline constexpr uint32_t NOT_NEW_VIEW_STATE = 2;
inline constexpr uint32_t ALIVE_INSTANCE_STATE = 1;
inline constexpr uint32_t NOT_ALIVE_DISPOSED_INSTANCE_STATE = 2;
inline constexpr uint32_t NOT_ALIVE_NO_WRITERS_INSTANCE_STATE = 4;

struct SampleInfo {
    uint32_t sampleState = 0;
    uint32_t viewState = 0;
    uint32_t instanceState = 0;
    Time sourceTimestamp;
    Time receptionTimestamp;
    SequenceNumber publicationSequenceNumber;
    SequenceNumber receptionSequenceNumber;
    InstanceHandle instanceHandle;
    InstanceHandle publicationHandle;
    int32_t disposedGenerationCount = 0;
    int32_t noWritersGenerationCount = 0;
    int32_t sampleRank = 0;
    int32_t generationRank = 0;
    int32_t absoluteGenerationRank = 0;
    bool validData = false;
    Guid publicationVirtualGuid;
    SequenceNumber publicationVirtualSequenceNumber;
    Guid originalPublicationVirtualGuid;
    SequenceNumber originalPublicationVirtualSequenceNumber;
    Guid sourceGuid;
    Guid relatedSourceGuid;
    Guid relatedSubscriptionGuid;
    SampleIdentity relatedSampleIdentity;

    // The information a sample starts from before what is known of it is filled in: everything zero, states 0,
    // no valid data, and the source time stamp {-1 s, 0 ns}, which marks it as unknown so that the reception time
    // stands in for it.
    static SampleInfo Default();

    friend bool operator==(const SampleInfo&, const SampleInfo&) = default;
};

} // namespace platform
