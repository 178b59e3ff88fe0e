#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Which case column of a union a discriminator value selects, as column indexes of the type's column list.
// Built once per union place when the list is complete; held by the union's discriminator column.
class UnionCaseTable {
public:
    // Column index of each case, in declaration order.
    std::vector<size_t> caseColumns;
    // (label, case position) sorted by label; a label is listed once, for the last case declaring it.
    std::vector<std::pair<int64_t, uint32_t>> labelToCase;
    // Position of the default case, when the union has one.
    std::optional<uint32_t> defaultCase;

    // The case position a discriminator value selects: the case with that label, else the default case.
    std::optional<uint32_t> CaseFor(int64_t discriminator) const;
    // The column of that case.
    std::optional<size_t> CaseColumnFor(int64_t discriminator) const;
};
