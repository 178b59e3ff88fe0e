#pragma once
// Write access to one value inside a DynamicData (stands in for a loan for writing). Validity as for DataView.
#include "platform/data/DataView.h"

#include <cstddef>
#include <span>

namespace platform {

class DataRef : public DataView {
public:
    explicit DataRef(DataNode& node, const std::string* member = nullptr) : DataView(node, member) {}

    // Sets a primitive, enumeration, string or wide-string member or element. A sequence grows to `index` when it
    // is longer than the sequence (new elements default); beyond the bound it throws. An optional member becomes
    // set. By name on a union: selects that case (see SetDiscriminator) and sets its value.
    template <DataValue T> void Set(uint32_t index, const T& value);
    template <DataValue T> void Set(std::string_view name, const T& value);
    void Set(uint32_t index, const char* text) { Set(index, std::string_view(text)); }
    void Set(std::string_view name, const char* text) { Set(name, std::string_view(text)); }
    // Sets this value itself (primitive, enumeration, string or wide string).
    template <DataValue T> void Assign(const T& value);

    // Replaces a member, element or union case (selecting it) with a copy of `value`, of the same type.
    void SetData(uint32_t index, const DataView& value);
    void SetData(std::string_view name, const DataView& value);
    void AssignData(const DataView& value);

    // Reference to a non-primitive member or element; an optional member becomes set. By name on a union: selects
    // that case (keeping its value when it is already selected).
    DataRef LoanForWrite(uint32_t index);
    DataRef LoanForWrite(std::string_view name);
    // Reference to the selected union case; throws when none is selected.
    DataRef LoanSelectedForWrite();

    // Sets the union's discriminator and selects its case (label match, else the default case, else none). A case
    // that stays selected keeps its value; a newly selected case starts at its default. Selecting a case by name
    // keeps the discriminator when it already selects that case, else uses the case's first label (3 stays 3 for
    // a case labelled 2 and 3). Throws when the value does not fit the discriminator's kind.
    void SetDiscriminator(int64_t value);

    // Optional members back to unset (and default); the whole value back to its default.
    void ClearOptional(uint32_t index);
    void ClearOptional(std::string_view name);
    void ClearAllMembers();

    // Bulk access to an array or sequence of primitives or enumerations (enumerations as int32_t).
    template <PrimitiveValue T> std::span<T> MutablePrimitiveElements();
    // Sequence length (new elements default); throws beyond the bound.
    void ResizeSequence(uint32_t length);
    // Replaces all elements: a sequence takes the new length (bound checked), an array needs exactly its count.
    template <PrimitiveValue T> void AssignPrimitives(std::span<const T> values);
    // The same from raw elements in native byte order (no alignment needed); the size must be a whole number of
    // elements. Booleans are normalised to 0/1.
    void AssignPrimitiveBytes(std::span<const std::byte> bytes);

protected:
    DataNode& MutableNode() const { return const_cast<DataNode&>(Node()); }
};

} // namespace platform
