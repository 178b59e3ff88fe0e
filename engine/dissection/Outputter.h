#pragma once
// What the engine renders for one sample: its JSON document, its flat key/value map, the scratch object (or the JSON
// text) of the metadata group being written, and the bookkeeping of the sample's fixed-layout buffer (which is never
// written).
// Belongs to one sample and is filled by one thread.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dissection/Column.h"
#include "dissection/FlatMapFiller.h"
#include "dissection/MapNodeRecycler.h"
#include "dissection/OrderedJson.h"
#include "dissection/SampleDocument.h"

class EngineConfig;

class Outputter {
public:
    Outputter(uint64_t bufferSize, const std::vector<Column*>* columns, std::shared_ptr<EngineConfig> engineConfig);
    ~Outputter();
    // A copy would list the entries of the original's map as its own.
    Outputter(const Outputter&) = delete;
    Outputter& operator=(const Outputter&) = delete;

    // Adds one number with its rendering: to the map under group + "." + name (map output on), and to m_tempJson
    // under name (JSON output on), as the number (EnumFormat VALUE), the text without a leading "<digits> - "
    // (NAME) or the text (otherwise). Without a text nothing is added. Instances: long, int, unsigned char, char,
    // unsigned int, unsigned short, unsigned long, long long.
    template <typename T>
    void AddValue(std::string_view group, std::string_view name, T value, std::optional<std::string_view> text);

    // Adds one text value the same way; the JSON value is always the text. rawBytes is the value's form for the
    // fixed-layout buffer, which is never written.
    void AddValueString(std::string_view group, std::string_view name, const std::string& rawBytes,
                        std::optional<std::string_view> text);

    // Inserts key -> text unless the key is present.
    void AddValueToMapPrint(const std::string& key, const std::string& text);
    // Adds name -> text (a JSON string) to m_tempJson unless the member is present.
    void AddValueToTempJsonPrint(const std::string& name, const std::string& text);

    // The filling of m_outputMap, through which every entry goes; started by the first entry. With refill (the data
    // walk of a sample asks it, starting the map) it may take the map released last on this thread whole and refill
    // it (see FlatMapFiller); FinishMap then drops what that map held beyond this sample's entries, and the producer
    // calls it once the sample's last entry (its metadata) is in, before the map is read.
    FlatMapFiller& MapFiller(bool refill);
    void FinishMap();

    // While m_jsonText is set, the JSON side of AddValue, AddValueString and AddValueToTempJsonPrint is appended to
    // it as members of an object ('{' before the first, m_jsonTextOpened once it is written; names are plain ASCII
    // and not repeated) instead of going to m_tempJson; m_jsonTextError keeps the first text that is not UTF-8.
    std::string* m_jsonText = nullptr;
    bool m_jsonTextOpened = false;
    std::exception_ptr m_jsonTextError;

    uint64_t m_bufferSize;
    uint64_t m_writePosition = 0;
    const std::vector<Column*>* m_columns; // owned by the type processor
    SampleDocument m_sampleJson;
    OrderedJson m_tempJson;
    std::vector<uint8_t> m_buffer;
    std::map<std::string, std::string> m_outputMap;
    // m_outputMap's entries in the order they were recorded: every insertion adds its entry, so that the map can be
    // refilled in place for a later sample with the same keys (see FlatMapFiller).
    MapNodeRecycler::EntryOrder m_outputMapOrder;
    std::shared_ptr<EngineConfig> m_engineConfig;

private:
    // Records key -> text in the map, through the filling while one runs; a key present keeps its value.
    void RecordInMap(std::string_view key, std::string_view text);
    // Adds group + "." + name -> text to the map when map output is on.
    void AddToMap(std::string_view group, std::string_view name, std::string_view text);
    bool JsonOutputOn() const;
    void AddToTempJson(std::string_view name, OrderedJson value);
    void AddStringToJson(std::string_view name, std::string_view text);

    std::optional<FlatMapFiller> m_mapFiller;
};
