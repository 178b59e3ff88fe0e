#pragma once
// Line numbers of byte offsets in a text, for error messages that point into DDS-XML files.
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

class LineIndex {
public:
    explicit LineIndex(std::string_view text);

    // 1-based line of the byte at `offset`; offsets past the end count as the last line.
    size_t LineOf(size_t offset) const;

private:
    std::vector<size_t> m_lineStarts;
};

} // namespace platform
