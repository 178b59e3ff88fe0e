#pragma once
// The C++ types through which values of dynamic data are read and written.
#include "platform/data/Float128.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Values of primitive and enumeration kinds, each matching one kind: bool BOOLEAN, uint8_t BYTE, int16_t INT16,
// uint16_t UINT16 and CHAR16, int32_t INT32 and ENUMERATION, uint32_t UINT32, int64_t INT64, uint64_t UINT64,
// float FLOAT32, double FLOAT64, Float128 FLOAT128, char CHAR8, char16_t CHAR16.
template <class T>
concept PrimitiveValue = std::same_as<T, bool> || std::same_as<T, uint8_t> || std::same_as<T, int16_t> ||
                         std::same_as<T, uint16_t> || std::same_as<T, int32_t> || std::same_as<T, uint32_t> ||
                         std::same_as<T, int64_t> || std::same_as<T, uint64_t> || std::same_as<T, float> ||
                         std::same_as<T, double> || std::same_as<T, Float128> || std::same_as<T, char> ||
                         std::same_as<T, char16_t>;

// Text values: STRING as std::string or std::string_view (UTF-8 bytes as stored), WSTRING as std::u16string or
// std::u16string_view (UTF-16 code units, no terminator). Views stay valid while the data is not changed.
template <class T>
concept TextValue = std::same_as<T, std::string> || std::same_as<T, std::string_view> ||
                    std::same_as<T, std::u16string> || std::same_as<T, std::u16string_view>;

template <class T>
concept DataValue = PrimitiveValue<T> || TextValue<T>;

} // namespace platform
