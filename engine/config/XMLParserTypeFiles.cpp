// XMLParser: the metadata of type files, their type names and the range check of member attributes.
#include <array>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "config/PugiXMLUtils.h"
#include "config/TypeFilesMetadataExtractor.h"
#include "config/XMLParser.h"
#include "core/Logger.h"
#include "dissection/InputValueConversion.h"

namespace {

struct TypeNameKind {
    std::string_view name;
    int32_t kind;
};

constexpr std::array<TypeNameKind, 29> kTypeKinds{{
    {"boolean", 0x4001},   {"byte", 0x4002},         {"octet", 0x4002},         {"uint8", 0x4002},
    {"int8", 0x4002},      {"int16", 0x4003},        {"short", 0x4003},         {"uint16", 0x4004},
    {"unsignedShort", 0x4004}, {"int32", 0x4005},    {"long", 0x4005},          {"char32", 0x4005},
    {"uint32", 0x4006},    {"unsignedLong", 0x4006}, {"int64", 0x4007},         {"longLong", 0x4007},
    {"uint64", 0x4008},    {"unsignedLongLong", 0x4008}, {"float32", 0x4009},   {"float", 0x4009},
    {"float64", 0x400A},   {"double", 0x400A},       {"float128", 0x400B},      {"longDouble", 0x400B},
    {"char8", 0x400C},     {"char", 0x400C},         {"char16", 0x400D},        {"wchar", 0x400D},
    {"string", 0x8206},
}};

constexpr int32_t kStringKind = 0x8206;
constexpr int32_t kWideStringKind = 0x8208;

// min <= default <= max with the values read as T; an empty bound is the type's own limit, an empty default 0.
// For floating types a NaN passes, since neither comparison below holds for it.
template <typename T>
bool InRange(const DDSXmlMetadata& metadata, const std::string& memberName) {
    const T min = metadata.min.empty() ? std::numeric_limits<T>::lowest()
                                       : InputValueConversion::InputToValue<T>(metadata.min, memberName);
    const T max = metadata.max.empty() ? std::numeric_limits<T>::max()
                                       : InputValueConversion::InputToValue<T>(metadata.max, memberName);
    if (metadata.isOptional) {
        return min <= max;
    }
    const T value =
        metadata.defaultValue.empty() ? T{} : InputValueConversion::InputToValue<T>(metadata.defaultValue, memberName);
    return !(value < min) && !(value > max);
}

bool BooleanInRange(const DDSXmlMetadata& metadata, const std::string& memberName) {
    const bool min = metadata.min.empty() ? false : InputValueConversion::InputToValueBool(metadata.min, memberName);
    const bool max = metadata.max.empty() ? true : InputValueConversion::InputToValueBool(metadata.max, memberName);
    if (metadata.isOptional) {
        return min <= max;
    }
    const bool value = metadata.defaultValue.empty()
                           ? false
                           : InputValueConversion::InputToValueBool(metadata.defaultValue, memberName);
    return min <= value && value <= max;
}

// char is read as the platform reads it, then compared as a signed 8-bit value.
bool CharacterInRange(const DDSXmlMetadata& metadata, const std::string& memberName) {
    auto read = [&](const std::string& text, signed char fallback) {
        return text.empty() ? fallback
                            : static_cast<signed char>(InputValueConversion::InputToValue<char>(text, memberName));
    };
    const signed char min = read(metadata.min, std::numeric_limits<signed char>::lowest());
    const signed char max = read(metadata.max, std::numeric_limits<signed char>::max());
    if (metadata.isOptional) {
        return min <= max;
    }
    const signed char value = read(metadata.defaultValue, 0);
    return min <= value && value <= max;
}

} // namespace

void XMLParser::ExtractTypeFilesInfo(const std::pair<std::filesystem::path, std::filesystem::path>& fileAndBaseFolder,
                                     EngineDDSConfig* config) {
    ZLOG_TRACE << "ExtractTypeFilesInfo";
    const auto& [filePath, baseFolder] = fileAndBaseFolder;
    TypeFilesMetadataExtractor walker(config, filePath, baseFolder);
    ZLOG_DEBUG << "extracting metadata from dds type file  = \"" << filePath.string() << "\"";
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = document.load_file(filePath.c_str(), TYPE_FILE_PARSE_OPTIONS); !parsed) {
        throw std::runtime_error("error parsing dds type file (skipping file parsing) " + filePath.string() + " : " +
                                 PugiXMLUtils::DescribeParseFailure(parsed));
    }
    document.traverse(walker);
}

int32_t XMLParser::ConvertTypeDefToEnumDef(const std::string& typeName) {
    if (typeName == "wstring") {
        return kWideStringKind;
    }
    for (const TypeNameKind& entry : kTypeKinds) {
        if (entry.name == typeName) {
            return entry.kind;
        }
    }
    return 0;
}

bool XMLParser::CheckRangesValidity(const DDSXmlMetadata& metadata, const std::string& memberName, int32_t typeKind) {
    if (typeKind == 0 || typeKind == kStringKind || typeKind == kWideStringKind) {
        return true;
    }
    if (!metadata.defaultValue.empty() && metadata.isOptional) {
        ZLOG_ERROR << "default notation is not applicable of optional memebers";
        return false;
    }
    switch (typeKind) {
    case 0x4001:
        return BooleanInRange(metadata, memberName);
    case 0x4002:
        return InRange<unsigned char>(metadata, memberName);
    case 0x4003:
        return InRange<short>(metadata, memberName);
    case 0x4004:
    case 0x400D:
        return InRange<unsigned short>(metadata, memberName);
    case 0x4005:
        return InRange<int>(metadata, memberName);
    case 0x4006:
        return InRange<unsigned int>(metadata, memberName);
    case 0x4007:
        return InRange<long>(metadata, memberName);
    case 0x4008:
        return InRange<unsigned long>(metadata, memberName);
    case 0x4009:
        return InRange<float>(metadata, memberName);
    case 0x400A:
    case 0x400B:
        return InRange<double>(metadata, memberName);
    case 0x400C:
        return CharacterInRange(metadata, memberName);
    default:
        throw std::runtime_error("MLParser::CheckRangesValidity. Non valid type provided " + std::to_string(typeKind));
    }
}
