#include "platform/domain/FastDdsConversions.h"

#include <algorithm>

namespace platform {

namespace {

SequenceNumber ToSequenceNumber(const eprosima::fastrtps::rtps::SequenceNumber_t& number) {
    return SequenceNumber{number.high, number.low};
}

} // namespace

Guid ToGuid(const eprosima::fastrtps::rtps::GUID_t& guid) {
    Guid result;
    std::copy(std::begin(guid.guidPrefix.value), std::end(guid.guidPrefix.value), result.bytes.begin());
    std::copy(std::begin(guid.entityId.value), std::end(guid.entityId.value), result.bytes.begin() + 12);
    return result;
}

InstanceHandle ToInstanceHandle(const eprosima::fastrtps::rtps::InstanceHandle_t& handle) {
    InstanceHandle result;
    result.valid = handle.isDefined();
    for (size_t i = 0; i < result.keyHash.size(); ++i) {
        result.keyHash[i] = handle.value[i];
    }
    return result;
}

eprosima::fastrtps::rtps::InstanceHandle_t ToFastDdsHandle(const InstanceHandle& handle) {
    eprosima::fastrtps::rtps::InstanceHandle_t result;
    if (handle.valid) {
        for (size_t i = 0; i < handle.keyHash.size(); ++i) {
            result.value[i] = handle.keyHash[i];
        }
    }
    return result;
}

Time ToTime(const eprosima::fastrtps::rtps::Time_t& time) {
    if (time == eprosima::fastrtps::rtps::c_RTPSTimeInvalid || time.seconds() < 0) {
        return Time{-1, 0};
    }
    return Time{time.seconds(), time.nanosec()};
}

SequenceNumber ToSequenceNumber(int64_t value) {
    const auto raw = static_cast<uint64_t>(value);
    return SequenceNumber{static_cast<int32_t>(raw >> 32), static_cast<uint32_t>(raw)};
}

SampleInfo ToSampleInfo(const eprosima::fastdds::dds::SampleInfo& info, int64_t receptionSequenceNumber) {
    SampleInfo result = SampleInfo::Default();
    result.sampleState = info.sample_state;
    result.viewState = info.view_state;
    result.instanceState = info.instance_state;
    result.sourceTimestamp = ToTime(info.source_timestamp);
    result.receptionTimestamp = ToTime(info.reception_timestamp);
    result.publicationSequenceNumber = ToSequenceNumber(info.sample_identity.sequence_number());
    result.receptionSequenceNumber = ToSequenceNumber(receptionSequenceNumber);
    result.instanceHandle = ToInstanceHandle(info.instance_handle);
    result.publicationHandle = ToInstanceHandle(info.publication_handle);
    result.disposedGenerationCount = info.disposed_generation_count;
    result.noWritersGenerationCount = info.no_writers_generation_count;
    result.sampleRank = info.sample_rank;
    result.generationRank = info.generation_rank;
    result.absoluteGenerationRank = info.absolute_generation_rank;
    result.validData = info.valid_data;
    const Guid writer = ToGuid(info.sample_identity.writer_guid());
    result.publicationVirtualGuid = writer;
    result.publicationVirtualSequenceNumber = result.publicationSequenceNumber;
    result.originalPublicationVirtualGuid = writer;
    result.originalPublicationVirtualSequenceNumber = result.publicationSequenceNumber;
    result.sourceGuid = writer;
    result.relatedSourceGuid = ToGuid(info.related_sample_identity.writer_guid());
    result.relatedSampleIdentity = SampleIdentity{result.relatedSourceGuid,
                                                  ToSequenceNumber(info.related_sample_identity.sequence_number())};
    return result;
}

} // namespace platform
