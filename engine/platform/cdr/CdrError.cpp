#include "platform/cdr/CdrError.h"

namespace platform {

CdrError::CdrError(std::string reason, size_t offset)
    : std::runtime_error(reason + " at byte offset " + std::to_string(offset)), m_reason(std::move(reason)),
      m_offset(offset) {}

CdrError::CdrError(std::string message, std::string reason, size_t offset)
    : std::runtime_error(std::move(message)), m_reason(std::move(reason)), m_offset(offset) {}

} // namespace platform
