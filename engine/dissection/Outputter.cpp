#include "dissection/Outputter.h"

#include <string_view>
#include <type_traits>

#include "config/EngineConfig.h"
#include "core/Logger.h"
#include "dissection/JsonText.h"
#include "dissection/MapNodeRecycler.h"

namespace {

// The text without a leading run of decimal digits followed by " - " ("2 - NOT_NEW_INSTANCE" gives
// "NOT_NEW_INSTANCE"); unchanged when it does not start so.
std::string WithoutLeadingValue(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || std::string_view(text).substr(digits, 3) != " - ") {
        return text;
    }
    return text.substr(digits + 3);
}

// The number a JSON value holds for value: characters as signed, other signed types as int64, unsigned as uint64.
template <typename T>
auto JsonNumber(T value) {
    if constexpr (std::is_same_v<T, char>) {
        return static_cast<int64_t>(static_cast<signed char>(value));
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<int64_t>(value);
    } else {
        return static_cast<uint64_t>(value);
    }
}

} // namespace

Outputter::Outputter(uint64_t bufferSize, const std::vector<Column*>* columns,
                     std::shared_ptr<EngineConfig> engineConfig)
    : m_bufferSize(bufferSize), m_columns(columns), m_engineConfig(std::move(engineConfig)) {}

Outputter::~Outputter() {
    ZLOG_TRACE << "~Outputter";
    // The next sample dissected on this thread refills these nodes instead of allocating its own.
    if (MapNodeRecycler* recycler = MapNodeRecycler::ForThisThread()) {
        recycler->Keep(m_outputMap, m_outputMapOrder);
    }
}

template <typename T>
void Outputter::AddValue(const std::string& group, const std::string& name, T value,
                         const std::optional<std::string>& text) {
    if (!text) {
        return;
    }
    AddToMap(group, name, *text);
    if (!JsonOutputOn()) {
        return;
    }
    switch (m_engineConfig->m_enumOutputFormat) {
    case Zendrix::EnumFormat::VALUE:
        if (m_jsonText != nullptr) {
            JsonText::AppendMemberName(*m_jsonText, name, m_jsonTextOpened);
            JsonText::AppendNumber(*m_jsonText, JsonNumber(value));
        } else {
            AddToTempJson(name, OrderedJson(JsonNumber(value)));
        }
        break;
    case Zendrix::EnumFormat::NAME:
        AddStringToJson(name, WithoutLeadingValue(*text));
        break;
    default:
        AddStringToJson(name, *text);
        break;
    }
}

template void Outputter::AddValue<long>(const std::string&, const std::string&, long,
                                        const std::optional<std::string>&);
template void Outputter::AddValue<int>(const std::string&, const std::string&, int, const std::optional<std::string>&);
template void Outputter::AddValue<unsigned char>(const std::string&, const std::string&, unsigned char,
                                                 const std::optional<std::string>&);
template void Outputter::AddValue<char>(const std::string&, const std::string&, char,
                                        const std::optional<std::string>&);
template void Outputter::AddValue<unsigned int>(const std::string&, const std::string&, unsigned int,
                                                const std::optional<std::string>&);
template void Outputter::AddValue<unsigned short>(const std::string&, const std::string&, unsigned short,
                                                  const std::optional<std::string>&);
template void Outputter::AddValue<unsigned long>(const std::string&, const std::string&, unsigned long,
                                                 const std::optional<std::string>&);
template void Outputter::AddValue<long long>(const std::string&, const std::string&, long long,
                                             const std::optional<std::string>&);

void Outputter::AddValueString(const std::string& group, const std::string& name, const std::string& /*rawBytes*/,
                               const std::optional<std::string>& text) {
    if (!text) {
        return;
    }
    AddToMap(group, name, *text);
    if (JsonOutputOn()) {
        AddStringToJson(name, *text);
    }
}

void Outputter::AddValueToMapPrint(const std::string& key, const std::string& text) {
    const auto [entry, inserted] = m_outputMap.emplace(key, text);
    if (inserted) {
        m_outputMapOrder.push_back(entry);
    }
}

void Outputter::AddValueToTempJsonPrint(const std::string& name, const std::string& text) {
    AddStringToJson(name, text);
}

void Outputter::AddToMap(const std::string& group, const std::string& name, const std::string& text) {
    if (m_mapOutputAsked && m_engineConfig->m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::FLAT_MAP)) {
        MapNodeRecycler::Map::node_type node = MapNodeRecycler::TakeFrom(MapNodeRecycler::ForThisThread());
        node.key().assign(group).append(".").append(name);
        node.mapped().assign(text);
        const auto result = m_outputMap.insert(std::move(node)); // a key present keeps its value
        if (result.inserted) {
            m_outputMapOrder.push_back(result.position);
        }
    }
}

bool Outputter::JsonOutputOn() const {
    return m_engineConfig->m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::JSON_OBJECT);
}

void Outputter::AddStringToJson(const std::string& name, const std::string& text) {
    if (m_jsonText != nullptr) {
        JsonText::AppendMemberName(*m_jsonText, name, m_jsonTextOpened);
        JsonText::AppendString(*m_jsonText, text, m_jsonTextError);
    } else {
        AddToTempJson(name, text);
    }
}

void Outputter::AddToTempJson(const std::string& name, OrderedJson value) {
    // emplace keeps a member that is present, in its place; a null value first becomes an object.
    m_tempJson.emplace(name, std::move(value));
}
