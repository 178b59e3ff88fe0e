#include "OwningTypeInfo.h"

#include <utility>

using Zendrix::Element;
using Zendrix::ElementTypeKind;

OwningTypeInfo::OwningTypeInfo(Zendrix::TypeInfo&& introspected) : Zendrix::TypeInfo(std::move(introspected)) {
    m_classes.reserve(structure.size());
    for (const Element* element : structure) {
        m_classes.push_back(element == nullptr ? ElementClass::Element : ClassOfKind(element->typeKind));
    }
}

OwningTypeInfo::~OwningTypeInfo() {
    for (size_t i = 0; i < structure.size(); ++i) {
        Delete(structure[i], m_classes[i]);
    }
    for (const auto& [element, elementClass] : m_replaced) {
        Delete(element, elementClass);
    }
}

OwningTypeInfo::ElementClass OwningTypeInfo::ClassOfKind(ElementTypeKind kind) {
    switch (kind) {
    case ElementTypeKind::ENUMERATION:
        return ElementClass::Enum;
    case ElementTypeKind::ARRAY:
    case ElementTypeKind::SEQUENCE:
        return ElementClass::Collection;
    case ElementTypeKind::STRING:
    case ElementTypeKind::WSTRING:
        return ElementClass::String;
    case ElementTypeKind::UNION:
        return ElementClass::Union;
    case ElementTypeKind::STRUCTURE:
        return ElementClass::Structure;
    default:
        return ElementClass::Element;
    }
}

void OwningTypeInfo::ReplaceStructure(const std::vector<std::pair<const Element*, ElementClass>>& elements) {
    std::vector<Element*> copies;
    std::vector<ElementClass> classes;
    copies.reserve(elements.size());
    classes.reserve(elements.size());
    try {
        for (const auto& [element, elementClass] : elements) {
            copies.push_back(element == nullptr ? nullptr : Copy(*element, elementClass));
            classes.push_back(elementClass);
        }
    } catch (...) {
        for (size_t i = 0; i < copies.size(); ++i) {
            Delete(copies[i], classes[i]);
        }
        throw;
    }
    for (size_t i = 0; i < structure.size(); ++i) {
        m_replaced.emplace_back(structure[i], m_classes[i]);
    }
    structure = std::move(copies);
    m_classes = std::move(classes);
}

Element* OwningTypeInfo::Copy(const Element& element, ElementClass elementClass) {
    switch (elementClass) {
    case ElementClass::Structure:
        return new Zendrix::StructureElement(static_cast<const Zendrix::StructureElement&>(element));
    case ElementClass::String:
        return new Zendrix::StringElement(static_cast<const Zendrix::StringElement&>(element));
    case ElementClass::Union:
        return new Zendrix::UnionElement(static_cast<const Zendrix::UnionElement&>(element));
    case ElementClass::Enum:
        return new Zendrix::EnumElement(static_cast<const Zendrix::EnumElement&>(element));
    case ElementClass::Collection:
        return new Zendrix::CollectionElement(static_cast<const Zendrix::CollectionElement&>(element));
    case ElementClass::Element:
        break;
    }
    return new Element(element);
}

void OwningTypeInfo::Delete(Element* element, ElementClass elementClass) {
    switch (elementClass) {
    case ElementClass::Structure:
        delete static_cast<Zendrix::StructureElement*>(element);
        return;
    case ElementClass::String:
        delete static_cast<Zendrix::StringElement*>(element);
        return;
    case ElementClass::Union:
        delete static_cast<Zendrix::UnionElement*>(element);
        return;
    case ElementClass::Enum:
        delete static_cast<Zendrix::EnumElement*>(element);
        return;
    case ElementClass::Collection:
        delete static_cast<Zendrix::CollectionElement*>(element);
        return;
    case ElementClass::Element:
        break;
    }
    delete element;
}
