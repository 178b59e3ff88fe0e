#include "dissection/DynamicTypeDissector.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/Logger.h"

using platform::DynamicType;
using platform::TypeKind;
using platform::TypePtr;

namespace {

constexpr std::string_view kLogPrefix = "DissectDynamicTypeRecursive  ";

// Types the engine defines for itself; their metadata is never in the user's type files.
constexpr std::array<std::string_view, 7> kInternalTypeNames = {
    "PassiveMetadataStruct", "SampleInfoStruct",         "CommonMetadataStruct", "IPHeaderStruct",
    "UDPHeaderStruct",       "ParticipantDiscoveryType", "EndpointDiscoveryType"};
constexpr std::array<std::string_view, 3> kInternalEnumNames = {"SampleStateKind", "ViewStateKind",
                                                                "InstanceStateKind"};

struct PrimitiveLayout {
    TypeKind kind;
    std::string_view name;
    uint64_t size;
};

constexpr std::array<PrimitiveLayout, 13> kPrimitiveLayouts = {{
    {TypeKind::BOOLEAN, "DDS_Boolean", 1},
    {TypeKind::BYTE, "DDS_Octet", 1},
    {TypeKind::INT16, "DDS_Short", 2},
    {TypeKind::UINT16, "DDS_UnsignedShort", 2},
    {TypeKind::INT32, "DDS_Long", 4},
    {TypeKind::UINT32, "DDS_UnsignedLong", 4},
    {TypeKind::INT64, "DDS_LongLong", 8},
    {TypeKind::UINT64, "DDS_UnsignedLongLong", 8},
    {TypeKind::FLOAT32, "DDS_Float", 4},
    {TypeKind::FLOAT64, "DDS_Double", 8},
    {TypeKind::FLOAT128, "DDS_LongDouble", 16},
    {TypeKind::CHAR8, "DDS_Char", 1},
    {TypeKind::CHAR16, "DDS_Wchar", 2},
}};

const PrimitiveLayout* FindPrimitiveLayout(TypeKind kind) {
    for (const PrimitiveLayout& layout : kPrimitiveLayouts) {
        if (layout.kind == kind) {
            return &layout;
        }
    }
    return nullptr;
}

bool IsInternalTypeName(std::string_view name) {
    for (std::string_view internal : kInternalTypeNames) {
        if (name == internal) {
            return true;
        }
    }
    return false;
}

bool MentionsInternalTypeName(std::string_view key) {
    for (std::string_view internal : kInternalTypeNames) {
        if (key.find(internal) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool IsInternalEnumName(std::string_view name) {
    for (std::string_view internal : kInternalEnumNames) {
        if (name == internal) {
            return true;
        }
    }
    return false;
}

std::string JoinedPath(const Column& column) {
    std::string path;
    for (const std::string& part : column.nestedName) {
        if (!path.empty() && part.front() != '[') {
            path += '.';
        }
        path += part;
    }
    return path;
}

// The metadata maps of the engine; all empty when the engine has no DDS-XML side.
class MetadataSource {
public:
    explicit MetadataSource(const EngineConfig& config) : m_dds(config.m_engineDDSConfig.get()) {}

    const DDSXmlMetadata* TypeFileEntry(const std::string& key) const {
        if (m_dds == nullptr) {
            return nullptr;
        }
        const auto found = m_dds->TypeFilesMetadataMap.find(key);
        return found == m_dds->TypeFilesMetadataMap.end() ? nullptr : &found->second;
    }
    const EnumeratorDDSXmlMetadata* EnumeratorEntry(const std::string& key) const {
        if (m_dds == nullptr) {
            return nullptr;
        }
        const auto found = m_dds->EnumsMetadataMap.find(key);
        return found == m_dds->EnumsMetadataMap.end() ? nullptr : &found->second;
    }
    const std::string* UnionComment(const std::string& key) const {
        if (m_dds == nullptr) {
            return nullptr;
        }
        const auto found = m_dds->m_ddsUnionCommentsMap.find(key);
        return found == m_dds->m_ddsUnionCommentsMap.end() ? nullptr : &found->second;
    }

private:
    const EngineDDSConfig* m_dds;
};

// "[n]" for a one-dimensional array, "[i][j]..." (row-major) for more dimensions.
std::string ElementPart(const std::vector<uint32_t>& dimensions, uint64_t flatIndex) {
    std::vector<uint64_t> indexes(dimensions.size());
    for (size_t d = dimensions.size(); d-- > 0;) {
        indexes[d] = flatIndex % dimensions[d];
        flatIndex /= dimensions[d];
    }
    std::string part;
    for (uint64_t index : indexes) {
        part += '[';
        part += std::to_string(index);
        part += ']';
    }
    return part;
}

std::string CaseMarker(const std::vector<int32_t>& labels) {
    std::string marker = "{_d=";
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i != 0) {
            marker += '/';
        }
        marker += std::to_string(labels[i]);
    }
    marker += '}';
    return marker;
}

class Flattener {
public:
    Flattener(std::vector<Column*>& columns, const std::shared_ptr<EngineConfig>& config, std::string typeName)
        : m_columns(columns), m_first(columns.size()), m_config(*config), m_metadata(*config),
          m_typeName(std::move(typeName)) {}

    void Step(const DynamicType& type, std::unique_ptr<Column> working) {
        // Aliases add no column: the place takes the type at the end of the chain, followed without recursion.
        const DynamicType* current = &type;
        while (current->Kind() == TypeKind::ALIAS) {
            current = current->RelatedType().get();
        }
        Describe(*current, std::move(working));
    }

private:
    void Describe(const DynamicType& type, std::unique_ptr<Column> working) {
        working->typeKind = type.Kind();
        working->DT(type.Pointer());
        if (const PrimitiveLayout* layout = FindPrimitiveLayout(type.Kind())) {
            working->typeKindName = layout->name;
            working->memoryByteSize = layout->size;
            working->networkByteSize = layout->size;
            Append(std::move(working));
            return;
        }
        switch (type.Kind()) {
        case TypeKind::STRING:
            String(type, std::move(working));
            return;
        case TypeKind::WSTRING:
            WString(type, std::move(working));
            return;
        case TypeKind::ENUMERATION:
            Enumeration(type, std::move(working));
            return;
        case TypeKind::ARRAY:
            Array(type, std::move(working));
            return;
        case TypeKind::SEQUENCE:
            Sequence(type, std::move(working));
            return;
        case TypeKind::UNION:
            Union(type, std::move(working));
            return;
        case TypeKind::STRUCTURE:
            Structure(type, std::move(working));
            return;
        default:
            return; // kinds without a column form
        }
    }

    void Append(std::unique_ptr<Column> column) {
        if (m_columns.size() - m_first >= DynamicTypeDissector::MAX_COLUMNS) {
            ThrowTooManyColumns(*column, "");
        }
        m_columns.push_back(column.release());
    }

    [[noreturn]] void ThrowTooManyColumns(const Column& place, const std::string& detail) const {
        const std::string path = JoinedPath(place);
        throw std::runtime_error("Type " + m_typeName + " cannot be flattened: member " +
                                 (path.empty() ? m_typeName : path) + detail + " takes it above " +
                                 std::to_string(DynamicTypeDissector::MAX_COLUMNS) + " columns");
    }

    static std::unique_ptr<Column> CopyOf(const Column& column) { return std::make_unique<Column>(column); }

    void String(const DynamicType& type, std::unique_ptr<Column> working) {
        const uint64_t bound = type.Bound();
        working->memoryByteSize = bound;
        working->networkByteSize = type.IsUnbounded() ? bound : bound + 5;
        working->bound = bound;
        working->typeKindName = "STRING_TYPE";
        Append(std::move(working));
    }

    void WString(const DynamicType& type, std::unique_ptr<Column> working) {
        const uint64_t bound = type.Bound();
        working->memoryByteSize = type.IsUnbounded() ? bound : 2 * bound;
        working->networkByteSize = type.IsUnbounded() ? bound : 2 * bound + 5;
        working->bound = bound;
        working->typeKindName = "WSTRING_TYPE";
        Append(std::move(working));
    }

    void Enumeration(const DynamicType& type, std::unique_ptr<Column> working) {
        working->dataTypeName = type.Name();
        working->typeKindName = "ENUMERATION_TYPE";
        working->memoryByteSize = 4;
        working->networkByteSize = 4;
        auto enumerators = std::make_shared<EnumeratorMap>();
        bool first = true;
        for (const platform::EnumMember& member : type.Enumerators()) {
            Zendrix::Enumerator enumerator;
            enumerator.value = member.ordinal;
            enumerator.name = member.name;
            const std::string key = type.Name() + "." + member.name;
            if (const EnumeratorDDSXmlMetadata* entry = m_metadata.EnumeratorEntry(key)) {
                enumerator.userComment = entry->userComment;
                enumerator.isDefault = entry->isDefault;
            } else if (!IsInternalEnumName(type.Name())) {
                ZLOG_WARNING << kLogPrefix << key << " not found in EnumsMetadataMap";
            }
            if (first) {
                working->firstEnumerator = enumerator;
                first = false;
            }
            enumerators->emplace(enumerator.value, std::move(enumerator));
        }
        working->enumerators = std::move(enumerators);
        Append(std::move(working));
    }

    void Array(const DynamicType& type, std::unique_ptr<Column> working) {
        const TypePtr& element = type.ElementType();
        const std::vector<uint32_t>& dimensions = type.Dimensions();

        auto length = CopyOf(*working);
        length->memoryByteSize = 0;
        length->networkByteSize = 4;
        length->bound = type.TotalElementCount();
        length->typeKind = TypeKind::ARRAY;
        length->typeKindName = "ARRAY_TYPE";
        length->isMetadata = true;
        length->contentType = element->Resolved().Pointer();
        Append(std::move(length));

        working->DT(element);
        working->typeKind = element->Kind();

        // Char and octet arrays written as one text: decided on the resolved element, as the sample walk sees it.
        const TypeKind resolvedKind = element->ResolvedKind();
        const bool oneText =
            dimensions.size() == 1 &&
            ((resolvedKind == TypeKind::CHAR8 &&
              m_config.m_charArrayOutputFormat == Zendrix::CharArrayFormat::STRING) ||
             (resolvedKind == TypeKind::BYTE && m_config.m_byteArrayOutputFormat == Zendrix::ByteArrayFormat::BUFFER));
        if (oneText) {
            working->DT(element->Resolved().Pointer());
            working->typeKind = resolvedKind;
            working->isMetadata = false;
            working->level += 1;
            working->memoryByteSize = dimensions[0];
            working->networkByteSize = dimensions[0];
            working->typeKindName = resolvedKind == TypeKind::CHAR8 ? "DDS_Char" : "DDS_Octet";
            working->sequenceNotation = "[]";
            working->nestedName.emplace_back("[]");
            working->id = 0;
            working->nestedIds.push_back(0);
            working->memberIndex = 0;
            Append(std::move(working));
            return;
        }
        Elements(*element, dimensions, type.TotalElementCount(), *working);
    }

    // One subtree per element. Every element has the same shape, so the first one is flattened and the others are
    // copies of it with their own index.
    void Elements(const DynamicType& element, const std::vector<uint32_t>& dimensions, uint64_t count,
                  const Column& working) {
        if (count == 0) {
            return;
        }
        const size_t partIndex = working.nestedName.size();
        const size_t idIndex = working.nestedIds.size();
        const uint64_t elementLevel = working.level + 1;
        const std::string firstPart = ElementPart(dimensions, 0);
        const std::string firstNotation = working.sequenceNotation + firstPart;

        const size_t first = m_columns.size();
        Step(element, ElementColumn(working, firstPart, 0));
        const size_t last = m_columns.size();
        // Checked before anything is reserved: a bound of 2^31 elements must not cost memory to refuse.
        const uint64_t perElement = last - first;
        if (perElement * (count - 1) > DynamicTypeDissector::MAX_COLUMNS - (last - m_first)) {
            ThrowTooManyColumns(working, " (" + std::to_string(count) + " elements of " + std::to_string(perElement) +
                                             " columns each)");
        }
        m_columns.reserve(m_columns.size() + (last - first) * (count - 1));

        for (uint64_t n = 1; n < count; ++n) {
            const std::string part = ElementPart(dimensions, n);
            for (size_t i = first; i < last; ++i) {
                auto copy = CopyOf(*m_columns[i]);
                copy->nestedName[partIndex] = part;
                copy->nestedIds[idIndex] = n;
                if (copy->sequenceNotation.starts_with(firstNotation)) {
                    copy->sequenceNotation.replace(working.sequenceNotation.size(), firstPart.size(), part);
                }
                if (copy->level == elementLevel) {
                    copy->id = n;
                    copy->memberIndex = static_cast<uint32_t>(n + 1);
                }
                Append(std::move(copy));
            }
        }
    }

    static std::unique_ptr<Column> ElementColumn(const Column& working, const std::string& part, uint64_t n) {
        auto column = CopyOf(working);
        column->level += 1;
        column->sequenceNotation += part;
        column->nestedName.push_back(part);
        column->id = n;
        column->nestedIds.push_back(n);
        column->memberIndex = static_cast<uint32_t>(n + 1);
        return column;
    }

    void Sequence(const DynamicType& type, std::unique_ptr<Column> working) {
        const TypePtr& element = type.ElementType();

        auto length = CopyOf(*working);
        length->memoryByteSize = 0;
        length->networkByteSize = 4;
        length->bound = type.Bound();
        length->isUnbounded = type.IsUnbounded();
        length->typeKindName = "SEQUENCE_TYPE";
        length->contentType = element->Resolved().Pointer();
        length->isMetadata = true;
        Append(std::move(length));

        working->typeKind = element->Kind();
        working->DT(element);
        working->enclosingSequenceName = working->name;

        auto elementTemplate = CopyOf(*working);
        elementTemplate->level += 1;
        elementTemplate->sequenceNotation += "[i]";
        elementTemplate->id = 0;
        elementTemplate->nestedIds.push_back(0);
        elementTemplate->nestedName.emplace_back("[i]");
        elementTemplate->memberIndex = 0;
        Step(*element, std::move(elementTemplate));
    }

    void Union(const DynamicType& type, std::unique_ptr<Column> working) {
        const std::string& unionName = type.Name();
        const std::vector<platform::UnionMember>& members = type.UnionMembers();

        auto unionColumn = CopyOf(*working);
        unionColumn->dataTypeName = unionName;
        unionColumn->memoryByteSize = 0;
        unionColumn->networkByteSize = 0;
        unionColumn->typeKindName = "UNION_TYPE";
        unionColumn->bound = members.size();
        unionColumn->isMetadata = true;
        if (!unionColumn->metadata) {
            if (const DDSXmlMetadata* entry = m_metadata.TypeFileEntry(unionName)) {
                unionColumn->metadata = std::make_shared<const DDSXmlMetadata>(*entry);
                ZLOG_TRACE << kLogPrefix << unionName << " found in TypeFilesMetadataMap";
            }
        }
        Append(std::move(unionColumn));

        auto discriminator = CopyOf(*working);
        discriminator->name = "discriminator";
        discriminator->level += 1;
        discriminator->id = 0;
        discriminator->nestedIds.push_back(0);
        discriminator->isOptional = false;
        discriminator->isMetadata = false; // a value, also under a union that is the type itself
        discriminator->memberIndex = 0;
        discriminator->nestedName.emplace_back("discriminator");
        auto discriminatorMetadata = std::make_shared<DDSXmlMetadata>();
        if (const std::string* comment = m_metadata.UnionComment(unionName + ".discriminator")) {
            discriminatorMetadata->userComment = *comment;
        }
        discriminator->metadata = std::move(discriminatorMetadata);
        auto labelToMemberId = std::make_shared<UnionLabelMap>();
        auto cases = std::make_shared<UnionCaseMap>();
        for (const platform::UnionMember& member : members) {
            for (int32_t label : member.labels) {
                (*labelToMemberId)[label] = member.id;
            }
            UnionCase unionCase{member.labels, member.name, member.type, {}};
            if (const std::string* comment = m_metadata.UnionComment(unionName + "." + member.name)) {
                unionCase.userComment = *comment;
            }
            (*cases)[member.id] = std::move(unionCase);
        }
        discriminator->unionLabelToMemberId = std::move(labelToMemberId);
        discriminator->unionCases = std::move(cases);
        Step(*type.DiscriminatorType(), std::move(discriminator));

        for (size_t position = 0; position < members.size(); ++position) {
            const platform::UnionMember& member = members[position];
            auto caseColumn = CopyOf(*working);
            caseColumn->level += 1;
            caseColumn->isOptional = false;
            caseColumn->isMetadata = false;
            caseColumn->DT(member.type);
            caseColumn->typeKind = member.type->Kind();
            // The case's own labels; an enclosing union's case does not lend its labels.
            caseColumn->unionLabels.assign(member.labels.begin(), member.labels.end());
            caseColumn->unionLabelSet = std::set<int64_t>(member.labels.begin(), member.labels.end());
            caseColumn->unionCaseMarker = CaseMarker(member.labels);
            caseColumn->name = member.name;
            caseColumn->nestedName.push_back(caseColumn->unionCaseMarker + member.name);
            caseColumn->id = member.id;
            caseColumn->nestedIds.push_back(member.id);
            caseColumn->memberIndex = static_cast<uint32_t>(position + 1);
            const std::string key = unionName + "." + member.name;
            const std::string* comment = m_metadata.UnionComment(key);
            if (!caseColumn->metadata || comment != nullptr) {
                auto caseMetadata = caseColumn->metadata ? std::make_shared<DDSXmlMetadata>(*caseColumn->metadata)
                                                         : std::make_shared<DDSXmlMetadata>();
                if (comment != nullptr) {
                    caseMetadata->userComment = *comment;
                    ZLOG_TRACE << kLogPrefix << key << " found in m_ddsUnionCommentsMap";
                }
                caseColumn->metadata = std::move(caseMetadata);
            }
            Step(*member.type, std::move(caseColumn));
        }
    }

    void Structure(const DynamicType& type, std::unique_ptr<Column> working) {
        const std::string& structName = type.Name();

        auto structColumn = CopyOf(*working);
        structColumn->dataTypeName = structName;
        structColumn->memoryByteSize = 0;
        structColumn->networkByteSize = 0;
        structColumn->typeKindName = "STRUCTURE_TYPE";
        structColumn->isMetadata = true;
        structColumn->DT(type.Pointer());
        if (!structColumn->metadata) {
            if (const DDSXmlMetadata* entry = m_metadata.TypeFileEntry(structName)) {
                structColumn->metadata = std::make_shared<const DDSXmlMetadata>(*entry);
                ZLOG_TRACE << kLogPrefix << structName << " found in TypeFilesMetadataMap";
            } else if (!IsInternalTypeName(structName)) {
                ZLOG_WARNING << kLogPrefix << structName << " struct not found in TypeFilesMetadataMap";
            }
        }

        if (const TypePtr& base = type.BaseType()) {
            structColumn->baseType = base;
            auto baseColumn = CopyOf(*working);
            baseColumn->DT(base);
            baseColumn->dataTypeName = base->Name();
            baseColumn->name = base->Name();
            Append(std::move(structColumn));
            Step(*base, std::move(baseColumn));
        } else {
            Append(std::move(structColumn));
        }

        const std::vector<platform::StructMember>& members = type.OwnMembers();
        const size_t inherited = type.AllMembers().size() - members.size();
        for (size_t position = 0; position < members.size(); ++position) {
            const platform::StructMember& member = members[position];
            auto memberColumn = CopyOf(*working);
            memberColumn->name = member.name;
            memberColumn->level += 1;
            memberColumn->isMetadata = false;
            memberColumn->id = member.id;
            memberColumn->nestedName.push_back(member.name);
            memberColumn->nestedIds.push_back(member.id);
            memberColumn->DT(member.type);
            memberColumn->typeKind = member.type->Kind();
            memberColumn->isKey = member.isKey;
            memberColumn->isOptional = member.isOptional;
            memberColumn->memberIndex = static_cast<uint32_t>(inherited + position + 1);
            const std::string key = structName + "." + member.name;
            if (const DDSXmlMetadata* entry = m_metadata.TypeFileEntry(key)) {
                memberColumn->metadata = std::make_shared<const DDSXmlMetadata>(*entry);
                ZLOG_TRACE << kLogPrefix << key << " found in TypeFilesMetadataMap";
            } else if (!MentionsInternalTypeName(key)) {
                ZLOG_WARNING << kLogPrefix << key << " member not found in TypeFilesMetadataMap";
            }
            Step(*member.type, std::move(memberColumn));
        }
    }

    std::vector<Column*>& m_columns;
    const size_t m_first; // columns the caller had before this type
    const EngineConfig& m_config;
    MetadataSource m_metadata;
    const std::string m_typeName;
};

} // namespace

int DynamicTypeDissector::DissectDynamicType(const platform::DynamicType& type, std::vector<Column*>* columns,
                                             const std::shared_ptr<EngineConfig>& config) {
    auto root = new Column();
    root->name = type.Name();
    root->level = 1;
    root->isMetadata = true;
    return DissectDynamicTypeRecursive(type, root, columns, config);
}

int DynamicTypeDissector::DissectDynamicTypeRecursive(const platform::DynamicType& type, Column* working,
                                                      std::vector<Column*>* columns,
                                                      const std::shared_ptr<EngineConfig>& config) {
    std::unique_ptr<Column> owned(working);
    if (!config) {
        throw std::runtime_error("Cannot flatten type " + type.Name() + " without an engine configuration");
    }
    Flattener(*columns, config, type.Name()).Step(type, std::move(owned));
    return 1;
}
