#pragma once
// Fast DDS return codes as the texts this layer's error messages carry.
#include <fastdds/dds/core/status/BaseStatus.hpp>
#include <fastrtps/types/TypesBase.h>

#include <string>
#include <string_view>

namespace platform {

std::string_view ReturnCodeText(const eprosima::fastrtps::types::ReturnCode_t& code);

// Throws std::runtime_error "<operation> failed: <code text>" unless the code is RETCODE_OK.
void CheckReturnCode(const eprosima::fastrtps::types::ReturnCode_t& code, const std::string& operation);

} // namespace platform
