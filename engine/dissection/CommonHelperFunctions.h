#pragma once
// Layer helpers (CommonHelperFunctions, DissectorHelperFunctions, InputValueConversion, OrderedJson and FifoMap in
// engine/dissection; zendrix_helpers): static helper functions and the ordered JSON document that configuration,
// capture and dissection share. Uses only the log, the platform and the public headers.
// Naming: class data members `m_x`.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EngineEnumerations.h"
#include "dissection/OrderedJson.h"
#include "platform/types/TypeKind.h"

// Appended to a parent's flat key before the keys of its members are formed.
inline constexpr char MAP_KEY_SUFFIX[] = ".";

// Helpers shared by the configuration reader, dissection, injection and introspection.
//
// Flat keys name a member by its path from the sample's top: parts joined by ".", array and sequence positions as
// "[n]" attached to the part before them (SampleData.points[2].x, SampleData.grid[1][2]).
class CommonHelperFunctions {
public:
    CommonHelperFunctions() = delete;

    // The public kind of a platform type kind; NONE for an alias and for any code outside the table.
    static Zendrix::ElementTypeKind DDSTypeKindToEngineTypeKind(platform::TypeKind kind);
    // The name of the public kind, "BOOLEAN" ... "STRUCTURE" or "NONE".
    static std::string DDSTypeKindToEngineTypeKindString(platform::TypeKind kind);

    // True when the text holds a character other than a decimal digit.
    static bool ContainsNonDigit(const std::string& text);
    // A decimal number with an optional sign and at most one ".", as type-file attributes write them (12, -3.5,
    // +.5, 7.); no exponent, no blanks.
    static bool IsNumber(const std::string& text);

    // Pieces as a line reader with this delimiter gives them: adjacent delimiters give an empty piece, a final
    // delimiter none, the empty text no piece at all.
    static std::vector<std::string> SplitString(const std::string& text, char delimiter);
    // Pieces between occurrences of the delimiter; the rest after the last one is always a piece (possibly empty).
    // An empty delimiter gives the whole text as one piece.
    static std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);

    // "/" + the key with "." and "[" turned into "/" and "]" dropped, without a trailing "/". Nothing is escaped.
    static std::string ConvertStringToJsonPointer(const std::string& flatKey);

    // Local date and time with microseconds and the zone's offset, 2023-11-14T17:13:20.123456-05:00. Counts within
    // one second of the largest 64-bit value give "1970-01-01T00:00:00Z" and a warning.
    static std::string EpochMicrosecondsToIso8601(uint64_t microseconds);

    // Adds a flat key -> text entry to map for every scalar of value, keys beginning with prefix. Throws
    // std::runtime_error for a key already in the map and for a null member.
    static void JsonToMap(const OrderedJson& value, std::map<std::string, std::string>& map,
                          const std::string& prefix);
    // The nested JSON object that the flat keys describe, every leaf a JSON string (FlatMapUnflattener): the
    // positions of a collection become an array when they run from 0 without a gap, otherwise an object named by
    // index. Throws std::runtime_error naming the key for a malformed index and for keys that conflict.
    static OrderedJson MapToJson(const std::map<std::string, std::string>& map);

    // Text of a JSON scalar: booleans as 1 and 0, floating point with 17 significant digits. Throws
    // std::runtime_error for null, objects, arrays and binary values.
    static std::string JsonValueToString(const OrderedJson& value, const std::string& fieldName);
};
