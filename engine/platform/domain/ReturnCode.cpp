#include "platform/domain/ReturnCode.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace platform {

using eprosima::fastrtps::types::ReturnCode_t;

std::string_view ReturnCodeText(const ReturnCode_t& code) {
    static constexpr std::array<std::pair<uint32_t, std::string_view>, 13> TEXTS{{
        {ReturnCode_t::RETCODE_OK, "RETCODE_OK"},
        {ReturnCode_t::RETCODE_ERROR, "RETCODE_ERROR"},
        {ReturnCode_t::RETCODE_UNSUPPORTED, "RETCODE_UNSUPPORTED"},
        {ReturnCode_t::RETCODE_BAD_PARAMETER, "RETCODE_BAD_PARAMETER"},
        {ReturnCode_t::RETCODE_PRECONDITION_NOT_MET, "RETCODE_PRECONDITION_NOT_MET"},
        {ReturnCode_t::RETCODE_OUT_OF_RESOURCES, "RETCODE_OUT_OF_RESOURCES"},
        {ReturnCode_t::RETCODE_NOT_ENABLED, "RETCODE_NOT_ENABLED"},
        {ReturnCode_t::RETCODE_IMMUTABLE_POLICY, "RETCODE_IMMUTABLE_POLICY"},
        {ReturnCode_t::RETCODE_INCONSISTENT_POLICY, "RETCODE_INCONSISTENT_POLICY"},
        {ReturnCode_t::RETCODE_ALREADY_DELETED, "RETCODE_ALREADY_DELETED"},
        {ReturnCode_t::RETCODE_TIMEOUT, "RETCODE_TIMEOUT"},
        {ReturnCode_t::RETCODE_NO_DATA, "RETCODE_NO_DATA"},
        {ReturnCode_t::RETCODE_ILLEGAL_OPERATION, "RETCODE_ILLEGAL_OPERATION"},
    }};
    for (const auto& [value, text] : TEXTS) {
        if (code() == value) {
            return text;
        }
    }
    return "RETCODE_UNKNOWN";
}

void CheckReturnCode(const ReturnCode_t& code, const std::string& operation) {
    if (code != ReturnCode_t::RETCODE_OK) {
        throw std::runtime_error(operation + " failed: " + std::string(ReturnCodeText(code)));
    }
}

} // namespace platform
