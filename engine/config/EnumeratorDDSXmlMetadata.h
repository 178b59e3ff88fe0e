#pragma once
#include <string>

// What a type file says about one enumerator: its comment and whether it is the enumeration's default literal.
class EnumeratorDDSXmlMetadata {
public:
    std::string userComment;
    bool isDefault = false;
};
