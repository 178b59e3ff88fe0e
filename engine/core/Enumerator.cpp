#include "TypeInfo.h"

namespace Zendrix {

bool Enumerator::operator==(const Enumerator& other) const {
    return value == other.value && name == other.name;
}

} // namespace Zendrix
