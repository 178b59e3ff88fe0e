#include "dissection/DynamicDataInjector.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "core/Logger.h"
#include "dissection/CommonHelperFunctions.h"
#include "dissection/DissectorHelperFunctions.h"
#include "platform/data/Utf16.h"

using platform::DataRef;
using platform::TypeKind;

namespace {

bool IsLeafKind(TypeKind kind) {
    return platform::IsPrimitive(kind) || kind == TypeKind::STRING || kind == TypeKind::WSTRING ||
           kind == TypeKind::ENUMERATION;
}

bool IsAggregateKind(TypeKind kind) {
    return kind == TypeKind::STRUCTURE || kind == TypeKind::UNION || kind == TypeKind::ARRAY ||
           kind == TypeKind::SEQUENCE;
}

std::string Erroneous(const std::string& text, const std::string& fieldName, const std::string& reason) {
    return "Erroneous value '" + text + "' provided for field '" + fieldName + "' Error = " + reason;
}

// The conversions read a leading number and narrow it by keeping the low bits. A member must not receive another
// number than the one the user wrote, so the injector refuses what the narrowing or the reading would change:
// numbers outside the member's range and numbers that go on with a fraction or an exponent (12.5, 1e3).
template <class T>
void CheckWholeNumberInRange(const std::string& text, const std::string& fieldName) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    bool inRange = true;
    double read = 0;
    if constexpr (std::is_signed_v<T>) {
        const long long value = std::strtoll(begin, &end, 10);
        inRange = errno != ERANGE && value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
        read = static_cast<double>(value);
    } else {
        const char* first = begin;
        while (*first == ' ' || (*first >= '\t' && *first <= '\r')) {
            ++first;
        }
        if (*first == '-') {
            const long long value = std::strtoll(begin, &end, 10);
            inRange = value == 0;
            read = static_cast<double>(value);
        } else {
            const unsigned long long value = std::strtoull(begin, &end, 10);
            inRange = errno != ERANGE && value <= std::numeric_limits<T>::max();
            read = static_cast<double>(value);
        }
    }
    char* decimalEnd = nullptr;
    const double decimal = std::strtod(begin, &decimalEnd);
    // A whole number written with an exponent, as JSON gives integers beyond 64 bits, is judged by its value.
    const bool wholeDecimal = decimalEnd > end && std::isfinite(decimal) && std::trunc(decimal) == decimal;
    // The maximum plus one is exact in a double (a 64-bit maximum already rounds up to it).
    if (wholeDecimal && (decimal < static_cast<double>(std::numeric_limits<T>::min()) ||
                         decimal >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)) {
        inRange = false;
    }
    if (!inRange) {
        throw std::runtime_error(Erroneous(text, fieldName,
                                           "out of range (" + std::to_string(+std::numeric_limits<T>::min()) +
                                               " to " + std::to_string(+std::numeric_limits<T>::max()) + ")"));
    }
    if (decimalEnd > end && decimal != read) {
        throw std::runtime_error(Erroneous(text, fieldName, "not a whole number"));
    }
}

template <class T>
T ReadInteger(const std::string& text, const std::string& fieldName) {
    // A NUL is no digit; quoted as it stands it would also end the message for every reader of C strings.
    if (text.find('\0') != std::string::npos) {
        std::string shown;
        for (const char c : text) {
            shown += c == '\0' ? std::string("\\u0000") : std::string(1, c);
        }
        throw std::runtime_error(Erroneous(shown, fieldName, "a number cannot hold a NUL character"));
    }
    // Checked first: a number beyond what the conversion itself holds is out of range as well, not unreadable.
    if (!text.empty()) {
        CheckWholeNumberInRange<T>(text, fieldName);
    }
    return DynamicDataInjector::InputToValue<T>(text, fieldName);
}

// A discriminator is a number of its own type: one outside that type's range is refused, as for any integer member,
// instead of being wrapped onto another label.
int64_t ReadDiscriminator(TypeKind kind, const std::string& text, const std::string& fieldName) {
    if (!text.empty()) {
        switch (kind) {
        case TypeKind::BOOLEAN:
            CheckWholeNumberInRange<bool>(text, fieldName);
            break;
        case TypeKind::BYTE:
        case TypeKind::CHAR8:
            CheckWholeNumberInRange<unsigned char>(text, fieldName);
            break;
        case TypeKind::INT16:
            CheckWholeNumberInRange<short>(text, fieldName);
            break;
        case TypeKind::UINT16:
        case TypeKind::CHAR16:
            CheckWholeNumberInRange<unsigned short>(text, fieldName);
            break;
        case TypeKind::INT32:
            CheckWholeNumberInRange<int>(text, fieldName);
            break;
        case TypeKind::UINT32:
            CheckWholeNumberInRange<unsigned int>(text, fieldName);
            break;
        case TypeKind::UINT64:
            // Values above the signed range keep their bit pattern.
            return static_cast<int64_t>(ReadInteger<unsigned long>(text, fieldName));
        default:
            break;
        }
    }
    return ReadInteger<long>(text, fieldName);
}

// The text conversions refuse results they cannot represent in full precision, subnormal numbers included; those
// are valid values that dissection writes, so they are read back here.
template <class T>
T ReadFloating(const std::string& text, const std::string& fieldName) {
    try {
        return DynamicDataInjector::InputToValue<T>(text, fieldName);
    } catch (const std::runtime_error&) {
        char* end = nullptr;
        errno = 0;
        const T value = std::is_same_v<T, float> ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
        if (end != text.c_str() && errno == ERANGE && std::fpclassify(value) == FP_SUBNORMAL) {
            return value;
        }
        throw;
    }
}

std::u16string ToUtf16(const std::string& text, const Column& column, const std::string& fieldName) {
    std::u16string units;
    try {
        units = platform::Utf8ToUtf16(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(Erroneous(text, fieldName, e.what()));
    }
    // As for strings: a CDR wide string ends at its first NUL for every reader.
    if (const size_t nul = units.find(u'\0'); nul != std::u16string::npos) {
        throw std::runtime_error("Provided wide string value on field '" + fieldName +
                                 "' holds a NUL character (\\u0000) at position " + std::to_string(nul) +
                                 "; a DDS wide string cannot carry one");
    }
    // A wide string's bound counts UTF-16 units.
    if (column.bound && *column.bound < units.size()) {
        throw std::runtime_error("Provided string value '" + text + "' on field '" + fieldName +
                                 " is longer than its maximum '" + std::to_string(*column.bound));
    }
    return units;
}

// Converts the text to the kind's value and sets it at `key`: a structure member index, a union case name or an
// element position. False for a kind that has no leaf conversion.
template <class Key>
bool WriteLeaf(DataRef& value, Key key, TypeKind kind, const std::string& text, const std::string& fieldName,
               const Column& column) {
    using Injector = DynamicDataInjector;
    switch (kind) {
    case TypeKind::BOOLEAN:
        value.Set(key, Injector::InputToValueBool(text, fieldName));
        return true;
    case TypeKind::BYTE:
        value.Set(key, static_cast<uint8_t>(ReadInteger<unsigned char>(text, fieldName)));
        return true;
    case TypeKind::INT16:
        value.Set(key, static_cast<int16_t>(ReadInteger<short>(text, fieldName)));
        return true;
    case TypeKind::UINT16:
    case TypeKind::CHAR16: // a wide character is given by its number
        value.Set(key, static_cast<uint16_t>(ReadInteger<unsigned short>(text, fieldName)));
        return true;
    case TypeKind::INT32:
        value.Set(key, static_cast<int32_t>(ReadInteger<int>(text, fieldName)));
        return true;
    case TypeKind::UINT32:
        value.Set(key, static_cast<uint32_t>(ReadInteger<unsigned int>(text, fieldName)));
        return true;
    case TypeKind::INT64:
        value.Set(key, static_cast<int64_t>(ReadInteger<long>(text, fieldName)));
        return true;
    case TypeKind::UINT64:
        value.Set(key, static_cast<uint64_t>(ReadInteger<unsigned long>(text, fieldName)));
        return true;
    case TypeKind::FLOAT32:
        value.Set(key, ReadFloating<float>(text, fieldName));
        return true;
    case TypeKind::FLOAT64:
        value.Set(key, ReadFloating<double>(text, fieldName));
        return true;
    case TypeKind::CHAR8:
        value.Set(key, Injector::InputToValue<char>(text, fieldName));
        return true;
    case TypeKind::ENUMERATION:
        value.Set(key, Injector::InputToEnumVal(text, column, fieldName));
        return true;
    case TypeKind::STRING:
        value.Set(key, Injector::InputToString(text, column, fieldName));
        return true;
    case TypeKind::WSTRING:
        value.Set(key, ToUtf16(text, column, fieldName));
        return true;
    default:
        return false;
    }
}

std::string TopLevelKindText(TypeKind kind) {
    switch (kind) {
    case TypeKind::STRING:
        return "TOP LEVEL STRING_TYPE N/A";
    case TypeKind::WSTRING:
        return "TOP LEVEL WSTRING_TYPE N/A";
    case TypeKind::ENUMERATION:
        return "TOP LEVEL ENUMERATION_TYPE N/A";
    case TypeKind::ALIAS:
        return "TOP LEVEL ALIAS_TYPE N/A";
    default:
        return "TOP LEVEL PRIMITIVE_TYPE N/A";
    }
}

bool IsEmptyContainer(const OrderedJson& value) {
    return value.is_null() || (value.is_structured() && value.empty());
}

// How many elements without a value an index-named object may leave before the last one it names.
constexpr uint64_t kMaxSkippedElements = 65536;

// One array or sequence element of the input with its path and its 1-based position in the collection.
struct InputItem {
    const OrderedJson* value;
    std::string path;
    uint64_t position;
};

// Twenty digits or more lie beyond every collection's 32-bit length, and beyond 64-bit arithmetic.
constexpr size_t kMaxIndexDigits = 19;

// A plain decimal index, as the flat-map keys write positions: digits only, without sign, blank or leading zero.
bool IsPlainIndex(const std::string& name) {
    return !name.empty() && name.size() <= kMaxIndexDigits &&
           name.find_first_not_of("0123456789") == std::string::npos && (name.size() == 1 || name.front() != '0');
}

// Whether the value holds elements: a JSON array, or an object whose member names are all plain indexes.
bool IsIndexed(const OrderedJson& container) {
    if (!container.is_object()) {
        return container.is_array();
    }
    for (auto it = container.begin(); it != container.end(); ++it) {
        if (!IsPlainIndex(it.key())) {
            return false;
        }
    }
    return true;
}

// The members of a JSON array, or of an object named by index (the flat-map form gives such objects when the
// positions do not run from 0 without a gap, "v[2]" alone), with their 0-based indexes. False for a scalar. Throws
// for an object member whose name is no plain index.
bool IndexedMembers(const OrderedJson& container, const std::string& path,
                    std::vector<std::pair<uint64_t, const OrderedJson*>>& members) {
    members.clear();
    if (container.is_array()) {
        uint64_t index = 0;
        for (const OrderedJson& member : container) {
            members.emplace_back(index++, &member);
        }
        return true;
    }
    if (!container.is_object()) {
        return false;
    }
    for (auto it = container.begin(); it != container.end(); ++it) {
        const std::string& key = it.key();
        if (!IsPlainIndex(key)) {
            constexpr size_t SHOWN = 64;
            const bool tooLong = key.size() > kMaxIndexDigits && key.front() != '0' &&
                                 key.find_first_not_of("0123456789") == std::string::npos;
            throw std::runtime_error("Index '" + key.substr(0, SHOWN) + (key.size() > SHOWN ? "..." : "") +
                                     "' given for field '" + path + "' " +
                                     (tooLong ? "is larger than any array or sequence"
                                              : "is not a plain decimal number (digits only, without sign, blank or "
                                                "leading zero)"));
        }
        members.emplace_back(std::stoull(key), &it.value());
    }
    return true;
}

std::string ElementPath(const std::string& path, uint64_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The elements of a character or octet collection given as one text, as dissection writes them under the STRING
// and BUFFER formats: the text's characters, or the octets of "0x" followed by two hexadecimal digits per octet.
// False when the value is no such text.
bool OneTextElements(const OrderedJson& given, TypeKind elementKind, const std::string& path, std::string& bytes) {
    if (!given.is_string()) {
        return false;
    }
    const std::string& text = given.get_ref<const std::string&>();
    if (elementKind == TypeKind::CHAR8) {
        bytes = text;
        return true;
    }
    if (elementKind != TypeKind::BYTE || !text.starts_with("0x")) {
        return false;
    }
    bytes.clear();
    for (size_t i = 2; i < text.size(); i += 2) {
        const int high = DissectorHelperFunctions::HexDigitValue(text[i]);
        const int low = i + 1 < text.size() ? DissectorHelperFunctions::HexDigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            throw std::runtime_error(Erroneous(text, path, "not two hexadecimal digits per octet"));
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Nested rows of a multi-dimensional array: the item at [i][j]... goes to its row-major position.
void CollectRows(const OrderedJson& rows, const std::string& path, const std::vector<uint32_t>& dimensions,
                 size_t depth, uint64_t offset, bool elementsAreCollections, std::vector<InputItem>& items) {
    uint64_t stride = 1;
    for (size_t d = depth + 1; d < dimensions.size(); ++d) {
        stride *= dimensions[d];
    }
    const bool innermost = depth + 1 == dimensions.size();
    std::vector<std::pair<uint64_t, const OrderedJson*>> members;
    IndexedMembers(rows, path, members);
    for (const auto& [index, row] : members) {
        const std::string rowPath = ElementPath(path, index);
        if (index >= dimensions[depth]) {
            throw std::runtime_error("User provided a higher seuqence relative to the sequence maximum size. "
                                     "FieldName " + path + " .User provided sequence index: " +
                                     std::to_string(index + 1) + " .Sequence max size: " +
                                     std::to_string(dimensions[depth]));
        }
        const uint64_t rowOffset = offset + index * stride;
        if (!innermost) {
            // A row given as an object must be named by index, as every collection's object.
            if (!row->is_structured()) {
                throw std::runtime_error("Expected a row of " + std::to_string(dimensions[depth + 1]) +
                                         " elements for field '" + rowPath + "' .Received instead :" + row->dump());
            }
            CollectRows(*row, rowPath, dimensions, depth + 1, rowOffset, elementsAreCollections, items);
        } else if (row->is_array() && !elementsAreCollections) {
            throw std::runtime_error("Cannot process a " + std::to_string(dimensions.size() + 1) +
                                     " dimentional array (only " + std::to_string(dimensions.size()) +
                                     "d is supported). Field -  '" + path);
        } else {
            items.push_back({row, rowPath, rowOffset + 1});
        }
    }
}

} // namespace

DynamicDataInjector::DynamicDataInjector(platform::DynamicData& sample, const OrderedJson& input,
                                         const std::vector<Column*>* columns,
                                         std::shared_ptr<EngineConfig> engineConfig, bool validateUnusedFields)
    : m_columns(columns), m_engineConfig(std::move(engineConfig)), m_validateUnusedFields(validateUnusedFields),
      m_input(input, validateUnusedFields) {
    if (m_columns == nullptr || m_columns->empty() || ColumnAt(0).subtreeEnd != m_columns->size()) {
        throw std::runtime_error("Cannot inject into a sample of type " + sample.Type().Name() +
                                 " without the type's complete column list");
    }
    platform::DynamicData filled(sample.DeclaredType());
    InjectDynamicData(filled.Ref(), "SampleData");
    if (m_validateUnusedFields) {
        const std::vector<std::string> unused = m_input.Unused();
        if (!unused.empty()) {
            std::string text = "User provided input includes unused fields: ";
            for (const std::string& key : unused) {
                text += key + " ; ";
            }
            if (input.is_object() && !input.contains("SampleData")) {
                text += "(the input has no \"SampleData\" member: the sample's members go under it, as "
                        "{\"SampleData\":{...}} in JSON text and as keys \"SampleData.<member>\" in a flat map)";
            }
            throw std::runtime_error(text);
        }
    }
    sample = std::move(filled);
}

const Column& DynamicDataInjector::ColumnAt(size_t index) const {
    if (index >= m_columns->size()) {
        throw std::out_of_range("Column " + std::to_string(index) + " is past the end of the column list (" +
                                std::to_string(m_columns->size()) + " columns)");
    }
    return *(*m_columns)[index];
}

void DynamicDataInjector::InjectDynamicData(DataRef value, const std::string& path) {
    if (m_currentColumn >= m_columns->size()) {
        return;
    }
    const TypeKind kind = value.Kind();
    switch (kind) {
    case TypeKind::STRUCTURE:
        InjectStructure(value, path);
        return;
    case TypeKind::UNION:
        InjectUnion(value, path);
        return;
    case TypeKind::ARRAY:
    case TypeKind::SEQUENCE:
        InjectCollection(value, path);
        return;
    default:
        if (IsLeafKind(kind) || kind == TypeKind::ALIAS) {
            ZLOG_TRACE << TopLevelKindText(kind);
        }
        return;
    }
}

void DynamicDataInjector::InjectStructure(DataRef value, const std::string& path) {
    ExpectObjectAt(path);
    const Column& structColumn = ColumnAt(m_currentColumn - 1);
    const size_t end = std::min(structColumn.subtreeEnd, m_columns->size());
    // The columns of base types stand at the structure's own level, before the members.
    while (m_currentColumn < end && ColumnAt(m_currentColumn).level == structColumn.level) {
        ++m_currentColumn;
    }
    const uint32_t memberCount = value.MemberCount();
    while (m_currentColumn < end) {
        const Column& column = ColumnAt(m_currentColumn);
        const size_t next = column.subtreeEnd;
        if (next <= m_currentColumn || column.memberIndex == 0 || column.memberIndex > memberCount) {
            throw std::runtime_error("Column " + column.fullName + " does not match a member of " +
                                     value.Type().Name());
        }
        const TypeKind kind = value.MemberKind(column.memberIndex);
        const std::string memberPath = path + "." + column.name;
        const OrderedJson* given = m_input.Find(memberPath);

        if (IsLeafKind(kind)) {
            if (given == nullptr) {
                ZLOG_TRACE << "no value provided for field: " << column.fullName << " . Assigning default/null value";
            } else {
                const std::string text = CommonHelperFunctions::JsonValueToString(*given, memberPath);
                ValidateValue(text, memberPath, column, kind);
                InjectSimpleMember(value, column, kind, text, memberPath);
                m_input.Consume(memberPath);
            }
        } else if (kind == TypeKind::ALIAS) {
            ZLOG_WARNING << "STRUCTURE_TYPE ALIAS_TYPE N/A";
        } else if (column.isOptional && given == nullptr) {
            // An absent optional aggregate stays absent.
            ZLOG_TRACE << "no value provided for field: " << column.fullName << " . Assigning default/null value";
        } else {
            if (column.isOptional && IsEmptyContainer(*given)) {
                m_input.Consume(memberPath); // present with its default value
            }
            m_currentColumn = m_currentColumn + 1;
            InjectDynamicData(value.LoanForWrite(column.memberIndex), memberPath);
        }
        m_currentColumn = next;
    }
    m_currentColumn = std::max(m_currentColumn, end);
}

void DynamicDataInjector::InjectUnion(DataRef value, const std::string& path) {
    ExpectObjectAt(path);
    const Column& unionColumn = ColumnAt(m_currentColumn - 1);
    const Column& discriminatorColumn = ColumnAt(m_currentColumn);
    const size_t end = std::min(unionColumn.subtreeEnd, m_columns->size());
    const platform::DynamicType& unionType = value.Type();
    if (!discriminatorColumn.unionCaseTable ||
        discriminatorColumn.unionCaseTable->caseColumns.size() != unionType.UnionMembers().size()) {
        throw std::runtime_error("Column list of union " + unionType.Name() + " at " + path +
                                 " has no discriminator column with its cases");
    }
    const std::vector<size_t>& caseColumns = discriminatorColumn.unionCaseTable->caseColumns;

    // The discriminator chooses the case and is written as given.
    const std::string discriminatorPath = path + ".discriminator";
    std::optional<size_t> chosen;
    if (const OrderedJson* given = m_input.Find(discriminatorPath)) {
        const std::string text = CommonHelperFunctions::JsonValueToString(*given, discriminatorPath);
        const int64_t discriminator =
            discriminatorColumn.typeKind == TypeKind::ENUMERATION
                ? InputToEnumVal(text, discriminatorColumn, discriminatorPath)
                : ReadDiscriminator(unionType.DiscriminatorType()->ResolvedKind(), text, discriminatorPath);
        chosen = unionType.CasePositionFor(discriminator);
        if (!chosen) {
            throw std::runtime_error("Invalid discriminator value '" + std::to_string(discriminator) +
                                     "' was provided for field " + discriminatorPath);
        }
        m_input.Consume(discriminatorPath);
        value.SetDiscriminator(discriminator);
    }

    // A case is given under its member name, or, in the flat-map form, under its marker and name when the marker
    // stays in the member's flat key (several labels, a negative label, the default case).
    auto findCase = [&](const Column& column, std::string& casePath) -> const OrderedJson* {
        casePath = path + "." + column.name;
        if (const OrderedJson* given = m_input.Find(casePath)) {
            return given;
        }
        casePath = path + "." + column.unionCaseMarker + column.name;
        return m_input.Find(casePath);
    };

    std::string casePath;
    const OrderedJson* caseValue = nullptr;
    if (chosen) {
        caseValue = findCase(ColumnAt(caseColumns[*chosen]), casePath);
    } else {
        for (size_t position = 0; position < caseColumns.size(); ++position) {
            caseValue = findCase(ColumnAt(caseColumns[position]), casePath);
            if (caseValue != nullptr) {
                chosen = position;
                break;
            }
        }
    }

    if (caseValue != nullptr) {
        const Column& column = ColumnAt(caseColumns[*chosen]);
        const TypeKind kind = unionType.UnionMembers()[*chosen].type->ResolvedKind();
        if (IsAggregateKind(kind)) {
            m_currentColumn = caseColumns[*chosen] + 1;
            InjectDynamicData(value.LoanForWrite(std::string_view(column.name)), casePath);
        } else {
            const std::string text = CommonHelperFunctions::JsonValueToString(*caseValue, casePath);
            InjectSimpleMember(value, column, kind, text, casePath);
            m_input.Consume(casePath);
        }
    }
    m_currentColumn = end;
}

void DynamicDataInjector::InjectCollection(DataRef value, const std::string& path) {
    const size_t lengthIndex = m_currentColumn - 1;
    const Column& lengthColumn = ColumnAt(lengthIndex);
    const size_t start = m_currentColumn;
    const bool isSequence = value.Kind() == TypeKind::SEQUENCE;
    const OrderedJson* given = m_input.Find(path);
    if (given == nullptr) {
        SkipCollectionRemainder(lengthColumn.level);
        return;
    }
    if (IsEmptyContainer(*given)) {
        m_input.Consume(path);
        SkipCollectionRemainder(lengthColumn.level);
        return;
    }
    if (!lengthColumn.contentType) {
        throw std::runtime_error("Column " + lengthColumn.fullName + " of " + path + " records no element type");
    }
    const TypeKind elementKind = lengthColumn.contentType->Kind();

    const uint64_t bound = isSequence ? lengthColumn.bound.value_or(platform::UNBOUNDED)
                                      : value.Type().TotalElementCount();
    auto checkBound = [&](uint64_t position) {
        if ((!isSequence || !lengthColumn.isUnbounded) && bound < position) {
            throw std::runtime_error("User provided a higher seuqence relative to the sequence maximum size. "
                                     "FieldName " + path + " .User provided sequence index: " +
                                     std::to_string(position) + " .Sequence max size: " + std::to_string(bound));
        }
    };

    std::string bytes;
    if ((isSequence || value.Type().Dimensions().size() == 1) && OneTextElements(*given, elementKind, path, bytes)) {
        checkBound(bytes.size());
        if (isSequence) {
            value.ResizeSequence(static_cast<uint32_t>(bytes.size()));
        }
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (elementKind == TypeKind::CHAR8) {
                value.Set(static_cast<uint32_t>(i + 1), bytes[i]);
            } else {
                value.Set(static_cast<uint32_t>(i + 1), static_cast<uint8_t>(bytes[i]));
            }
        }
        m_input.Consume(path);
        m_currentColumn = start;
        SkipCollectionRemainder(lengthColumn.level);
        return;
    }

    // The elements: an array's items by position, an object's items by their index names, a scalar as the one
    // element; a multi-dimensional array also as nested rows. Every index is held to the bound (and an object's to
    // the gap it may leave) before anything is sized by it.
    std::vector<InputItem> items;
    std::vector<std::pair<uint64_t, const OrderedJson*>> members;
    const bool indexed = IndexedMembers(*given, path, members);
    if (!isSequence && value.Type().Dimensions().size() > 1 && indexed && !members.empty() &&
        IsIndexed(*members.front().second)) {
        CollectRows(*given, path, value.Type().Dimensions(), 0, 0, IsAggregateKind(elementKind), items);
    } else if (indexed) {
        for (const auto& [index, item] : members) {
            checkBound(index + 1);
            // Index names may skip elements (those that have no flat key), but not create unbounded numbers of them.
            if (given->is_object() && index >= members.size() + kMaxSkippedElements) {
                throw std::runtime_error("Index " + std::to_string(index) + " given for field '" + path +
                                         "' leaves more than " + std::to_string(kMaxSkippedElements) +
                                         " elements without a value");
            }
            items.push_back({item, ElementPath(path, index), index + 1});
        }
    } else {
        items.push_back({given, ElementPath(path, 0), 1}); // a scalar is the one element
    }

    uint64_t length = 0;
    for (const InputItem& item : items) {
        if (item.value->is_null()) {
            throw std::runtime_error("Value of field '" + item.path + " cannot be null");
        }
        checkBound(item.position);
        length = std::max(length, item.position);
    }
    if (isSequence) {
        value.ResizeSequence(static_cast<uint32_t>(length));
    }

    const Column& elementColumn = ColumnAt(start);
    const size_t elementSpan = elementColumn.subtreeEnd - start;
    for (const InputItem& item : items) {
        const uint32_t position = static_cast<uint32_t>(item.position);
        if (IsLeafKind(elementKind)) {
            const std::string text = CommonHelperFunctions::JsonValueToString(*item.value, item.path);
            InjectSimpleTypeCollectionElement(value, position, elementKind, text, item.path, elementColumn);
            m_input.Consume(item.path);
        } else if (IsAggregateKind(elementKind)) {
            // A sequence walks its one element template for every element; an array has a subtree per element.
            const size_t column = isSequence ? start : start + (position - 1) * elementSpan;
            if (ColumnAt(column).level != elementColumn.level) {
                throw std::runtime_error("Column list of " + path + " lacks the columns of element " +
                                         std::to_string(position));
            }
            m_currentColumn = column + 1;
            InjectDynamicData(value.LoanForWrite(position), item.path);
        }
    }
    m_currentColumn = start;
    SkipCollectionRemainder(lengthColumn.level);
}

void DynamicDataInjector::InjectSimpleMember(DataRef value, const Column& column, TypeKind kind,
                                             const std::string& text, const std::string& fieldName) {
    if (kind == TypeKind::FLOAT128) {
        // Sending the member's default instead would send another value than the one given.
        throw std::runtime_error("Value '" + text + "' provided for field '" + fieldName +
                                 "' cannot be written: 128-bit floating-point (long double) values are not supported");
    }
    const bool written = value.Kind() == TypeKind::UNION
                             ? WriteLeaf(value, std::string_view(column.name), kind, text, fieldName, column)
                             : WriteLeaf(value, column.memberIndex, kind, text, fieldName, column);
    if (!written) {
        throw std::runtime_error("incorrect type provided under InjectSimpleMember");
    }
}

void DynamicDataInjector::InjectSimpleTypeCollectionElement(DataRef value, uint32_t position, TypeKind kind,
                                                            const std::string& text, const std::string& fieldName,
                                                            const Column& column) {
    ValidateValue(text, fieldName, column, kind);
    if (kind == TypeKind::FLOAT128) {
        ZLOG_ERROR << "FLOAT_128_TYPE N/A";
        throw std::runtime_error("FLOAT_128_TYPE N/A InjectSimpleTypeCollectionElement");
    }
    if (!WriteLeaf(value, position, kind, text, fieldName, column)) {
        throw std::runtime_error("incorrect type provided under InjectSimpleTypeCollectionElement");
    }
}

void DynamicDataInjector::ValidateValue(const std::string& text, const std::string& fieldName, const Column&,
                                        TypeKind kind) {
    if (text.empty() && kind != TypeKind::STRING) {
        throw std::runtime_error("Invalid empty input ('') provided for field: " + fieldName);
    }
}

int32_t DynamicDataInjector::InputToEnumVal(const std::string& text, const Column& column,
                                            const std::string& fieldName) {
    if (isInputEmpty(text, fieldName)) {
        return column.firstEnumerator.value;
    }
    // "(2) - BLUE" as dissection writes it: the number between the parentheses.
    std::string number = text;
    if (const size_t close = number.find(')'); close != std::string::npos) {
        number.erase(close);
    }
    if (const size_t open = number.find('('); open != std::string::npos) {
        number.erase(0, open + 1);
    }
    const int32_t value = ReadInteger<int>(number, fieldName);
    if (!column.enumerators || column.enumerators->find(value) == column.enumerators->end()) {
        throw std::runtime_error("Out of range value '" + std::to_string(value) + "' was provided for enum field '" +
                                 fieldName);
    }
    return value;
}

std::string DynamicDataInjector::InputToString(const std::string& text, const Column& column,
                                               const std::string& fieldName) {
    if (isInputEmpty(text, fieldName)) {
        return {};
    }
    if (column.bound && *column.bound < text.size()) {
        throw std::runtime_error("Provided string value '" + text + "' on field '" + fieldName +
                                 " is longer than its maximum '" + std::to_string(*column.bound));
    }
    // A CDR string ends at its first NUL for every reader, while its length would count the bytes behind it.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        throw std::runtime_error("Provided string value on field '" + fieldName +
                                 "' holds a NUL character (\\u0000) at position " + std::to_string(nul) +
                                 "; a DDS string cannot carry one");
    }
    return text;
}

void DynamicDataInjector::ExpectObjectAt(const std::string& path) const {
    const OrderedJson* given = m_input.Find(path);
    if (given != nullptr && !given->is_object() && !given->is_null()) {
        throw std::runtime_error("Expected an object for field '" + path + "' .Received instead :" + given->dump());
    }
}

void DynamicDataInjector::SkipCollectionRemainder(uint64_t level) {
    while (m_currentColumn < m_columns->size() && ColumnAt(m_currentColumn).level > level) {
        ++m_currentColumn;
    }
}
