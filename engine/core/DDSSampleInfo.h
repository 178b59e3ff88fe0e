#pragma once
#include <memory>

#include "platform/sample/SampleInfo.h"

class RTPSUserDataMessage;

// The DDS sample information of one sample: delivered by a data reader (active engine), or built from a captured
// RTPS message starting from platform::SampleInfo::Default() (passive engine).
class DDSSampleInfo {
public:
    explicit DDSSampleInfo(std::shared_ptr<platform::SampleInfo> sampleInfo);
    ~DDSSampleInfo();
    DDSSampleInfo(const DDSSampleInfo&) = delete;
    DDSSampleInfo& operator=(const DDSSampleInfo&) = delete;

    // Overwrites what a captured message tells: states (not read, new, alive), valid data, zero generation counts
    // and ranks, the capture time as reception time, the writer sequence number, the writer GUID (GUID prefix then
    // entity id, wire order) and, when an INFO_TS preceded the DATA submessage, the source time. Parts of the
    // message that are missing leave their fields unchanged.
    void InitializeSampleInfo(const std::shared_ptr<RTPSUserDataMessage>& message);

    const platform::SampleInfo& Info() const { return *m_sampleInfo; }

private:
    std::shared_ptr<platform::SampleInfo> m_sampleInfo;
};
