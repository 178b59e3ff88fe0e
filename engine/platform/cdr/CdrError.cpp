#include "platform/cdr/CdrError.h"

namespace platform {

CdrError::CdrError(std::string reason, size_t offset)
    : std::runtime_error(reason + " at byte offset " + std::to_string(offset)), reason_(std::move(reason)),
      offset_(offset) {}

CdrError::CdrError(std::string message, std::string reason, size_t offset)
    : std::runtime_error(std::move(message)), reason_(std::move(reason)), offset_(offset) {}

} // namespace platform
