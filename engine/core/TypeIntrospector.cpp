#include "core/TypeIntrospector.h"

#include <memory>

#include "core/Logger.h"
#include "dissection/Column.h"
#include "dissection/CommonHelperFunctions.h"
#include "dissection/TypeProcessor.h"

using Zendrix::ElementTypeKind;

namespace {

std::string DataTypeNameOf(const Column& column) {
    return column.dataTypeName.value_or("");
}

struct ElementDeleter {
    void operator()(Zendrix::Element* element) const { TypeIntrospector::DeleteElement(element); }
};
using ElementPtr = std::unique_ptr<Zendrix::Element, ElementDeleter>;

// A new element of class Kind with its typeKind set first, so that the deleter knows the class from then on.
template <class Kind>
std::unique_ptr<Kind> NewElement(const Column& column) {
    auto element = std::make_unique<Kind>();
    element->typeKind = CommonHelperFunctions::DDSTypeKindToEngineTypeKind(column.typeKind);
    return element;
}

ElementPtr MakeElementOfKind(const Column& column) {
    switch (column.typeKind) {
    case platform::TypeKind::ENUMERATION: {
        auto element = NewElement<Zendrix::EnumElement>(column);
        if (column.enumerators) {
            for (const auto& [value, enumerator] : *column.enumerators) {
                element->enumMembers.push_back(enumerator);
            }
        }
        element->dataTypeName = DataTypeNameOf(column);
        return ElementPtr(element.release());
    }
    case platform::TypeKind::UNION: {
        auto element = NewElement<Zendrix::UnionElement>(column);
        element->length = column.bound.value_or(0);
        element->dataTypeName = DataTypeNameOf(column);
        return ElementPtr(element.release());
    }
    case platform::TypeKind::STRUCTURE: {
        auto element = NewElement<Zendrix::StructureElement>(column);
        element->dataTypeName = DataTypeNameOf(column);
        if (column.baseType) {
            element->parentDataTypeName = column.baseType->Name();
        }
        return ElementPtr(element.release());
    }
    case platform::TypeKind::STRING:
    case platform::TypeKind::WSTRING: {
        auto element = NewElement<Zendrix::StringElement>(column);
        element->length = column.bound.value_or(0);
        return ElementPtr(element.release());
    }
    case platform::TypeKind::ARRAY:
    case platform::TypeKind::SEQUENCE: {
        auto element = NewElement<Zendrix::CollectionElement>(column);
        element->length = column.bound.value_or(0);
        const platform::TypeKind contentKind =
            column.contentType ? column.contentType->ResolvedKind() : platform::TypeKind::NONE;
        element->contentTypeKind = column.contentType ? CommonHelperFunctions::DDSTypeKindToEngineTypeKind(contentKind)
                                                      : ElementTypeKind::NONE;
        element->contentTypeKindName =
            column.contentType ? CommonHelperFunctions::DDSTypeKindToEngineTypeKindString(contentKind)
                               : CommonHelperFunctions::DDSTypeKindToEngineTypeKindString(platform::TypeKind::NONE);
        return ElementPtr(element.release());
    }
    default:
        return ElementPtr(NewElement<Zendrix::Element>(column).release());
    }
}

void FillCommonFields(const Column& column, Zendrix::Element& element) {
    element.name = column.name;
    element.nestedName = column.nestedName;
    element.fullName = column.fullName;
    element.id = column.id;
    element.nestedIds = column.nestedIds;
    element.level = column.level;
    element.isKey = column.isKey;
    element.isOptional = column.isOptional;
    element.isMetadata = column.isMetadata;
    element.typeKind = CommonHelperFunctions::DDSTypeKindToEngineTypeKind(column.typeKind);
    element.typeKindName = CommonHelperFunctions::DDSTypeKindToEngineTypeKindString(column.typeKind);
    element.memoryByteSize = column.memoryByteSize;
    element.networkByteSize = column.networkByteSize;
    element.sequenceNotation = column.sequenceNotation;
    element.unionLabels = column.unionLabels;
    if (column.metadata) {
        element.userComment = column.metadata->userComment;
        element.min = column.metadata->min;
        element.max = column.metadata->max;
        element.unit = column.metadata->unit;
        element.defaultValue = column.metadata->defaultValue;
    } else {
        ZLOG_WARNING << "no xml metadata found for " << column.plainFullName;
    }
}

// A union's cases, listed on its discriminator: one entry per case and label, cases by member id.
void FillUnionMembers(const Column& column, Zendrix::Element& element) {
    if (column.name != "discriminator" || !column.unionCases) {
        return;
    }
    for (const auto& [memberId, unionCase] : *column.unionCases) {
        const platform::TypeKind kind = unionCase.type ? unionCase.type->ResolvedKind() : platform::TypeKind::NONE;
        for (const int32_t label : unionCase.labels) {
            Zendrix::UnionMemberInfo info;
            info.id = memberId;
            info.label = label;
            info.name = unionCase.name;
            info.contentTypeKind = CommonHelperFunctions::DDSTypeKindToEngineTypeKind(kind);
            info.contentTypeKindName = CommonHelperFunctions::DDSTypeKindToEngineTypeKindString(kind);
            info.userComment = unionCase.userComment;
            element.unionMembersInfo.push_back(std::move(info));
        }
    }
}

} // namespace

Zendrix::TypeInfo TypeIntrospector::Introspect(const TypeProcessor& processor) {
    Zendrix::TypeInfo typeInfo;
    typeInfo.name = processor.typeName;
    try {
        typeInfo.structure.reserve(processor.columns.size());
        for (const Column* column : processor.columns) {
            ElementPtr element = MakeElementOfKind(*column);
            FillCommonFields(*column, *element);
            FillUnionMembers(*column, *element);
            if (!element->isMetadata) {
                ++typeInfo.elementsCount;
            }
            typeInfo.byteSize += element->memoryByteSize;
            typeInfo.structure.push_back(element.get());
            element.release(); // owned by typeInfo.structure from here on
        }
    } catch (...) {
        DeleteElements(typeInfo);
        throw;
    }
    return typeInfo;
}

void TypeIntrospector::DeleteElement(Zendrix::Element* element) {
    if (element == nullptr) {
        return;
    }
    // Element has no virtual destructor: each kind is deleted as the kind it was made as.
    switch (element->typeKind) {
    case ElementTypeKind::ENUMERATION:
        delete static_cast<Zendrix::EnumElement*>(element);
        break;
    case ElementTypeKind::UNION:
        delete static_cast<Zendrix::UnionElement*>(element);
        break;
    case ElementTypeKind::STRUCTURE:
        delete static_cast<Zendrix::StructureElement*>(element);
        break;
    case ElementTypeKind::STRING:
    case ElementTypeKind::WSTRING:
        delete static_cast<Zendrix::StringElement*>(element);
        break;
    case ElementTypeKind::ARRAY:
    case ElementTypeKind::SEQUENCE:
        delete static_cast<Zendrix::CollectionElement*>(element);
        break;
    default:
        delete element;
        break;
    }
}

void TypeIntrospector::DeleteElements(Zendrix::TypeInfo& typeInfo) {
    for (Zendrix::Element* element : typeInfo.structure) {
        DeleteElement(element);
    }
    typeInfo.structure.clear();
}
