#pragma once
// Part of the model layer with engine/core's bases (see core/DDSEngine.h): dissection and injection use those bases
// and they use dissection, so the two folders build as one library.
//
// The flattened layout of one DDS type: its ordered columns, the kind and network size of every column under its
// long member name (the column's fullName), and the size of the type's fixed layout plus the metadata block.
// Complete when constructed and read-only afterwards, so that worker threads share it without locks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dissection/Column.h"
#include "platform/types/DynamicType.h"

class EngineConfig;

class TypeProcessor {
public:
    // Throws std::runtime_error when dynamicType is null, and whatever the flattening throws.
    TypeProcessor(std::string typeName, platform::TypePtr dynamicType, const std::shared_ptr<EngineConfig>& config);
    ~TypeProcessor();
    TypeProcessor(const TypeProcessor&) = delete;
    TypeProcessor& operator=(const TypeProcessor&) = delete;

    // Network size of the column with this long member name; 0 and an error log when there is none.
    uint32_t GetTypeSizeByLongMemberName(const std::string& longMemberName) const;
    // Kind of the column with this long member name; NONE and an error log when there is none.
    platform::TypeKind GetTypeKindByLongMemberName(const std::string& longMemberName) const;

    std::string typeName;
    platform::TypePtr dynamicType;
    uint32_t totalSize = 0;
    std::map<std::string, platform::TypeKind> longMemberNameToTypeMap;
    std::map<std::string, uint32_t> longMemberNameToSizeMap;
    std::vector<Column*> columns; // owned

private:
    void DeleteColumns();
};
