#pragma once
// Renders the data of one sample as the "SampleData" part of its outputs: a JSON value that mirrors the type
// (objects for structures and unions, arrays for arrays and sequences), and with the flat-map output one entry per
// leaf keyed "SampleData." + the leaf's member path with the enclosing sequences' indices filled in. The JSON value
// is written as text while walking (member names pre-escaped per column, numbers by to_chars), exactly as the JSON
// library's compact dump writes the same value; no tree is built for it.
//
// The walk moves a cursor over the type's column list in step with the value. It reads the walk plan that the
// type processor completed (each column's position in its parent, where its subtree ends, the union case tables,
// the offsets of "[i]" in its key), so no value costs a name search: members and elements are read by index,
// skipped subtrees (absent optional members, unselected union cases, sequence templates) are jumped over, and each
// aggregate ends with the cursor at the end of its own subtree.
//
// The whole work happens in the constructor; the JSON text enters the sample only when the walk succeeded, while
// map entries written before a failure stay (the producer drops such a sample).
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dissection/Column.h"
#include "platform/data/DataView.h"

class DDSSample;
class EngineConfig;
class FlatMapFiller;
class Outputter;

class DynamicDataDissector {
public:
    // Throws what ends the walk: std::runtime_error for a collection of wide strings, a FLOAT128 value;
    // std::out_of_range when the column list does not fit the value; the platform's errors of a refused access. A
    // union whose discriminator selects no case is written as its discriminator alone, with a warning.
    DynamicDataDissector(const platform::DataView& value, std::shared_ptr<DDSSample> sample,
                         std::shared_ptr<EngineConfig> engineConfig);
    ~DynamicDataDissector();
    DynamicDataDissector(const DynamicDataDissector&) = delete;
    DynamicDataDissector& operator=(const DynamicDataDissector&) = delete;

private:
    // Writes the aggregate or collection whose first inner column the cursor designates (its own column is the
    // one before) and leaves the cursor at the end of its subtree. Absent members never get here: their subtree is
    // jumped over, so nothing inside them is written.
    void DissectDynamicData(const platform::DataView& value);
    void DissectStructure(const platform::DataView& value);
    void DissectUnion(const platform::DataView& value);
    void DissectCollection(const platform::DataView& value);
    // Writes one member of a structure or the selected case of a union (Member reads it), its column at the cursor:
    // its name after '{' or ',' (see WriteMemberName), then its value; leaves the cursor after its subtree.
    template <typename Member>
    void DissectMember(const Member& member, const Column& column, bool& opened);

    // Writers of one leaf value through a column; each moves the cursor by one and writes the JSON value.
    template <typename T>
    void InsertPrimitiveValueToBuffer(T value);
    void InsertStringValueToBuffer(std::string_view text, const Column& column);
    std::string InsertWStringValueToBuffer(std::u16string_view units, const Column& column);
    std::string InsertEnumValueToBuffer(int32_t value, const Column& column);
    void WriteEnum(int32_t value, const std::string& text);

    // Writers of whole collections of leaves; the length column l precedes the cursor.
    void DissectPrimitiveCollection(const platform::DataView& value, const Column& l, platform::TypeKind kind);
    template <typename T>
    void DissectPrimitiveCollectionType(const platform::DataView& value);
    // Records the elements of a sequence of numbers through its element column, in the map's key order.
    template <typename T>
    void RecordSequenceElements(std::span<const T> elements, const Column& column);
    void DissectStringCollectionType(const platform::DataView& value);
    void DissectEnumCollectionType(const platform::DataView& value);
    // Octets as one "0x" hex text, characters as one text, recorded through the length column.
    void DissectByteBuffer(const platform::DataView& value, const Column& l);
    void DissectCharString(const platform::DataView& value, const Column& l);
    // Whether a collection of octets or characters is written as one text rather than element by element.
    bool IsOneTextCollection(const platform::DataView& value, platform::TypeKind elementKind) const;

    // Writes a JSON string; text that is not plain printable ASCII goes through the JSON library, and the first
    // text that is not UTF-8 keeps the error a strict dump gives.
    void WriteString(std::string_view text);
    // Writes the member's pre-escaped name and colon, after '{' for the first member or ',' for the others.
    void WriteMemberName(const Column& column, bool& opened);

    // Records text under the column's key (flat-map output on) and moves the cursor by one.
    void RecordLeaf(const Column& column, std::string_view text);
    // Records key -> text in the map; a key recorded before keeps its value, and the repeat is logged.
    void RecordEntry(std::string_view key, std::string_view text);
    // The column at index, bounds-checked.
    const Column& ColumnAt(size_t index) const;

    uint64_t m_headerIter = 1;
    const std::vector<Column*>& m_columns;
    std::shared_ptr<DDSSample> m_sample;
    std::shared_ptr<EngineConfig> m_engineConfig;
    // 0-based index of the current element of each enclosing sequence, outermost first.
    std::vector<int64_t> m_sequenceIndexList;

    Outputter& m_outputter;
    bool m_mapOutput;
    FlatMapFiller* m_mapFiller = nullptr; // the outputter's, with flat-map output on
    std::string m_text; // the JSON text written so far
    std::string m_key; // the flat-map key being recorded, reused
    std::exception_ptr m_strictError;
    // Where the text has null for a number that is not finite, and the number.
    std::vector<std::pair<size_t, double>> m_nonFinite;
};
