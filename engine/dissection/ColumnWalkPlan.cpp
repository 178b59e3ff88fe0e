#include "dissection/ColumnWalkPlan.h"

#include <map>
#include <stdexcept>

#include "dissection/OrderedJson.h"

namespace {

void SetSubtreeEnds(const std::vector<Column*>& columns) {
    std::vector<size_t> open;
    for (size_t i = 0; i < columns.size(); ++i) {
        while (!open.empty() && columns[open.back()]->level >= columns[i]->level) {
            columns[open.back()]->subtreeEnd = i;
            open.pop_back();
        }
        open.push_back(i);
    }
    for (size_t index : open) {
        columns[index]->subtreeEnd = columns.size();
    }
    // A derived structure's column is followed by its base's column at the same level; its members come after.
    for (size_t i = columns.size(); i-- > 1;) {
        if (columns[i - 1]->baseType && columns[i]->level == columns[i - 1]->level) {
            columns[i - 1]->subtreeEnd = columns[i]->subtreeEnd;
        }
    }
}

std::shared_ptr<const UnionCaseTable> BuildCaseTable(const std::vector<Column*>& columns, size_t discriminator) {
    const Column& unionColumn = *columns[discriminator - 1];
    const platform::DynamicType& unionType = *unionColumn.DT();
    const std::vector<platform::UnionMember>& members = unionType.UnionMembers();

    auto table = std::make_shared<UnionCaseTable>();
    std::map<int64_t, uint32_t> labelToCase; // a label declared twice selects the later case
    size_t next = columns[discriminator]->subtreeEnd;
    for (size_t position = 0; position < members.size(); ++position) {
        if (next >= columns.size() || columns[next]->level != columns[discriminator]->level) {
            throw std::runtime_error("Column list of union " + unionType.Name() + " lacks the column of case " +
                                     members[position].name);
        }
        table->caseColumns.push_back(next);
        next = columns[next]->subtreeEnd;
        for (int32_t label : members[position].labels) {
            labelToCase[label] = static_cast<uint32_t>(position);
        }
        if (members[position].isDefault) {
            table->defaultCase = static_cast<uint32_t>(position);
        }
    }
    table->labelToCase.assign(labelToCase.begin(), labelToCase.end());
    return table;
}

} // namespace

void ColumnWalkPlan::Complete(const std::vector<Column*>& columns) {
    SetSubtreeEnds(columns);
    for (Column* column : columns) {
        column->jsonMemberName =
            OrderedJson(column->name).dump(-1, ' ', false, OrderedJson::error_handler_t::replace) + ":";
    }
    for (size_t i = 1; i < columns.size(); ++i) {
        if (columns[i]->unionCases && columns[i - 1]->typeKind == platform::TypeKind::UNION) {
            columns[i]->unionCaseTable = BuildCaseTable(columns, i);
        }
    }
}
