#pragma once
// Fills one sample of a DDS type from user input shaped like the "SampleData" part that dissection writes: an
// object "SampleData" holding the sample's members, structures as objects, unions as objects with "discriminator"
// and one case, arrays and sequences as JSON arrays (a multi-dimensional array flat or as nested rows; character
// and octet collections also as one text, "hi" or "0x0100ab"), leaves as JSON scalars or texts. The flat-map form
// reaches here through CommonHelperFunctions::MapToJson: every leaf is then a JSON string, a union case whose flat
// key keeps its marker ("u.{_d=2/3}q") is found under that marker, and elements whose positions do not run from 0
// without a gap arrive as objects named by index. Every index is checked against the member's bound before anything
// is sized by it.
//
// The walk follows the type's column list (one column per member, element and case, depth first) in step with the
// sample: the cursor designates the column of the value being filled, and each column's subtree end says where the
// next sibling starts. Values are read by member path, converted from their text to the member's kind and written.
// The sample is filled into a fresh value and handed over only when everything succeeded, so a failed injection
// never leaves it half-filled. All work happens in the constructor; bad input is a std::runtime_error naming the
// member path, the value and the reason (a column list that does not fit the type gives std::out_of_range).
//
// The injector refuses numbers outside a member's range (union discriminators included); the scalar text
// conversions themselves do not. It refuses what it cannot send as given: a NUL inside a string or wide string, a
// value for a 128-bit floating-point member.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dissection/Column.h"
#include "dissection/InjectionInput.h"
#include "dissection/InputValueConversion.h"
#include "dissection/OrderedJson.h"
#include "platform/data/DynamicData.h"

class EngineConfig;

// The scalar text conversions (isInputEmpty, InputToValue, InputToValueBool) come from InputValueConversion.
class DynamicDataInjector : public InputValueConversion {
public:
    enum MemberAccessMethod { BY_ID = 0, BY_NAME = 1 };

    // Fills `sample` (replacing its value) from `input` along `columns`, the column list of the sample's type.
    // validateUnusedFields: input that no member consumes is an error.
    DynamicDataInjector(platform::DynamicData& sample, const OrderedJson& input, const std::vector<Column*>* columns,
                        std::shared_ptr<EngineConfig> engineConfig, bool validateUnusedFields);
    DynamicDataInjector(const DynamicDataInjector&) = delete;
    DynamicDataInjector& operator=(const DynamicDataInjector&) = delete;

    // The enumerator value of "2", "(2) - BLUE" or "2 - BLUE"; the first enumerator for the empty text. Throws for
    // text without a leading number and for a value the enumeration does not declare.
    static int32_t InputToEnumVal(const std::string& text, const Column& column, const std::string& fieldName);
    // The text itself when it fits the column's bound.
    static std::string InputToString(const std::string& text, const Column& column, const std::string& fieldName);

private:
    // Fills the aggregate or collection `value`, whose first inner column is at the cursor, and moves the cursor
    // past the value's columns.
    void InjectDynamicData(platform::DataRef value, const std::string& path);
    void InjectStructure(platform::DataRef value, const std::string& path);
    void InjectUnion(platform::DataRef value, const std::string& path);
    void InjectCollection(platform::DataRef value, const std::string& path);

    // Writes one leaf structure member (by its index) or union case (by name).
    void InjectSimpleMember(platform::DataRef value, const Column& column, platform::TypeKind kind,
                            const std::string& text, const std::string& fieldName);
    // Writes element `position` (1-based) of an array or sequence.
    void InjectSimpleTypeCollectionElement(platform::DataRef value, uint32_t position, platform::TypeKind kind,
                                           const std::string& text, const std::string& fieldName,
                                           const Column& column);
    static void ValidateValue(const std::string& text, const std::string& fieldName, const Column& column,
                              platform::TypeKind kind);

    // A structure or union is given as an object (or null, for one with nothing inside).
    void ExpectObjectAt(const std::string& path) const;
    void SkipCollectionRemainder(uint64_t level);
    const Column& ColumnAt(size_t index) const;

    size_t m_currentColumn = 1;
    const std::vector<Column*>* m_columns;
    std::shared_ptr<EngineConfig> m_engineConfig;
    bool m_validateUnusedFields;
    InjectionInput m_input;
};
