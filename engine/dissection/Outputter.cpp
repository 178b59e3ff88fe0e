/*
 * Turns the values of one sample into flat map entries and JSON members, each switched on by its
 * own dissection option. JSON goes to one of two targets: while m_jsonText is set, members are
 * appended there as text, otherwise they are collected in m_tempJson. Map entries pass through one
 * filling that starts with the first entry and has to be finished before the map is read. On
 * destruction the filling ends and the map goes to the thread's recycler, if there is one.
 */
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
std::string_view WithoutLeadingValue(std::string_view text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    // At the end of the text substr gives an empty view, so a bare "42" comes back unchanged. So
    // does "(2) - NOT_READ_SAMPLE", which starts with no digit.
    if (digits == 0 || text.substr(digits, 3) != " - ") {
        return text;
    }
    return text.substr(digits + 3);
}

// The number a JSON value holds for value: characters as signed, other signed types as int64, unsigned as uint64.
template <typename T>
auto JsonNumber(T value) {
    // Plain char is tested first because its signedness depends on the platform: through signed
    // char the byte 0xFF gives -1 everywhere, where the later branches could give 255.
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
    // The filling works on the same map and order that Keep receives next, so it has to end first.
    // After an earlier FinishMap this does nothing.
    FinishMap();
    // The next sample dissected on this thread refills these nodes instead of allocating its own.
    if (MapNodeRecycler* recycler = MapNodeRecycler::ForThisThread()) {
        recycler->Keep(m_outputMap, m_outputMapOrder);
    }
}

FlatMapFiller& Outputter::MapFiller(bool refill) {
    // refill counts only in the call that starts the filling; later calls get the running one
    // whatever they pass. A data walk that wants a refill must therefore come before any entry,
    // since RecordInMap passes false.
    if (!m_mapFiller) {
        m_mapFiller.emplace(m_outputMap, m_outputMapOrder, MapNodeRecycler::ForThisThread(), refill);
    }
    return *m_mapFiller;
}

void Outputter::FinishMap() { m_mapFiller.reset(); }

template <typename T>
void Outputter::AddValue(std::string_view group, std::string_view name, T value,
                         std::optional<std::string_view> text) {
    if (!text) {
        return;
    }
    // The map gets the full text whatever the enum format, which shapes the JSON value only.
    AddToMap(group, name, *text);
    if (!JsonOutputOn()) {
        return;
    }
    // The format applies to every number, not just to enums. The value 2 with the text "2 -
    // NOT_NEW_INSTANCE" becomes the number 2 (VALUE), "NOT_NEW_INSTANCE" (NAME) or the whole text.
    // A plain 17 with the text "17" becomes the string "17" in the last two cases.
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

// The template's body is visible in this source file only, so other files can link just the types
// instantiated here; a new value type needs its own line.
template void Outputter::AddValue<long>(std::string_view, std::string_view, long,
                                        std::optional<std::string_view>);
template void Outputter::AddValue<int>(std::string_view, std::string_view, int, std::optional<std::string_view>);
template void Outputter::AddValue<unsigned char>(std::string_view, std::string_view, unsigned char,
                                                 std::optional<std::string_view>);
template void Outputter::AddValue<char>(std::string_view, std::string_view, char,
                                        std::optional<std::string_view>);
template void Outputter::AddValue<unsigned int>(std::string_view, std::string_view, unsigned int,
                                                std::optional<std::string_view>);
template void Outputter::AddValue<unsigned short>(std::string_view, std::string_view, unsigned short,
                                                  std::optional<std::string_view>);
template void Outputter::AddValue<unsigned long>(std::string_view, std::string_view, unsigned long,
                                                 std::optional<std::string_view>);
template void Outputter::AddValue<long long>(std::string_view, std::string_view, long long,
                                             std::optional<std::string_view>);

void Outputter::AddValueString(std::string_view group, std::string_view name, const std::string& /*rawBytes*/,
                               std::optional<std::string_view> text) {
    if (!text) {
        return;
    }
    AddToMap(group, name, *text);
    if (JsonOutputOn()) {
        // The enum format is not consulted, so a string value that happens to read "2 - X" keeps
        // its digits.
        AddStringToJson(name, *text);
    }
}

// Neither this nor AddValueToTempJsonPrint checks the dissection options: the caller decides
// whether that output is wanted, and here also supplies the complete key.
void Outputter::AddValueToMapPrint(const std::string& key, const std::string& text) { RecordInMap(key, text); }

void Outputter::AddValueToTempJsonPrint(const std::string& name, const std::string& text) {
    AddStringToJson(name, text);
}

void Outputter::AddToMap(std::string_view group, std::string_view name, std::string_view text) {
    if (m_engineConfig->m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::FLAT_MAP)) {
        // Reusing one string per thread keeps its capacity from value to value. The group
        // "SampleMetaData.CommonMetaData" and the name "topic_name" give
        // "SampleMetaData.CommonMetaData.topic_name"; the content lasts only until the next call.
        thread_local std::string key;
        key.assign(group).append(".").append(name);
        RecordInMap(key, text);
    }
}

void Outputter::RecordInMap(std::string_view key, std::string_view text) { MapFiller(false).Record(key, text); }

bool Outputter::JsonOutputOn() const {
    return m_engineConfig->m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::JSON_OBJECT);
}

void Outputter::AddStringToJson(std::string_view name, std::string_view text) {
    if (m_jsonText != nullptr) {
        JsonText::AppendMemberName(*m_jsonText, name, m_jsonTextOpened);
        JsonText::AppendString(*m_jsonText, text, m_jsonTextError);
    } else {
        AddToTempJson(name, std::string(text));
    }
}

void Outputter::AddToTempJson(std::string_view name, OrderedJson value) {
    // emplace keeps a member that is present, in its place; a null value first becomes an object.
    m_tempJson.emplace(std::string(name), std::move(value));
}
