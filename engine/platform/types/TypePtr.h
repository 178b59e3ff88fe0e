#pragma once
#include <memory>

namespace platform {

class DynamicType;
// Types are immutable once built and shared by everything that refers to them.
using TypePtr = std::shared_ptr<const DynamicType>;

} // namespace platform
