#pragma once
// Flattening of a dynamic type into the ordered column list that every walk of a sample follows.
//
// The list is depth first in declaration order: the type's own column, then per member its column(s). A structure
// gives its column, its base type's columns, then its own members; a union its column, the discriminator and one
// subtree per case; an array a length column and one subtree per element (or one leaf for a char/octet array
// written as one text); a sequence a length column and one element template. Aliases add nothing. The type-file
// metadata of the engine's EngineDDSConfig is attached on the way.
#include <cstdint>
#include <memory>
#include <vector>

#include "dissection/Column.h"
#include "platform/types/DynamicType.h"

class EngineConfig;

class DynamicTypeDissector {
public:
    DynamicTypeDissector() = delete;

    // A type that would flatten to more columns than this is refused (every array element is a subtree of columns,
    // so a large bound would otherwise cost memory per element). A char or octet array written as one text is one
    // column whatever its bound.
    static constexpr uint64_t MAX_COLUMNS = 100000;

    // Appends the columns of type to columns (not cleared first); the caller owns them. Returns 1. Throws
    // std::runtime_error for a type flattening to more than MAX_COLUMNS columns, naming the type and the member;
    // columns appended before stay. The recursion follows the type's nesting, which its builder bounds
    // (platform::DynamicType::MAX_NESTING).
    static int DissectDynamicType(const platform::DynamicType& type, std::vector<Column*>* columns,
                                  const std::shared_ptr<EngineConfig>& config);

    // One flattening step: describes type at the place working stands for, appending working itself (leaves) or
    // copies of it (containers). Takes ownership of working. Returns 1.
    static int DissectDynamicTypeRecursive(const platform::DynamicType& type, Column* working,
                                           std::vector<Column*>* columns, const std::shared_ptr<EngineConfig>& config);
};
