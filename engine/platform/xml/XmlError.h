#pragma once
// An error in a DDS-XML document; its message already names the file, the line and the element.
#include <stdexcept>

namespace platform {

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
