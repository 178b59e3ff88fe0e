#include "dissection/CommonHelperFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "core/Logger.h"
#include "dissection/FlatMapUnflattener.h"

using Zendrix::ElementTypeKind;

namespace {

struct KindMapping {
    platform::TypeKind platformKind;
    ElementTypeKind engineKind;
    const char* name;
};

// An alias has no row: like any code outside the table it maps to NONE.
constexpr KindMapping kKindMappings[] = {
    {platform::TypeKind::BOOLEAN, ElementTypeKind::BOOLEAN, "BOOLEAN"},
    {platform::TypeKind::BYTE, ElementTypeKind::UINT_8, "UINT_8"},
    {platform::TypeKind::INT16, ElementTypeKind::INT_16, "INT_16"},
    {platform::TypeKind::UINT16, ElementTypeKind::UINT_16, "UINT_16"},
    {platform::TypeKind::INT32, ElementTypeKind::INT_32, "INT_32"},
    {platform::TypeKind::UINT32, ElementTypeKind::UINT_32, "UINT_32"},
    {platform::TypeKind::INT64, ElementTypeKind::INT_64, "INT_64"},
    {platform::TypeKind::UINT64, ElementTypeKind::UINT_64, "UINT_64"},
    {platform::TypeKind::FLOAT32, ElementTypeKind::FLOAT_32, "FLOAT_32"},
    {platform::TypeKind::FLOAT64, ElementTypeKind::FLOAT_64, "FLOAT_64"},
    {platform::TypeKind::FLOAT128, ElementTypeKind::FLOAT_128, "FLOAT_128"},
    {platform::TypeKind::CHAR8, ElementTypeKind::CHAR_8, "CHAR_8"},
    {platform::TypeKind::CHAR16, ElementTypeKind::CHAR_16, "CHAR_16"},
    {platform::TypeKind::ENUMERATION, ElementTypeKind::ENUMERATION, "ENUMERATION"},
    {platform::TypeKind::ARRAY, ElementTypeKind::ARRAY, "ARRAY"},
    {platform::TypeKind::SEQUENCE, ElementTypeKind::SEQUENCE, "SEQUENCE"},
    {platform::TypeKind::STRING, ElementTypeKind::STRING, "STRING"},
    {platform::TypeKind::WSTRING, ElementTypeKind::WSTRING, "WSTRING"},
    {platform::TypeKind::UNION, ElementTypeKind::UNION, "UNION"},
    {platform::TypeKind::STRUCTURE, ElementTypeKind::STRUCTURE, "STRUCTURE"},
};

const KindMapping* FindKind(platform::TypeKind kind) {
    for (const KindMapping& mapping : kKindMappings) {
        if (mapping.platformKind == kind) {
            return &mapping;
        }
    }
    return nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Counts from here on lie within one second of the largest 64-bit value.
constexpr uint64_t kFirstUnconvertibleMicroseconds = std::numeric_limits<uint64_t>::max() - 999999u;

} // namespace

ElementTypeKind CommonHelperFunctions::DDSTypeKindToEngineTypeKind(platform::TypeKind kind) {
    const KindMapping* mapping = FindKind(kind);
    return mapping != nullptr ? mapping->engineKind : ElementTypeKind::NONE;
}

std::string CommonHelperFunctions::DDSTypeKindToEngineTypeKindString(platform::TypeKind kind) {
    const KindMapping* mapping = FindKind(kind);
    return mapping != nullptr ? mapping->name : "NONE";
}

bool CommonHelperFunctions::ContainsNonDigit(const std::string& text) {
    for (char c : text) {
        if (!IsDigit(c)) {
            return true;
        }
    }
    return false;
}

bool CommonHelperFunctions::IsNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            continue;
        }
        if (c != '.' || seenPoint) {
            return false;
        }
        seenPoint = true;
        if (i + 1 < text.size() && !IsDigit(text[i + 1])) {
            return false;
        }
    }
    return text.size() > 1 || IsDigit(text[0]);
}

std::vector<std::string> CommonHelperFunctions::SplitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t position = 0;
    while (position < text.size()) {
        const size_t found = text.find(delimiter, position);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(position));
            break;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + 1;
    }
    return pieces;
}

std::vector<std::string> CommonHelperFunctions::SplitString(const std::string& text, const std::string& delimiter) {
    if (delimiter.empty()) {
        return {text};
    }
    std::vector<std::string> pieces;
    size_t position = 0;
    for (size_t found = text.find(delimiter); found != std::string::npos; found = text.find(delimiter, position)) {
        pieces.push_back(text.substr(position, found - position));
        position = found + delimiter.size();
    }
    pieces.push_back(text.substr(position));
    return pieces;
}

std::string CommonHelperFunctions::ConvertStringToJsonPointer(const std::string& flatKey) {
    std::string path;
    path.reserve(flatKey.size());
    for (char c : flatKey) {
        if (c == '.' || c == '[') {
            path += '/';
        } else if (c != ']') {
            path += c;
        }
    }
    if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return "/" + path;
}

std::string CommonHelperFunctions::EpochMicrosecondsToIso8601(uint64_t microseconds) {
    if (microseconds >= kFirstUnconvertibleMicroseconds) {
        ZLOG_WARNING << "Cannot convert value - " << microseconds
                     << " in EpochMicrosecondsToIso8601. Using default value 1970-01-01T00:00:00Z";
        return "1970-01-01T00:00:00Z";
    }
    const time_t seconds = static_cast<time_t>(microseconds / 1000000u);
    const unsigned fraction = static_cast<unsigned>(microseconds % 1000000u);
    // localtime_r takes the time-zone lock on every call: each thread keeps the date and zone offset texts of the
    // last second it converted, for the zone TZ named then.
    thread_local time_t cachedSeconds = -1;
    thread_local std::string cachedZone;
    thread_local std::string dateTime; // "YYYY-MM-DDTHH:MM:SS"
    thread_local std::string offset;   // "+HH:MM"
    const char* zoneVariable = std::getenv("TZ");
    const std::string_view zone = zoneVariable != nullptr ? std::string_view(zoneVariable) : std::string_view("\0", 1);
    if (seconds != cachedSeconds || zone != cachedZone) {
        // Every count below the limit is less than 600000 years: the broken-down year always fits.
        std::tm local{};
        localtime_r(&seconds, &local);
        char date[64];
        dateTime.assign(date, std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local));
        const long offsetMinutes = local.tm_gmtoff / 60;
        const long absoluteMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        char zoneText[32];
        std::snprintf(zoneText, sizeof zoneText, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', absoluteMinutes / 60,
                      absoluteMinutes % 60);
        offset = zoneText;
        cachedSeconds = seconds;
        cachedZone.assign(zone);
    }
    char digits[7] = {'.'};
    for (unsigned rest = fraction, i = 6; i > 0; --i, rest /= 10) {
        digits[i] = static_cast<char>('0' + rest % 10);
    }
    std::string text;
    text.reserve(dateTime.size() + sizeof digits + offset.size());
    text.append(dateTime).append(digits, sizeof digits).append(offset);
    return text;
}

void CommonHelperFunctions::JsonToMap(const OrderedJson& value, std::map<std::string, std::string>& map,
                                      const std::string& prefix) {
    // Iterating with key() makes a top-level scalar or non-empty array fail with the library's own error.
    for (auto member = value.begin(); member != value.end(); ++member) {
        const std::string key = prefix + member.key();
        const OrderedJson& child = member.value();
        if (child.is_object()) {
            JsonToMap(child, map, key + MAP_KEY_SUFFIX);
        } else if (child.is_array()) {
            for (size_t i = 0; i < child.size(); ++i) {
                const std::string elementKey = key + "[" + std::to_string(i) + "]";
                const OrderedJson& element = child[i];
                if (element.is_object()) {
                    JsonToMap(element, map, elementKey + MAP_KEY_SUFFIX);
                } else {
                    JsonToMap(OrderedJson{{"", element}}, map, elementKey);
                }
            }
        } else {
            if (map.count(key) != 0) {
                throw std::runtime_error("Duplicate field name detected - " + key);
            }
            map.emplace(key, JsonValueToString(child, key));
        }
    }
}

OrderedJson CommonHelperFunctions::MapToJson(const std::map<std::string, std::string>& map) {
    return FlatMapUnflattener::Unflatten(map);
}

std::string CommonHelperFunctions::JsonValueToString(const OrderedJson& value, const std::string& fieldName) {
    char text[64];
    switch (value.type()) {
    case OrderedJson::value_t::string:
        return value.get_ref<const std::string&>();
    case OrderedJson::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    case OrderedJson::value_t::number_integer:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.get<int64_t>()));
        return text;
    case OrderedJson::value_t::number_unsigned:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value.get<uint64_t>()));
        return text;
    case OrderedJson::value_t::number_float: {
        const double number = value.get<double>();
        if (std::isnan(number)) {
            return std::signbit(number) ? "-nan" : "nan";
        }
        if (std::isinf(number)) {
            return number < 0 ? "-inf" : "inf";
        }
        std::snprintf(text, sizeof text, "%.*g", 17, number);
        return text;
    }
    default:
        throw std::runtime_error("Expected boolean or number for field '" + fieldName +
                                 "' .Received an object / array instead :" + value.dump());
    }
}
