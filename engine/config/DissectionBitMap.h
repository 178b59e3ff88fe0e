#pragma once
#include <cstdint>

// The output option word of an engine: which renderings of a sample the output writers produce.
class DissectionBitMap {
public:
    enum DissectionOptions : uint64_t {
        QUARN_BUFFER = 1, // fixed-layout binary buffer
        CSV_ROW = 2,
        FLAT_MAP = 4,
        JSON_OBJECT = 8,
    };

    DissectionBitMap() = default;
    explicit DissectionBitMap(uint64_t options) : m_options(options) {}

    bool TestDissectionOptions(DissectionOptions option) const { return (m_options & option) != 0; }
    uint64_t Options() const { return m_options; }

private:
    uint64_t m_options = 0;
};
