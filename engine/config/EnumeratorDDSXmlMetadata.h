#pragma once
#include <string>

// What the type files say about one enumerator.
class EnumeratorDDSXmlMetadata {
public:
    std::string userComment;
    bool isDefault = false;
};
