#pragma once
// Describes a flattened type to a host: every column becomes an Element (an EnumElement, a UnionElement, ... for the
// kinds that carry more), holding the column's names, ids, flags, sizes and the attributes written in the type files.
#include "TypeInfo.h"

class TypeProcessor;

class TypeIntrospector {
public:
    TypeIntrospector() = delete;

    // The processor's type described; the caller owns the elements and deletes them with DeleteElements. Nothing is
    // left allocated when it throws.
    static Zendrix::TypeInfo Introspect(const TypeProcessor& processor);

    // Deletes an element as the class it was made as, which its typeKind tells (Element has no virtual destructor).
    static void DeleteElement(Zendrix::Element* element);
    // Deletes every element of the record and empties its structure.
    static void DeleteElements(Zendrix::TypeInfo& typeInfo);
};
