#pragma once
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/DissectedSample.h"

// What the polling queue keeps of a dissected sample until the host takes it: the JSON text and the flat map that
// its handle answers with, already rendered, and nothing of the sample as it was dissected (its document, its
// metadata, the captured message and discovery record it kept alive). The queue holds every sample until the host
// polls it, so a queued sample costs about the size of its text.
class PolledSample : public DissectedSample {
public:
    // Renders the sample's JSON text and copies its map; keeps the producer, data kind, type name and buffer size.
    explicit PolledSample(const DissectedSample& sample);

    int32_t Type() const override { return m_engineKind; }
    std::string JsonText() const override;
    std::map<std::string, std::string> Map() const override;
    const uint8_t* Buffer() const override { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    int32_t m_engineKind;
    std::string m_json;
    std::exception_ptr m_jsonError; // what rendering the JSON text threw (a text that is not UTF-8)
    // The map's keys and values in key order, each written after the one before; m_mapEnds holds where each ends.
    std::string m_mapText;
    std::vector<uint32_t> m_mapEnds;
    std::vector<uint8_t> m_buffer;
};
