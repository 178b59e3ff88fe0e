#pragma once
// Turns the flattened columns of a type into the public description of its layout: one Element per column, of the
// kind the column's type kind selects, with the column's names, ids, flags, sizes and type-file attributes.
#include "TypeInfo.h"

class TypeProcessor;

class TypeIntrospector {
public:
    TypeIntrospector() = delete;

    // The TypeInfo of the processor's type, with newly allocated elements handed over to the caller. On a failure
    // the elements made so far are deleted and the exception passes on.
    static Zendrix::TypeInfo Introspect(const TypeProcessor& processor);

    // Deletes an element through the kind that its typeKind selects, the kind it was allocated as.
    static void DeleteElement(Zendrix::Element* element);
    // Deletes every element of the record and empties its structure.
    static void DeleteElements(Zendrix::TypeInfo& typeInfo);
};
