#pragma once
#include <vector>

#include "dissection/Column.h"

// Completes a finished column list with what a walk of a sample needs besides the names: where each column's
// subtree ends and which case column each union discriminator value selects.
class ColumnWalkPlan {
public:
    ColumnWalkPlan() = delete;

    // Requires BuildNestedNameConcatenated to have run on every column.
    static void Complete(const std::vector<Column*>& columns);
};
