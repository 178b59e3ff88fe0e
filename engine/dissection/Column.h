#pragma once
// One place in a type's tree: the type itself, a nested structure, a union with its discriminator and cases, the
// length notation of an array or sequence, an array element, a sequence's element template, or a leaf value.
//
// A type's columns form one ordered list (depth first, declaration order) that the dissector, the injector and the
// introspection walk in step with a sample. Columns are immutable once the list is complete and are read by many
// threads at once; what several columns have in common (types, metadata, enumerator and union tables) is held
// through shared pointers to const, so copying a column for each of 64 K array elements stays cheap.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TypeInfo.h"
#include "config/DDSXmlMetadata.h"
#include "dissection/UnionCaseTable.h"
#include "platform/types/DynamicType.h"

// One case of a union, as its discriminator column lists it.
struct UnionCase {
    std::vector<int32_t> labels;
    std::string name;
    platform::TypePtr type;
    std::string userComment;
};

using UnionCaseMap = std::map<int64_t, UnionCase>;          // member id -> case
using UnionLabelMap = std::map<int64_t, int64_t>;           // label -> member id
using EnumeratorMap = std::map<int32_t, Zendrix::Enumerator>; // value -> enumerator (first declared wins)

class Column {
public:
    // Name of the member holding the innermost sequence that encloses this column.
    std::string enclosingSequenceName;
    // Discriminator column only: the cases by member id, and which member id each label selects.
    std::shared_ptr<const UnionCaseMap> unionCases;
    std::shared_ptr<const UnionLabelMap> unionLabelToMemberId;
    // Union case column (and its subtree): the case's labels in declaration order.
    std::vector<int64_t> unionLabels;
    // Scoped type name of enumeration, union and structure columns and of a base-type column.
    std::optional<std::string> dataTypeName;
    uint64_t memoryByteSize = 0;
    std::set<int64_t> unionLabelSet;
    // Structure column of a derived structure: its base type.
    platform::TypePtr baseType;
    std::shared_ptr<const DDSXmlMetadata> metadata;
    // Enumeration column: enumerators by value, and the first one declared.
    std::shared_ptr<const EnumeratorMap> enumerators;
    Zendrix::Enumerator firstEnumerator;
    // Sequence length column: the sequence is unbounded.
    bool isUnbounded = false;
    // This value's share of the type's fixed-layout size.
    uint64_t networkByteSize = 0;
    platform::TypeKind typeKind = platform::TypeKind::NONE;
    bool isKey = false;
    bool isOptional = false;
    // A container (the type, a structure, a union, an array or sequence length column) rather than a value.
    bool isMetadata = false;
    // Name parts from the root: member names, "discriminator", "[3]", "[1][2]", "[i]", "[]", "{_d=1/2}member".
    std::vector<std::string> nestedName;
    // Member id, array element index, or 0 for a sequence template, a discriminator and a collapsed array leaf.
    uint64_t id = 0;
    std::vector<uint64_t> nestedIds;
    platform::TypePtr dynamicType;
    // nestedName joined (BuildNestedNameConcatenated), and the same without single-label union-case markers.
    std::string fullName;
    std::string plainFullName;
    // "[i]" per enclosing sequence, "[n]" or "[n][m]" per array element; "[]" for a collapsed char/octet array.
    std::string sequenceNotation;
    // Union case column (and its subtree): "{_d=" + labels joined by "/" + "}".
    std::string unionCaseMarker;
    // String bound, total array element count, sequence bound, or number of union members.
    std::optional<uint64_t> bound;
    // Array or sequence length column: the element type with aliases resolved.
    platform::TypePtr contentType;
    uint64_t level = 1;
    // "DDS_Long", "STRING_TYPE", ... (static text).
    std::string_view typeKindName;
    // The type's name on the root, the member name, "discriminator", or the base type's name on a base column.
    std::string name;

    // Walk plan, filled when the type's column list is complete, so that a walk needs no name searches.
    // 1-based number of this value inside its parent value as data access counts it: structure member (base
    // members first), array element (row-major), union case (declaration order); 0 for a discriminator, a sequence
    // template and the root.
    uint32_t memberIndex = 0;
    // Index of the first column after this column's subtree (for a derived structure: after its members).
    size_t subtreeEnd = 0;
    // Offsets in plainFullName of every "[i]", outermost first.
    std::vector<uint32_t> sequenceIndexOffsets;
    // Discriminator column: the case column each discriminator value selects.
    std::shared_ptr<const UnionCaseTable> unionCaseTable;
    // The name as a JSON member name with its colon ("\"name\":"), escaped once for the text of every sample.
    std::string jsonMemberName;

    void DT(platform::TypePtr type) { dynamicType = std::move(type); }
    const platform::DynamicType* DT() const { return dynamicType.get(); }

    // Computes fullName, plainFullName and sequenceIndexOffsets from nestedName.
    void BuildNestedNameConcatenated();

    // Appends plainFullName with its first "[i]" marks replaced by the given 0-based sequence indexes, outermost
    // first; marks beyond the given indexes stay "[i]".
    void AppendDataKey(std::string& out, std::span<const int64_t> sequenceIndexes) const;
    // Appends the key's text up to and including the "[" of its last "[i]" mark, the marks before it filled with the
    // given indexes, and returns the text after that mark. The column has at least one mark.
    std::string_view AppendDataKeyHead(std::string& out, std::span<const int64_t> outerIndexes) const;

private:
    // Appends plainFullName up to the end of its last mark that an index fills; returns where that is.
    size_t AppendMarksFilled(std::string& out, std::span<const int64_t> sequenceIndexes) const;
};
