#include "dissection/Column.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kCaseMarkerStart = "{_d=";
constexpr std::string_view kSequenceMark = "[i]";

// Length of a single-label, non-negative case marker ("{_d=12}") starting at pos, or 0 when none starts there.
size_t SingleLabelMarkerLength(std::string_view text, size_t pos) {
    if (text.substr(pos, kCaseMarkerStart.size()) != kCaseMarkerStart) {
        return 0;
    }
    size_t end = pos + kCaseMarkerStart.size();
    const size_t digitsStart = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end == digitsStart || end >= text.size() || text[end] != '}') {
        return 0;
    }
    return end + 1 - pos;
}

} // namespace

void Column::BuildNestedNameConcatenated() {
    fullName.clear();
    for (const std::string& part : nestedName) {
        if (!part.empty() && part.front() == '[' && !fullName.empty()) {
            fullName.pop_back();
        }
        fullName += part;
        fullName += '.';
    }
    if (!fullName.empty()) {
        fullName.pop_back();
    }

    plainFullName.clear();
    plainFullName.reserve(fullName.size());
    for (size_t pos = 0; pos < fullName.size();) {
        if (const size_t marker = SingleLabelMarkerLength(fullName, pos); marker != 0) {
            pos += marker;
        } else {
            plainFullName += fullName[pos++];
        }
    }

    sequenceIndexOffsets.clear();
    for (size_t pos = plainFullName.find(kSequenceMark); pos != std::string::npos;
         pos = plainFullName.find(kSequenceMark, pos + kSequenceMark.size())) {
        sequenceIndexOffsets.push_back(static_cast<uint32_t>(pos));
    }
}

size_t Column::AppendMarksFilled(std::string& out, std::span<const int64_t> sequenceIndexes) const {
    size_t copied = 0;
    const size_t replaced = std::min(sequenceIndexes.size(), sequenceIndexOffsets.size());
    for (size_t k = 0; k < replaced; ++k) {
        const size_t offset = sequenceIndexOffsets[k];
        out.append(plainFullName, copied, offset - copied);
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, sequenceIndexes[k]);
        out += '[';
        out.append(digits, result.ptr);
        out += ']';
        copied = offset + kSequenceMark.size();
    }
    return copied;
}

void Column::AppendDataKey(std::string& out, std::span<const int64_t> sequenceIndexes) const {
    out.append(plainFullName, AppendMarksFilled(out, sequenceIndexes), std::string::npos);
}

std::string_view Column::AppendDataKeyHead(std::string& out, std::span<const int64_t> outerIndexes) const {
    const size_t last = sequenceIndexOffsets.back();
    const size_t copied = AppendMarksFilled(out, outerIndexes.first(std::min(outerIndexes.size(),
                                                                             sequenceIndexOffsets.size() - 1)));
    out.append(plainFullName, copied, last - copied);
    out += '[';
    return std::string_view(plainFullName).substr(last + kSequenceMark.size());
}
