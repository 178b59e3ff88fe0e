#pragma once
#include <cstdint>

// The output option word: which outputs the engine produces for a sample.
class DissectionBitMap {
public:
    enum DissectionOptions : uint64_t { QUARN_BUFFER = 1, CSV_ROW = 2, FLAT_MAP = 4, JSON_OBJECT = 8 };

    DissectionBitMap() = default;
    explicit DissectionBitMap(uint64_t word) : m_word(word) {}

    bool TestDissectionOptions(DissectionOptions option) const { return (m_word & option) != 0; }

    uint64_t m_word = 0;
};
