/*
 * Flattens a structure's members into decoding steps and caches the result per thread. For builds
 * a plan on first request and returns the cached one afterwards, without ever evicting. Only Trim
 * removes plans, so references from For stay valid until it empties the table.
 */
#include "platform/cdr/StructPlan.h"

#include <memory>
#include <unordered_map>

namespace platform {

StructPlan::StructPlan(const DynamicType& structure) : m_type(structure.Pointer()), m_hasKey(structure.HasKey()) {
    const std::vector<StructMember>& members = structure.AllMembers();
    m_steps.reserve(members.size());
    // Member indexes passed to SlotAt start at 1, while the vector starts at 0.
    for (uint32_t index = 1; index <= members.size(); ++index) {
        const StructMember& member = members[index - 1];
        const MemberSlot& slot = structure.SlotAt(index);
        // Decides copySize: a required 32-bit integer in the block gets 4, but the same member
        // made optional gets 0 and takes the general path.
        const bool copied = slot.inBlock && !member.isOptional && slot.kind != TypeKind::BOOLEAN &&
                            slot.kind != TypeKind::ENUMERATION;
        const bool aggregate = slot.kind == TypeKind::STRUCTURE || slot.kind == TypeKind::UNION;
        // The nested pointer stays null here, so building a plan does not descend into member
        // types, and a recursive type cannot loop.
        m_steps.push_back(
            MemberStep{&member,
                       slot.resolved,
                       slot.offset,
                       slot.presenceOffset,
                       slot.inBlock,
                       member.isOptional,
                       member.isKey,
                       static_cast<uint8_t>(copied ? StorageSize(slot.kind) : 0),
                       slot.kind == TypeKind::BOOLEAN && !member.isOptional,
                       slot.kind == TypeKind::STRING && !member.isOptional,
                       {aggregate ? cdr_rules::FormOf(*slot.resolved, CdrVersion::XCDR1) : cdr_rules::Form::PLAIN,
                        aggregate ? cdr_rules::FormOf(*slot.resolved, CdrVersion::XCDR2) : cdr_rules::Form::PLAIN}});
    }
}

namespace {

using PlanTable = std::unordered_map<const DynamicType*, std::unique_ptr<StructPlan>>;

PlanTable& Plans() {
    thread_local PlanTable plans;
    return plans;
}

} // namespace

const StructPlan& StructPlan::For(const DynamicType& structure) {
    PlanTable& plans = Plans();
    const auto found = plans.find(&structure);
    if (found != plans.end()) {
        return *found->second;
    }
    // The private constructor rules out make_unique. The table owns plans through pointers, so a
    // rehash does not move them.
    std::unique_ptr<StructPlan> plan(new StructPlan(structure));
    return *plans.emplace(&structure, std::move(plan)).first->second;
}

void StructPlan::Trim() {
    PlanTable& plans = Plans();
    // Exactly MAX_PLANS plans are kept; one more drops them all, including those that nested
    // pointers refer to.
    if (plans.size() > MAX_PLANS) {
        plans.clear();
    }
}

} // namespace platform
