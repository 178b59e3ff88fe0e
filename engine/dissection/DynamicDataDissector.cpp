#include "dissection/DynamicDataDissector.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "config/EngineConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/DissectorHelperFunctions.h"
#include "dissection/JsonText.h"
#include "dissection/Outputter.h"
#include "platform/data/Utf16.h"

using platform::DataView;
using platform::TypeKind;

namespace {

constexpr std::string_view kDataGroup = "SampleData.";
template <typename T>
struct Tag {
    using type = T;
};

// Calls f with the value type of a primitive kind: wide characters are read and written as their 16-bit number.
// FLOAT128 and kinds outside the table are refused, naming the member (or, for a collection, its length column).
template <typename F>
void WithValueType(TypeKind kind, const Column& column, bool collection, F&& f) {
    switch (kind) {
    case TypeKind::BOOLEAN:
        f(Tag<bool>{});
        return;
    case TypeKind::BYTE:
        f(Tag<uint8_t>{});
        return;
    case TypeKind::INT16:
        f(Tag<int16_t>{});
        return;
    case TypeKind::UINT16:
    case TypeKind::CHAR16:
        f(Tag<uint16_t>{});
        return;
    case TypeKind::INT32:
        f(Tag<int32_t>{});
        return;
    case TypeKind::UINT32:
        f(Tag<uint32_t>{});
        return;
    case TypeKind::INT64:
        f(Tag<int64_t>{});
        return;
    case TypeKind::UINT64:
        f(Tag<uint64_t>{});
        return;
    case TypeKind::FLOAT32:
        f(Tag<float>{});
        return;
    case TypeKind::FLOAT64:
        f(Tag<double>{});
        return;
    case TypeKind::CHAR8:
        f(Tag<char>{});
        return;
    case TypeKind::FLOAT128:
        throw std::runtime_error((collection ? "FLOAT_128_TYPE N/A in " : "FLOAT_128_TYPE N/A in") + column.fullName);
    default:
        throw std::runtime_error("dataTypeKind not identified : " + column.fullName);
    }
}

bool IsAggregate(TypeKind kind) {
    return kind == TypeKind::STRUCTURE || kind == TypeKind::UNION || kind == TypeKind::ARRAY ||
           kind == TypeKind::SEQUENCE;
}

// The flat-map text of a primitive value, written into digits when it needs room: booleans by the format ("TRUE" /
// "FALSE", "1" / "0", nothing for any other word), characters as themselves, floating point with 9 or 17
// significant digits ("%.9g", "%.17g"), integers in decimal.
template <typename T>
std::string_view PrimitiveText(const T& value, Zendrix::BooleanFormat booleanFormat, char (&digits)[40]) {
    if constexpr (std::is_same_v<T, bool>) {
        return DissectorHelperFunctions::BooleanText(value, booleanFormat);
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string_view(&value, 1);
    } else if constexpr (std::is_floating_point_v<T>) {
        constexpr int precision = std::is_same_v<T, float> ? 9 : 17;
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, precision);
        return std::string_view(digits, static_cast<size_t>(result.ptr - digits));
    } else {
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        return std::string_view(digits, static_cast<size_t>(result.ptr - digits));
    }
}

// Read access to one member of a structure, by its 1-based index.
struct StructureMember {
    const DataView& value;
    uint32_t index;
    template <typename T>
    T Get() const {
        return value.Get<T>(index);
    }
    DataView Loan() const { return value.Loan(index); }
};

// Read access to the selected case of a union.
struct SelectedCase {
    const DataView& selected;
    template <typename T>
    T Get() const {
        return selected.As<T>();
    }
    const DataView& Loan() const { return selected; }
};

// Calls f with the numbers below count whose decimal texts are at or below prefix's, prefix's own after the longer
// ones: the order in which "...[" + text + "]..." keys sort, since ']' sorts after every digit.
template <typename F>
void ForEachBelowInKeyOrder(uint64_t prefix, uint64_t count, F& f) {
    for (uint64_t digit = 0; digit < 10 && prefix * 10 + digit < count; ++digit) {
        ForEachBelowInKeyOrder(prefix * 10 + digit, count, f);
    }
    f(prefix);
}

// Calls f with every number below count, in the order of their keys as sequence indices.
template <typename F>
void ForEachInKeyOrder(uint64_t count, F&& f) {
    if (count > 0) {
        f(uint64_t{0});
    }
    for (uint64_t first = 1; first < 10 && first < count; ++first) {
        ForEachBelowInKeyOrder(first, count, f);
    }
}

} // namespace

DynamicDataDissector::DynamicDataDissector(const DataView& value, std::shared_ptr<DDSSample> sample,
                                           std::shared_ptr<EngineConfig> engineConfig)
    : m_columns(sample->m_columns != nullptr
                    ? *sample->m_columns
                    : throw std::runtime_error("DynamicDataDissector: the sample has no column list")),
      m_sample(std::move(sample)), m_engineConfig(std::move(engineConfig)), m_outputter(m_sample->m_outputter),
      m_mapOutput(m_engineConfig->m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::FLAT_MAP)) {
    if (m_mapOutput) {
        m_mapFiller = &m_outputter.MapFiller(true);
    }
    m_text.reserve(256);
    try {
        DissectDynamicData(value);
    } catch (...) {
        m_outputter.FinishMap(); // the entries written before the failure stay, and none of an earlier sample
        throw;
    }
    m_outputter.m_sampleJson.SetMemberText("SampleData", std::move(m_text), std::move(m_strictError),
                                           std::move(m_nonFinite));
}

DynamicDataDissector::~DynamicDataDissector() = default;

const Column& DynamicDataDissector::ColumnAt(size_t index) const { return *m_columns.at(index); }

void DynamicDataDissector::DissectDynamicData(const DataView& value) {
    if (m_headerIter >= m_columns.size()) {
        m_text += "null";
        return;
    }
    switch (value.Kind()) {
    case TypeKind::STRUCTURE:
        DissectStructure(value);
        return;
    case TypeKind::UNION:
        DissectUnion(value);
        return;
    case TypeKind::ARRAY:
    case TypeKind::SEQUENCE:
        DissectCollection(value);
        return;
    case TypeKind::STRING:
        ZLOG_TRACE << "TOP LEVEL STRING_TYPE N/A";
        break;
    case TypeKind::WSTRING:
        ZLOG_TRACE << "TOP LEVEL WSTRING_TYPE N/A";
        break;
    case TypeKind::ENUMERATION:
        ZLOG_TRACE << "TOP LEVEL ENUMERATION_TYPE N/A";
        break;
    default:
        if (platform::IsPrimitive(value.Kind())) {
            ZLOG_TRACE << "TOP LEVEL PRIMITIVE_TYPE N/A";
        }
        break;
    }
    m_text += "null";
}

void DynamicDataDissector::DissectStructure(const DataView& value) {
    const Column& own = ColumnAt(m_headerIter - 1);
    if (own.baseType) {
        // The base types' own columns follow the structure's column; the members come after them.
        while (ColumnAt(m_headerIter).baseType) {
            ++m_headerIter;
        }
        ++m_headerIter;
    }
    bool opened = false; // a structure that writes no member is null
    const uint32_t count = value.MemberCount();
    for (uint32_t n = 1; n <= count && m_headerIter < m_columns.size(); ++n) {
        const Column& column = *m_columns[m_headerIter];
        if (column.isOptional && !value.MemberExists(n)) {
            m_headerIter = column.subtreeEnd; // an absent member writes nothing, nor does anything inside it
            continue;
        }
        DissectMember(StructureMember{value, n}, column, opened);
    }
    m_text += opened ? "}" : "null";
    m_headerIter = own.subtreeEnd;
}

void DynamicDataDissector::DissectUnion(const DataView& value) {
    const Column& own = ColumnAt(m_headerIter - 1);
    const Column& discriminatorColumn = ColumnAt(m_headerIter);
    bool readable = true;
    int64_t discriminator = 0;
    if (const std::optional<int64_t> received = value.Discriminator()) {
        discriminator = *received;
    } else {
        try {
            discriminator = value.DiscriminatorValue(); // throws, with the platform's reason
        } catch (const std::exception& error) {
            ZLOG_WARNING << "Erroneous union discriminator value was provided (possibly due to dispose/unregister "
                            "message) for a NON-KEY field: "
                         << discriminatorColumn.fullName << " - error = " << error.what()
                         << " setting to default value";
            const auto& labels = discriminatorColumn.unionLabelToMemberId;
            discriminator = labels && !labels->empty() ? labels->begin()->first : 0;
            readable = false;
        }
    }

    bool opened = false;
    if (discriminatorColumn.typeKind == TypeKind::ENUMERATION) {
        const auto number = static_cast<int32_t>(discriminator);
        const std::string text = InsertEnumValueToBuffer(number, discriminatorColumn);
        WriteMemberName(discriminatorColumn, opened);
        WriteEnum(number, text);
    } else if (discriminator >= 0 || value.Type().DiscriminatorType()->ResolvedKind() == TypeKind::UINT64) {
        WriteMemberName(discriminatorColumn, opened);
        InsertPrimitiveValueToBuffer<uint64_t>(static_cast<uint64_t>(discriminator));
    } else {
        WriteMemberName(discriminatorColumn, opened);
        InsertPrimitiveValueToBuffer<int64_t>(discriminator);
    }

    if (readable) {
        const UnionCaseTable* cases = discriminatorColumn.unionCaseTable.get();
        if (cases == nullptr) {
            throw std::runtime_error("Column list of union " + discriminatorColumn.plainFullName +
                                     " has no case table");
        }
        // A discriminator that selects no case is legal: the union is its discriminator alone.
        if (!cases->CaseFor(discriminator)) {
            ZLOG_WARNING << "Union discriminator " << DissectorHelperFunctions::Decimal(discriminator)
                         << " selects no case of union " << discriminatorColumn.plainFullName
                         << "; the union is written with its discriminator alone";
        }
        // The value's own selection names the case column; the other cases' columns are jumped over.
        if (const platform::UnionMember* selected = value.SelectedMember()) {
            const auto position = static_cast<size_t>(selected - value.Type().UnionMembers().data());
            m_headerIter = cases->caseColumns.at(position);
            const Column& column = ColumnAt(m_headerIter);
            const size_t mark = m_text.size();
            const DataView selectedValue = value.LoanSelected();
            DissectMember(SelectedCase{selectedValue}, column, opened);
            if (column.name == discriminatorColumn.name) {
                m_text.resize(mark); // the member name is the discriminator's, which keeps it
            }
        }
    }
    m_text += '}';
    m_headerIter = own.subtreeEnd;
}

template <typename Member>
void DynamicDataDissector::DissectMember(const Member& member, const Column& column, bool& opened) {
    const TypeKind kind = column.typeKind;
    switch (kind) {
    case TypeKind::STRING: {
        const auto text = member.template Get<std::string_view>();
        InsertStringValueToBuffer(text, column);
        WriteMemberName(column, opened);
        WriteString(text);
        return;
    }
    case TypeKind::WSTRING: {
        const std::string text = InsertWStringValueToBuffer(member.template Get<std::u16string_view>(), column);
        WriteMemberName(column, opened);
        WriteString(text);
        return;
    }
    case TypeKind::ENUMERATION: {
        const auto number = member.template Get<int32_t>();
        const std::string text = InsertEnumValueToBuffer(number, column);
        WriteMemberName(column, opened);
        WriteEnum(number, text);
        return;
    }
    default:
        if (IsAggregate(kind)) {
            ++m_headerIter;
            const auto& loaned = member.Loan();
            WriteMemberName(column, opened);
            DissectDynamicData(loaned);
        } else if (platform::IsPrimitive(kind)) {
            WriteMemberName(column, opened);
            WithValueType(kind, column, false, [&](auto tag) {
                using T = typename decltype(tag)::type;
                InsertPrimitiveValueToBuffer<T>(member.template Get<T>());
            });
        } else {
            m_headerIter = column.subtreeEnd;
        }
        return;
    }
}

void DynamicDataDissector::DissectCollection(const DataView& value) {
    const Column& length = ColumnAt(m_headerIter - 1);
    const bool sequence = value.Kind() == TypeKind::SEQUENCE;
    const size_t start = m_headerIter;
    const uint32_t count = value.MemberCount();
    if (count == 0) {
        m_text += "[]";
        m_headerIter = length.subtreeEnd;
        return;
    }
    const TypeKind kind = value.Type().ElementType()->ResolvedKind();
    if (sequence) {
        m_sequenceIndexList.push_back(0);
    }
    if (platform::IsPrimitive(kind)) {
        DissectPrimitiveCollection(value, length, kind);
    } else if (kind == TypeKind::STRING) {
        DissectStringCollectionType(value);
    } else if (kind == TypeKind::ENUMERATION) {
        DissectEnumCollectionType(value);
    } else if (kind == TypeKind::WSTRING) {
        throw std::runtime_error("SEQUENCE_TYPE of WSTRING_TYPE is not supported");
    } else if (IsAggregate(kind)) {
        m_text += '[';
        for (uint32_t i = 1; i <= count; ++i) {
            if (sequence) {
                // Every element is walked through the sequence's one element template.
                m_headerIter = start;
                m_sequenceIndexList.back() = i - 1;
            }
            ++m_headerIter; // past the element's own column
            if (i > 1) {
                m_text += ',';
            }
            DissectDynamicData(value.Loan(i));
        }
        m_text += ']';
    } else {
        m_text += "[]";
    }
    if (sequence) {
        m_sequenceIndexList.pop_back();
    }
    m_headerIter = length.subtreeEnd;
}

bool DynamicDataDissector::IsOneTextCollection(const DataView& value, TypeKind elementKind) const {
    const EngineConfig& config = *m_engineConfig;
    const bool oneTextFormat =
        (elementKind == TypeKind::CHAR8 && config.m_charArrayOutputFormat == Zendrix::CharArrayFormat::STRING) ||
        (elementKind == TypeKind::BYTE && config.m_byteArrayOutputFormat == Zendrix::ByteArrayFormat::BUFFER);
    if (!oneTextFormat) {
        return false;
    }
    // Arrays are written as one text only where the layout collapsed them into one column (one dimension).
    return value.Kind() == TypeKind::SEQUENCE || ColumnAt(m_headerIter).nestedName.back() == "[]";
}

void DynamicDataDissector::DissectPrimitiveCollection(const DataView& value, const Column& l, TypeKind kind) {
    if (IsOneTextCollection(value, kind)) {
        if (kind == TypeKind::BYTE) {
            DissectByteBuffer(value, l);
        } else {
            DissectCharString(value, l);
        }
        return;
    }
    WithValueType(kind, l, true, [&](auto tag) {
        DissectPrimitiveCollectionType<typename decltype(tag)::type>(value);
    });
}

template <typename T>
void DynamicDataDissector::DissectPrimitiveCollectionType(const DataView& value) {
    const std::span<const T> elements = value.PrimitiveElements<T>();
    m_text += '[';
    if constexpr (!std::is_same_v<T, bool> && !std::is_same_v<T, char>) {
        if (!m_mapOutput || value.Kind() == TypeKind::SEQUENCE) {
            if (m_mapOutput) {
                RecordSequenceElements(elements, ColumnAt(m_headerIter));
            }
            // Numbers only, written in one pass; the caller moves the cursor past the collection.
            const size_t size = m_text.size();
            m_text.resize(size + elements.size() * (JsonText::NUMBER_ROOM<T> + 1));
            char* p = m_text.data() + size;
            for (size_t j = 0; j < elements.size(); ++j) {
                if (j != 0) {
                    *p++ = ',';
                }
                if constexpr (std::is_floating_point_v<T>) {
                    if (!std::isfinite(elements[j])) {
                        m_nonFinite.emplace_back(static_cast<size_t>(p - m_text.data()),
                                                 static_cast<double>(elements[j]));
                    }
                }
                p = JsonText::WriteNumber(p, elements[j]);
            }
            m_text.resize(static_cast<size_t>(p - m_text.data()));
            m_text += ']';
            return;
        }
    }
    const bool sequence = value.Kind() == TypeKind::SEQUENCE;
    const size_t start = m_headerIter;
    for (size_t j = 0; j < elements.size(); ++j) {
        if (sequence) {
            m_headerIter = start;
            m_sequenceIndexList.back() = static_cast<int64_t>(j);
        }
        if (j != 0) {
            m_text += ',';
        }
        InsertPrimitiveValueToBuffer<T>(elements[j]);
    }
    m_text += ']';
}

template <typename T>
void DynamicDataDissector::RecordSequenceElements(std::span<const T> elements, const Column& column) {
    // Each key is the column's with this sequence's mark (its last) filled in: head + index + "]" + tail. The head
    // stays in the key buffer, and each element rewrites what follows it. In the key order every insertion lands
    // right after the previous one, where the hint points.
    std::string& key = m_key;
    key.assign(kDataGroup);
    std::string_view tail;
    const bool split = !column.sequenceIndexOffsets.empty() &&
                       column.sequenceIndexOffsets.size() == m_sequenceIndexList.size();
    if (split) {
        tail = column.AppendDataKeyHead(key, m_sequenceIndexList);
    }
    const size_t headSize = key.size();
    const Zendrix::BooleanFormat booleanFormat = m_engineConfig->m_booleanOutputFormat;
    ForEachInKeyOrder(elements.size(), [&](uint64_t j) {
        if (split) {
            char index[24];
            char* end = std::to_chars(index, index + sizeof index - 1, j).ptr;
            *end++ = ']';
            key.resize(headSize);
            key.append(index, end);
            key.append(tail);
        } else {
            m_sequenceIndexList.back() = static_cast<int64_t>(j);
            key.assign(kDataGroup);
            column.AppendDataKey(key, m_sequenceIndexList);
        }
        char text[40];
        RecordEntry(key, PrimitiveText(elements[j], booleanFormat, text));
    });
}

void DynamicDataDissector::DissectByteBuffer(const DataView& value, const Column& l) {
    const std::span<const uint8_t> bytes = value.PrimitiveElements<uint8_t>();
    // Every byte as two digits, zero bytes included, so that the text decodes back to the bytes.
    std::string text = "0x";
    DissectorHelperFunctions::AppendHex(text, bytes.data(), bytes.size());
    InsertStringValueToBuffer(text, l);
    WriteString(text);
}

void DynamicDataDissector::DissectCharString(const DataView& value, const Column& l) {
    std::string text;
    for (const char c : value.PrimitiveElements<char>()) {
        if (c != '\0') {
            text += c;
        }
    }
    InsertStringValueToBuffer(text, l);
    WriteString(text);
}

void DynamicDataDissector::DissectStringCollectionType(const DataView& value) {
    const bool sequence = value.Kind() == TypeKind::SEQUENCE;
    const size_t start = m_headerIter;
    const uint32_t count = value.MemberCount();
    m_text += '[';
    for (uint32_t i = 1; i <= count; ++i) {
        if (sequence) {
            m_headerIter = start;
            m_sequenceIndexList.back() = i - 1;
        }
        const std::string_view text = value.Get<std::string_view>(i);
        InsertStringValueToBuffer(text, ColumnAt(m_headerIter));
        if (i > 1) {
            m_text += ',';
        }
        WriteString(text);
    }
    m_text += ']';
}

void DynamicDataDissector::DissectEnumCollectionType(const DataView& value) {
    const std::span<const int32_t> elements = value.PrimitiveElements<int32_t>();
    const bool sequence = value.Kind() == TypeKind::SEQUENCE;
    const size_t start = m_headerIter;
    m_text += '[';
    for (size_t j = 0; j < elements.size(); ++j) {
        if (sequence) {
            m_headerIter = start;
            m_sequenceIndexList.back() = static_cast<int64_t>(j);
        }
        const std::string text = InsertEnumValueToBuffer(elements[j], ColumnAt(m_headerIter));
        if (j != 0) {
            m_text += ',';
        }
        WriteEnum(elements[j], text);
    }
    m_text += ']';
}

template <typename T>
void DynamicDataDissector::InsertPrimitiveValueToBuffer(T value) {
    const Zendrix::BooleanFormat booleanFormat = m_engineConfig->m_booleanOutputFormat;
    if (m_mapOutput) {
        char digits[40];
        RecordLeaf(ColumnAt(m_headerIter), PrimitiveText(value, booleanFormat, digits));
    } else {
        ++m_headerIter;
    }
    // Booleans a JSON string under STRING, else a JSON boolean; characters a one-character string.
    if constexpr (std::is_same_v<T, bool>) {
        if (booleanFormat == Zendrix::BooleanFormat::STRING) {
            m_text += value ? "\"TRUE\"" : "\"FALSE\"";
        } else {
            m_text += value ? "true" : "false";
        }
    } else if constexpr (std::is_same_v<T, char>) {
        WriteString(std::string_view(&value, 1));
    } else {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) {
                m_nonFinite.emplace_back(m_text.size(), static_cast<double>(value));
            }
        }
        JsonText::AppendNumber(m_text, value);
    }
}

void DynamicDataDissector::InsertStringValueToBuffer(std::string_view text, const Column& column) {
    RecordLeaf(column, text);
}

std::string DynamicDataDissector::InsertWStringValueToBuffer(std::u16string_view units, const Column& column) {
    std::string text = platform::Utf16ToUtf8(units);
    RecordLeaf(column, text);
    return text;
}

std::string DynamicDataDissector::InsertEnumValueToBuffer(int32_t value, const Column& column) {
    const auto name = [&]() -> const std::string* {
        if (!column.enumerators) {
            return nullptr;
        }
        const auto found = column.enumerators->find(value);
        return found == column.enumerators->end() ? nullptr : &found->second.name;
    };
    std::string text;
    switch (m_engineConfig->m_enumOutputFormat) {
    case Zendrix::EnumFormat::VALUE:
        text = DissectorHelperFunctions::Decimal(value);
        break;
    case Zendrix::EnumFormat::NAME: {
        // A value no enumerator has is written as its number rather than as nothing.
        const std::string* known = name();
        text = known != nullptr ? *known : DissectorHelperFunctions::Decimal(value);
        break;
    }
    default: {
        const std::string* known = name();
        text = "(" + DissectorHelperFunctions::Decimal(value) + ") - " + (known != nullptr ? *known : std::string());
        break;
    }
    }
    RecordLeaf(column, text);
    return text;
}

void DynamicDataDissector::WriteEnum(int32_t value, const std::string& text) {
    if (m_engineConfig->m_enumOutputFormat == Zendrix::EnumFormat::VALUE) {
        JsonText::AppendNumber(m_text, value);
    } else {
        WriteString(text);
    }
}

void DynamicDataDissector::WriteString(std::string_view text) { JsonText::AppendString(m_text, text, m_strictError); }

void DynamicDataDissector::WriteMemberName(const Column& column, bool& opened) {
    m_text += opened ? ',' : '{';
    opened = true;
    if (column.jsonMemberName.empty()) {
        WriteString(column.name);
        m_text += ':';
    } else {
        m_text += column.jsonMemberName;
    }
}

void DynamicDataDissector::RecordLeaf(const Column& column, std::string_view text) {
    if (m_mapOutput) {
        m_key.assign(kDataGroup);
        column.AppendDataKey(m_key, m_sequenceIndexList);
        RecordEntry(m_key, text);
    }
    ++m_headerIter;
}

void DynamicDataDissector::RecordEntry(std::string_view key, std::string_view text) {
    if (!m_mapFiller->Record(key, text)) {
        ZLOG_ERROR << "duplicate field names in MAP_PRINT under field : " << key.substr(kDataGroup.size());
    }
}
