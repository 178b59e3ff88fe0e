#include "dissection/InputValueConversion.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <stdexcept>
#include <type_traits>

#include "core/Logger.h"

namespace {

std::string ErroneousValue(const std::string& value, const std::string& fieldName, const std::string& reason) {
    return "Erroneous value '" + value + "' provided for field '" + fieldName + "' Error = " + reason;
}

// The standard conversion each width is read with, and its name as reported in errors. Narrower results keep the
// low bits of the converted value.
template <typename T>
T Convert(const std::string& value, const char*& reason) {
    if constexpr (std::is_same_v<T, short> || std::is_same_v<T, int>) {
        reason = "stol";
        return static_cast<T>(std::stol(value));
    } else if constexpr (std::is_same_v<T, unsigned int> || std::is_same_v<T, unsigned short>) {
        reason = "stoul";
        return static_cast<T>(std::stoul(value));
    } else if constexpr (std::is_same_v<T, long>) {
        reason = "stoll";
        return static_cast<T>(std::stoll(value));
    } else if constexpr (std::is_same_v<T, unsigned long>) {
        reason = "stoull";
        return static_cast<T>(std::stoull(value));
    } else if constexpr (std::is_same_v<T, float>) {
        reason = "stof";
        return std::stof(value);
    } else if constexpr (std::is_same_v<T, double>) {
        reason = "stod";
        return std::stod(value);
    } else {
        static_assert(std::is_same_v<T, unsigned char>, "no text conversion for this type");
        reason = "stoi";
        return static_cast<T>(std::stoi(value));
    }
}

} // namespace

bool InputValueConversion::isInputEmpty(const std::string& value, const std::string& fieldName) {
    if (!value.empty()) {
        return false;
    }
    ZLOG_DEBUG << "Input is empty. Setting field '" << fieldName << "' to default value";
    return true;
}

template <typename T>
T InputValueConversion::InputToValue(const std::string& value, const std::string& fieldName) {
    if (isInputEmpty(value, fieldName)) {
        return T{};
    }
    if constexpr (std::is_same_v<T, char>) {
        if (value.size() != 1) {
            throw std::runtime_error(ErroneousValue(value, fieldName,
                "Out of range value '" + value + "' provided for field '" + fieldName +
                    "'. Can only provide a single charecter as input."));
        }
        return value[0];
    } else {
        const char* reason = "";
        try {
            return Convert<T>(value, reason);
        } catch (const std::exception&) {
            throw std::runtime_error(ErroneousValue(value, fieldName, reason));
        }
    }
}

bool InputValueConversion::InputToValueBool(const std::string& value, const std::string& fieldName) {
    if (isInputEmpty(value, fieldName) || value == "0") {
        return false;
    }
    if (value == "1") {
        return true;
    }
    // Upper-cased with the global locale.
    const std::string upper = boost::algorithm::to_upper_copy(value);
    if (upper == "TRUE") {
        return true;
    }
    if (upper == "FALSE") {
        return false;
    }
    throw std::runtime_error("Erroneous value '" + value + "' provided for a boolean field '" + fieldName);
}

template short InputValueConversion::InputToValue<short>(const std::string&, const std::string&);
template int InputValueConversion::InputToValue<int>(const std::string&, const std::string&);
template unsigned int InputValueConversion::InputToValue<unsigned int>(const std::string&, const std::string&);
template long InputValueConversion::InputToValue<long>(const std::string&, const std::string&);
template unsigned long InputValueConversion::InputToValue<unsigned long>(const std::string&, const std::string&);
template float InputValueConversion::InputToValue<float>(const std::string&, const std::string&);
template double InputValueConversion::InputToValue<double>(const std::string&, const std::string&);
template unsigned char InputValueConversion::InputToValue<unsigned char>(const std::string&, const std::string&);
template char InputValueConversion::InputToValue<char>(const std::string&, const std::string&);
template unsigned short InputValueConversion::InputToValue<unsigned short>(const std::string&, const std::string&);

