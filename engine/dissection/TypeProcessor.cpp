#include "dissection/TypeProcessor.h"

#include <exception>
#include <stdexcept>

#include "config/EngineConfig.h"
#include "core/Logger.h"
#include "dissection/ColumnWalkPlan.h"
#include "dissection/DynamicTypeDissector.h"

TypeProcessor::TypeProcessor(std::string typeName, platform::TypePtr dynamicType,
                             const std::shared_ptr<EngineConfig>& config)
    : typeName(std::move(typeName)), dynamicType(std::move(dynamicType)) {
    ZLOG_DEBUG << "TypeProcessor for TypeName " << this->typeName;
    if (!this->dynamicType) {
        throw std::runtime_error("DT " + this->typeName + " is null. Cannot process type");
    }
    try {
        DynamicTypeDissector::DissectDynamicType(*this->dynamicType, &columns, config);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "TypeProcessor Error dissecting dynamic type = " << this->typeName
                   << ". Error = " << error.what();
        DeleteColumns();
        throw;
    }

    for (Column* column : columns) {
        column->BuildNestedNameConcatenated();
        const platform::TypeKind kind = column->DT() != nullptr ? column->DT()->Kind() : platform::TypeKind::NONE;
        if (!longMemberNameToTypeMap.emplace(column->fullName, kind).second) {
            ZLOG_TRACE << "TypeProcessor  " << column->fullName << " / " << column->name
                       << " already in longMemberNameToTypeMap";
        }
        const auto size = static_cast<uint32_t>(column->networkByteSize);
        if (!longMemberNameToSizeMap.emplace(column->fullName, size).second) {
            ZLOG_TRACE << "TypeProcessor  " << column->fullName << " / " << column->name
                       << " already in longMemberNameToSizeMap";
        }
        totalSize += size; // wraps modulo 2^32, as a 32-bit size does
    }
    try {
        ColumnWalkPlan::Complete(columns);
    } catch (...) {
        DeleteColumns();
        throw;
    }
    totalSize += config->m_metadataBlockSize;
}

TypeProcessor::~TypeProcessor() { DeleteColumns(); }

void TypeProcessor::DeleteColumns() {
    for (Column* column : columns) {
        delete column;
    }
    columns.clear();
}

uint32_t TypeProcessor::GetTypeSizeByLongMemberName(const std::string& longMemberName) const {
    const auto found = longMemberNameToSizeMap.find(longMemberName);
    if (found == longMemberNameToSizeMap.end()) {
        ZLOG_ERROR << "GetTypeSizeByLongMemberName The member :" << longMemberName << "Under type: " << typeName
                   << " wasn't found";
        return 0;
    }
    return found->second;
}

platform::TypeKind TypeProcessor::GetTypeKindByLongMemberName(const std::string& longMemberName) const {
    const auto found = longMemberNameToTypeMap.find(longMemberName);
    if (found == longMemberNameToTypeMap.end()) {
        ZLOG_ERROR << "GetTypeKindByLongMemberName The member :" << longMemberName << "Under type: " << typeName
                   << " wasn't found";
        return platform::TypeKind::NONE;
    }
    return found->second;
}
