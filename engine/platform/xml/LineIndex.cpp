/*
 * Records where each line starts in one pass, then finds an offset's line by binary search.
 */
#include "platform/xml/LineIndex.h"

#include <algorithm>
#include <cstring>

namespace platform {

LineIndex::LineIndex(std::string_view text) {
    m_lineStarts.push_back(0);
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
        const void* newline = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (newline == nullptr) {
            break;
        }
        p = static_cast<const char*>(newline) + 1;
        m_lineStarts.push_back(static_cast<size_t>(p - begin));
    }
}

size_t LineIndex::LineOf(size_t offset) const {
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return static_cast<size_t>(after - m_lineStarts.begin());
}

} // namespace platform
