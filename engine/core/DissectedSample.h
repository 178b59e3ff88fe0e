#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/DissectedSampleDataType.h"

class DDSSample;
class DataProcessor;

// What a processor hands to the sample sink: the sample, the processor that made it and the data kind. The type
// name and buffer size of the processor's type are kept with the sample, so that a host's handle still answers
// after the engine and its processors are gone.
class DissectedSample {
public:
    // processor may be null (no type name, size 0).
    DissectedSample(std::shared_ptr<DDSSample> sample, DataProcessor* processor, DissectedSampleDataType dataType);
    virtual ~DissectedSample();
    DissectedSample(const DissectedSample&) = delete;
    DissectedSample& operator=(const DissectedSample&) = delete;

    DissectedSampleDataType DataType() const { return m_dataType; }
    // 0 for the active engine's samples, 1 for the passive engine's.
    virtual int32_t Type() const = 0;

    // What a host's handle answers: the JSON document as text (throws the JSON library's error for a text that is
    // not UTF-8), the flat map, and the fixed-layout buffer (null when it is empty).
    virtual std::string JsonText() const;
    virtual std::map<std::string, std::string> Map() const;
    virtual const uint8_t* Buffer() const;

    std::shared_ptr<DDSSample> m_sample;
    DataProcessor* m_processor; // valid while the processor's engine runs
    DissectedSampleDataType m_dataType;
    std::string m_typeName;
    uint32_t m_bufferMaxSize = 0;
};
