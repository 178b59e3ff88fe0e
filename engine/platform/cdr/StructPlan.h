#pragma once
// What the decoder needs of each member of a structure, gathered once per thread and type, so that decoding a
// sample walks a flat array instead of the type's checked look-ups.
//
// Plans live in a thread-local table keyed by the type's address; each plan keeps its type alive, so an address is
// never reused while its plan exists. Trim, called between samples and never while a plan is in use, empties the
// table once it holds more than MAX_PLANS plans (programs that build many short-lived types), bounding its memory.
#include "platform/cdr/CdrRules.h"
#include "platform/types/DynamicType.h"

#include <cstdint>
#include <vector>

namespace platform {

class StructPlan;

struct MemberStep {
    const StructMember* member;
    const DynamicType* resolved; // alias-resolved member type
    uint32_t offset;             // byte block offset (in block) or child position
    uint32_t presenceOffset;     // MemberSlot::NO_PRESENCE unless optional
    bool inBlock;
    bool optional;
    bool key;
    // Bytes of a primitive member that is stored exactly as it travels (same width, no check), else 0: optional
    // members (presence), booleans (normalised) and enumerations (checked, maybe narrower) take the general path.
    uint8_t copySize;
    bool boolean; // a non-optional boolean member: one byte, stored as 0 or 1
    bool text;    // a non-optional string member
    // Layout of a structure or union member in XCDR1 and XCDR2 (index: version - 1).
    cdr_rules::Form forms[2];
    // Plan of a structure-typed member, looked up on first use. Plans of one thread are dropped together (Trim), so
    // the pointer never outlives its plan.
    mutable const StructPlan* nested = nullptr;
};

class StructPlan {
public:
    static constexpr size_t MAX_PLANS = 1024;

    static const StructPlan& For(const DynamicType& structure);
    static void Trim();

    const std::vector<MemberStep>& Steps() const { return m_steps; }
    bool HasKey() const { return m_hasKey; }

private:
    explicit StructPlan(const DynamicType& structure);

    TypePtr m_type;
    std::vector<MemberStep> m_steps;
    bool m_hasKey;
};

} // namespace platform
