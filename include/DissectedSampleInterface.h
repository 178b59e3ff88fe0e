#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "ZendrixExport.h"

class DissectedSampleHandles;

namespace Zendrix {

// One dissected sample taken from an engine's polling queue with GetNextDissectedSample. The handle is empty or
// holds one sample for its whole life; several threads may read one handle at once. It stays readable after the
// engine that made it has been shut down.
class ZENDRIX_API DissectedSampleInterface {
public:
    DissectedSampleInterface();
    ~DissectedSampleInterface();
    DissectedSampleInterface(const DissectedSampleInterface&) = delete;
    DissectedSampleInterface& operator=(const DissectedSampleInterface&) = delete;

    bool IsNull() const;
    // The sample's JSON document, compact, members in the order the sample was written (never sorted). A string
    // that is not valid UTF-8 makes it throw the JSON library's type error. Empty for an empty handle.
    std::string ToJson() const;
    // A copy of the sample's flat key/value map; empty for an empty handle.
    std::map<std::string, std::string> ToMap() const;
    // The sample's fixed-layout buffer; null for an empty handle and while that output is not enabled.
    const uint8_t* GetBuffer() const;
    // Name of the sample's type; empty for an empty handle.
    std::string TypeName() const;
    // Size of the type's fixed layout with the metadata block; 0 for an empty handle.
    uint32_t BufferMaxSize() const;

private:
    friend class ::DissectedSampleHandles;
    struct Slot;
    Slot* m_slot;
};

} // namespace Zendrix
