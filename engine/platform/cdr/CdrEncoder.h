#pragma once
// Serializes a DynamicData value into CDR bytes; see Cdr.h for the rules.
#include "platform/cdr/CdrRules.h"
#include "platform/cdr/CdrWriter.h"
#include "platform/data/DataView.h"

#include <vector>

namespace platform {

class CdrEncoder {
public:
    // A payload: the encapsulation header, the data, and the end padding counted in the options.
    static std::vector<std::byte> Encode(const DataView& data, const Encapsulation& encapsulation);
    // The key members alone, every aggregate as final, XCDR2 big endian, no header: the input of the key hash.
    static std::vector<std::byte> EncodeKeyStream(const DataView& data);

private:
    CdrEncoder(CdrVersion version, bool littleEndian, size_t origin, bool keyOnly);

    void EncodeTop(const DataView& value, const DynamicType& type, cdr_rules::Form form);
    void EncodeValue(const DataView& value, const DynamicType& type);
    void EncodeStruct(const DataView& value, const DynamicType& type, cdr_rules::Form form);
    void EncodeMember(const DataView& value, const DynamicType& type, uint32_t index);
    void EncodeParameter(const DataView& value, const DynamicType& type, uint32_t index, uint32_t id, bool key);
    // One XCDR1 parameter whose value `write` writes.
    template <class Write>
    void EncodeXcdr1Parameter(uint32_t id, bool key, Write&& write);
    void EncodeEmMember(const DataView& value, const DynamicType& type, uint32_t index, uint32_t id, bool key);
    void EncodeUnion(const DataView& value, const DynamicType& type, cdr_rules::Form form);
    void EncodeUnionCase(const DataView& value);
    void EncodeArray(const DataView& value, const DynamicType& type);
    void EncodeSequence(const DataView& value, const DynamicType& type);
    void EncodeElements(const DataView& value, const DynamicType& element, uint32_t count);
    void EncodeString(const DataView& value);
    void EncodeWString(const DataView& value);
    void WriteDiscriminator(const DynamicType& type, int64_t value);
    void WriteEnum(const DynamicType& type, int32_t ordinal);
    // Writes the primitive or enumeration value that `get.template operator()<T>()` returns.
    template <class Get>
    void WritePrimitive(const DynamicType& type, Get&& get);
    void WriteMemberValue(const DataView& value, const DynamicType& type, uint32_t index);

    bool OnWire(const DynamicType& structure, const StructMember& member) const;
    cdr_rules::Form FormFor(const DynamicType& aggregate) const;

    CdrWriter m_writer;
    CdrVersion m_version;
    bool m_keyOnly;
};

} // namespace platform
