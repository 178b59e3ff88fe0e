#pragma once
// Turns one serialized payload (encapsulation header included) into a DynamicData; see Cdr.h for the rules.
#include "platform/cdr/CdrReader.h"
#include "platform/cdr/CdrRules.h"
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

    void DecodeTop(DataRef target, const DynamicType& type, const Encapsulation& encapsulation);
    void DecodeValue(DataRef target, const DynamicType& type);
    void DecodeStruct(DataRef target, const DynamicType& type, cdr_rules::Form form);
    void DecodeMember(DataRef& target, const DynamicType& type, uint32_t index);
    void DecodeMutableMembers(DataRef& target, const DynamicType& type);
    void DecodeUnion(DataRef target, const DynamicType& type, cdr_rules::Form form);
    void DecodeUnionCase(DataRef& target);
    void DecodeArray(DataRef target, const DynamicType& type);
    void DecodeSequence(DataRef target, const DynamicType& type);
    void DecodeElements(DataRef& target, const DynamicType& element, uint32_t count);
    void DecodePrimitiveElements(DataRef& target, const DynamicType& element, uint32_t count);
    void DecodeString(DataRef target, const DynamicType& type);
    void DecodeWString(DataRef target, const DynamicType& type);
    int64_t ReadDiscriminator(const DynamicType& type);
    int32_t ReadEnum(const DynamicType& type);
    template <class Sink>
    void ReadPrimitive(const DynamicType& type, Sink&& sink);

    // Member of a structure in an XCDR1 parameter list or after an XCDR2 EMHEADER: the value lies in `length`
    // bytes from the current position.
    void DecodeMemberIn(DataRef& target, const DynamicType& type, uint32_t index, size_t length, bool resetOrigin);
    // Whether the structure member takes part in this payload (all of them, or the key members in a key payload).
    bool OnWire(const DynamicType& structure, const StructMember& member) const;
    cdr_rules::Form FormFor(const DynamicType& aggregate) const;
    void Enter();
    void Leave() { --depth_; }

    CdrReader reader_;
    CdrVersion version_;
    bool keyOnly_;
    bool plainKey_; // key members alone, every aggregate as final (how Cyclone DDS writes XCDR2 key payloads)
    int depth_ = 0;
    std::vector<std::byte> scratch_;
};

} // namespace platform
