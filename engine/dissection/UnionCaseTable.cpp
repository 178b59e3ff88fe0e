#include "dissection/UnionCaseTable.h"

#include <algorithm>

std::optional<uint32_t> UnionCaseTable::CaseFor(int64_t discriminator) const {
    const auto found = std::lower_bound(labelToCase.begin(), labelToCase.end(), discriminator,
                                        [](const auto& entry, int64_t label) { return entry.first < label; });
    if (found != labelToCase.end() && found->first == discriminator) {
        return found->second;
    }
    return defaultCase;
}

std::optional<size_t> UnionCaseTable::CaseColumnFor(int64_t discriminator) const {
    const std::optional<uint32_t> position = CaseFor(discriminator);
    if (!position || *position >= caseColumns.size()) {
        return std::nullopt;
    }
    return caseColumns[*position];
}
