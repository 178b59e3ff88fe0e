#pragma once
#include <vector>

#include "TypeInfo.h"

// The TypeInfo record behind the Python class TypeInfo. It owns every element that its structure lists, together
// with the class each element was created as, and deletes each through that class. The class is recorded rather
// than read from typeKind: a program may change an element's typeKind, or assign a plain Element whose typeKind
// names another class, and such an element must never be read or deleted as a class it is not.
class OwningTypeInfo : public Zendrix::TypeInfo {
public:
    OwningTypeInfo() = default;
    // Takes over the record and the elements of an IntrospectType result, which the engine creates as the class
    // that each element's typeKind names.
    explicit OwningTypeInfo(Zendrix::TypeInfo&& introspected);
    ~OwningTypeInfo();
    OwningTypeInfo(const OwningTypeInfo&) = delete;
    OwningTypeInfo& operator=(const OwningTypeInfo&) = delete;

    // The classes of the element records.
    enum class ElementClass { Element, Structure, String, Union, Enum, Collection };

    static ElementClass ClassOfKind(Zendrix::ElementTypeKind kind);
    ElementClass ClassAt(size_t index) const { return m_classes.at(index); }

    // Replaces the structure by copies of the given elements (null entries stay null), each copied as the class
    // given with it. The elements replaced stay alive until this record goes: Python objects read from the
    // structure before may still refer to them.
    void ReplaceStructure(const std::vector<std::pair<const Zendrix::Element*, ElementClass>>& elements);

private:
    static Zendrix::Element* Copy(const Zendrix::Element& element, ElementClass elementClass);
    static void Delete(Zendrix::Element* element, ElementClass elementClass);

    std::vector<ElementClass> m_classes; // one per entry of structure
    std::vector<std::pair<Zendrix::Element*, ElementClass>> m_replaced;
};
