#pragma once
// Turns one serialized payload (encapsulation header included) into a DynamicData; see Cdr.h for the rules.
#include "platform/cdr/CdrReader.h"
#include "platform/cdr/CdrRules.h"
#include "platform/cdr/StructPlan.h"
#include "platform/data/DataNode.h"
#include "platform/data/DynamicData.h"

#include <span>
#include <vector>

namespace platform {

class CdrDecoder {
public:
    // keyOnly: the payload holds only the key members (a dispose or unregister).
    static DynamicData Decode(const TypePtr& type, std::span<const std::byte> payload, bool keyOnly);

private:
    CdrDecoder(std::span<const std::byte> payload, const Encapsulation& encapsulation, bool keyOnly, bool plainKey);

    // The decoder writes into the nodes of the DynamicData directly (the layout DynamicData.h describes): primitive
    // members into their structure's byte block, texts and primitive collections into a node's bytes. Unions and
    // sequence resizing go through DataRef, which keeps their state records.
    void DecodeTop(DataNode& node, const DynamicType& type, const Encapsulation& encapsulation);
    void DecodeValue(DataNode& node, const DynamicType& type);
    // known: the structure's plan when the caller has it, else null.
    void DecodeStruct(DataNode& node, const DynamicType& type, cdr_rules::Form form, const StructPlan* known = nullptr);
    void DecodeMember(DataNode& node, const MemberStep& step);
    void DecodeMemberValue(DataNode& node, const MemberStep& step);
    void DecodeMutableMembers(DataNode& node, const DynamicType& type);
    void DecodeUnion(DataNode& node, const DynamicType& type, cdr_rules::Form form);
    void DecodeUnionCase(DataNode& node);
    void DecodeArray(DataNode& node, const DynamicType& type);
    void DecodeSequence(DataNode& node, const DynamicType& type);
    void DecodeElements(DataNode& node, const DynamicType& element, uint32_t count);
    void DecodePrimitiveElements(DataNode& node, const DynamicType& element, uint32_t count);
    void DecodeString(DataNode& node, const DynamicType& type);
    void DecodeWString(DataNode& node, const DynamicType& type);
    int64_t ReadDiscriminator(const DynamicType& type);
    int32_t ReadEnum(const DynamicType& type);
    // Reads a primitive or enumeration value and stores it at `at` in its storage form.
    void ReadStored(const DynamicType& type, std::byte* at);

    // A member in an XCDR1 parameter or after an XCDR2 EMHEADER: its value lies in the next `length` bytes.
    void DecodeMemberIn(DataNode& node, const MemberStep& step, size_t length, bool resetOrigin);
    cdr_rules::Form FormFor(const DynamicType& aggregate) const;

    CdrReader m_reader;
    CdrVersion m_version;
    bool m_keyOnly;
    bool m_plainKey; // key members alone, every aggregate as final (how Cyclone DDS writes XCDR2 key payloads)
};

} // namespace platform
