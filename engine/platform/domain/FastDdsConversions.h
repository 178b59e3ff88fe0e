#pragma once
// Fast DDS records in this layer's terms: GUIDs, handles, time stamps and sample information.
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/rtps/common/Guid.h>
#include <fastdds/rtps/common/InstanceHandle.h>
#include <fastdds/rtps/common/Time_t.h>

#include "platform/sample/SampleInfo.h"

namespace platform {

Guid ToGuid(const eprosima::fastrtps::rtps::GUID_t& guid);
InstanceHandle ToInstanceHandle(const eprosima::fastrtps::rtps::InstanceHandle_t& handle);
eprosima::fastrtps::rtps::InstanceHandle_t ToFastDdsHandle(const InstanceHandle& handle);
// Fast DDS's invalid time becomes {-1 s, 0 ns}, the mark of an unknown time stamp.
Time ToTime(const eprosima::fastrtps::rtps::Time_t& time);

// What Fast DDS does not keep is derived: the writer GUID stands for the source and virtual GUIDs, the sample's own
// sequence number for the virtual ones; the reception sequence number is the reader's count of taken samples; the
// related subscription GUID stays zero.
SampleInfo ToSampleInfo(const eprosima::fastdds::dds::SampleInfo& info, int64_t receptionSequenceNumber);

SequenceNumber ToSequenceNumber(int64_t value);

} // namespace platform
