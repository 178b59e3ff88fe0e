#include "platform/types/DynamicType.h"

#include "platform/types/DiscriminatorValue.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace platform {

struct DynamicType::Construction {};

struct DynamicType::Details {
    TypePtr related; // alias
    uint32_t aliasChain = 0; // alias: steps to the end of its chain
    uint32_t bound = 0;
    TypePtr element;
    std::vector<uint32_t> dimensions;
    uint32_t totalCount = 0;
    Extensibility extensibility = Extensibility::APPENDABLE;
    TypePtr base;
    std::vector<StructMember> ownMembers;
    std::vector<StructMember> allMembers;
    std::vector<MemberSlot> slots;
    std::vector<std::pair<std::string_view, uint32_t>> indexByName; // sorted by name; names live in allMembers
    std::vector<std::pair<uint32_t, uint32_t>> indexById;           // sorted by id
    bool hasKey = false;
    TypePtr discriminator;
    std::vector<UnionMember> cases;
    std::vector<std::pair<std::string_view, size_t>> caseByName; // sorted; names live in cases
    std::vector<std::pair<int64_t, size_t>> caseByLabel;         // sorted by canonical label
    std::optional<size_t> defaultCase;
    std::vector<EnumMember> enumerators;
    uint32_t bitBound = 32;
};

namespace {

[[noreturn]] void Refuse(std::string_view typeName, const std::string& fault) {
    throw std::runtime_error("Invalid type '" + std::string(typeName) + "': " + fault);
}

// The nesting of a type whose deepest part nests `inner` levels.
uint32_t Nesting(std::string_view typeName, uint32_t inner) {
    if (inner >= DynamicType::MAX_NESTING) {
        Refuse(typeName, "it nests deeper than " + std::to_string(DynamicType::MAX_NESTING) + " levels");
    }
    return inner + 1;
}

// The default size of a type whose values hold `size` bytes, refused when no sample could carry it.
uint64_t DefaultSize(std::string_view typeName, uint64_t size) {
    if (size > DynamicType::MAX_DEFAULT_SIZE) {
        Refuse(typeName, "a value of it takes " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(DynamicType::MAX_DEFAULT_SIZE) + " bytes a DDS sample can hold");
    }
    return size;
}

std::string PrimitiveName(TypeKind kind) {
    switch (kind) {
    case TypeKind::BOOLEAN: return "boolean";
    case TypeKind::BYTE: return "octet";
    case TypeKind::INT16: return "short";
    case TypeKind::UINT16: return "unsigned short";
    case TypeKind::INT32: return "long";
    case TypeKind::UINT32: return "unsigned long";
    case TypeKind::INT64: return "long long";
    case TypeKind::UINT64: return "unsigned long long";
    case TypeKind::FLOAT32: return "float";
    case TypeKind::FLOAT64: return "double";
    case TypeKind::FLOAT128: return "long double";
    case TypeKind::CHAR8: return "char";
    case TypeKind::CHAR16: return "wchar";
    default: return std::string(TypeKindName(kind));
    }
}

std::string BoundSuffix(uint32_t bound) {
    return bound == UNBOUNDED ? std::string() : "<" + std::to_string(bound) + ">";
}

bool StoredInBlock(TypeKind kind) { return IsPrimitive(kind) || kind == TypeKind::ENUMERATION; }

// `member` names the member or case when `what` is "member" or "case"; the text is built only on failure.
void RequireType(const TypePtr& type, std::string_view typeName, std::string_view what, std::string_view member = {}) {
    if (type) {
        return;
    }
    std::string subject(what);
    if (!member.empty()) {
        subject += " '" + std::string(member) + "'";
    }
    Refuse(typeName, subject + " has no type");
}

void CheckName(std::string_view typeName, std::string_view name, std::string_view what) {
    if (name.empty()) {
        Refuse(typeName, "a " + std::string(what) + " has an empty name");
    }
}

// Ids not given are the previous id + 1, starting at `next`; XTypes member ids have 28 bits.
uint32_t AssignId(std::string_view typeName, std::string_view member, uint32_t given, uint32_t& next) {
    constexpr uint32_t LARGEST_ID = 0x0FFFFFFFu;
    const uint32_t id = given == AUTO_MEMBER_ID ? next : given;
    if (id > LARGEST_ID) {
        Refuse(typeName, "member '" + std::string(member) + "' has id " + std::to_string(id) +
                             ", above the largest member id " + std::to_string(LARGEST_ID));
    }
    next = id + 1;
    return id;
}

template <class Entry>
void SortAndCheckUnique(std::vector<Entry>& entries, std::string_view typeName, std::string_view what) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto duplicate = std::adjacent_find(entries.begin(), entries.end(),
                                              [](const auto& a, const auto& b) { return a.first == b.first; });
    if (duplicate != entries.end()) {
        if constexpr (std::is_same_v<decltype(duplicate->first), std::string_view>) {
            Refuse(typeName, "duplicate " + std::string(what) + " '" + std::string(duplicate->first) + "'");
        } else {
            Refuse(typeName, "duplicate " + std::string(what) + " " + std::to_string(duplicate->first));
        }
    }
}

template <class Entry, class Key>
auto FindSorted(const std::vector<Entry>& entries, const Key& key) -> decltype(entries.data()) {
    const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const Entry& e, const Key& k) { return e.first < k; });
    return it != entries.end() && it->first == key ? &*it : nullptr;
}

bool IsDiscriminatorKind(TypeKind kind) {
    switch (kind) {
    case TypeKind::BOOLEAN: case TypeKind::BYTE: case TypeKind::INT16: case TypeKind::UINT16:
    case TypeKind::INT32: case TypeKind::UINT32: case TypeKind::INT64: case TypeKind::UINT64:
    case TypeKind::CHAR8: case TypeKind::CHAR16: case TypeKind::ENUMERATION:
        return true;
    default:
        return false;
    }
}

} // namespace

uint32_t StorageSize(TypeKind kind) {
    switch (kind) {
    case TypeKind::BOOLEAN: case TypeKind::BYTE: case TypeKind::CHAR8: return 1;
    case TypeKind::INT16: case TypeKind::UINT16: case TypeKind::CHAR16: return 2;
    case TypeKind::INT32: case TypeKind::UINT32: case TypeKind::FLOAT32: case TypeKind::ENUMERATION: return 4;
    case TypeKind::INT64: case TypeKind::UINT64: case TypeKind::FLOAT64: return 8;
    case TypeKind::FLOAT128: return 16;
    default: return 0;
    }
}

DynamicType::DynamicType(const Construction&, TypeKind kind, std::string name)
    : m_kind(kind), m_name(std::move(name)), m_details(std::make_unique<Details>()) {}

DynamicType::~DynamicType() = default;

void DynamicType::WrongKind(std::string_view operation) const {
    throw std::runtime_error(std::string(operation) + " is not available for type '" + m_name + "' of kind " +
                             std::string(TypeKindName(m_kind)));
}

const TypePtr& DynamicType::RelatedType() const {
    if (m_kind != TypeKind::ALIAS) {
        WrongKind("RelatedType");
    }
    return m_details->related;
}

uint32_t DynamicType::Bound() const {
    if (m_kind != TypeKind::STRING && m_kind != TypeKind::WSTRING && m_kind != TypeKind::SEQUENCE) {
        WrongKind("Bound");
    }
    return m_details->bound;
}

const TypePtr& DynamicType::ElementType() const {
    if (m_kind != TypeKind::ARRAY && m_kind != TypeKind::SEQUENCE) {
        WrongKind("ElementType");
    }
    return m_details->element;
}

const std::vector<uint32_t>& DynamicType::Dimensions() const {
    if (m_kind != TypeKind::ARRAY) {
        WrongKind("Dimensions");
    }
    return m_details->dimensions;
}

uint32_t DynamicType::TotalElementCount() const {
    if (m_kind != TypeKind::ARRAY) {
        WrongKind("TotalElementCount");
    }
    return m_details->totalCount;
}

Extensibility DynamicType::GetExtensibility() const {
    if (m_kind != TypeKind::STRUCTURE && m_kind != TypeKind::UNION) {
        WrongKind("GetExtensibility");
    }
    return m_details->extensibility;
}

const TypePtr& DynamicType::BaseType() const {
    if (m_kind != TypeKind::STRUCTURE) {
        WrongKind("BaseType");
    }
    return m_details->base;
}

const std::vector<StructMember>& DynamicType::OwnMembers() const {
    if (m_kind != TypeKind::STRUCTURE) {
        WrongKind("OwnMembers");
    }
    return m_details->ownMembers;
}

const std::vector<StructMember>& DynamicType::AllMembers() const {
    if (m_kind != TypeKind::STRUCTURE) {
        WrongKind("AllMembers");
    }
    return m_details->allMembers;
}

uint32_t DynamicType::MemberCount() const {
    if (m_kind == TypeKind::STRUCTURE) {
        return static_cast<uint32_t>(m_details->allMembers.size());
    }
    if (m_kind == TypeKind::UNION) {
        return static_cast<uint32_t>(m_details->cases.size());
    }
    WrongKind("MemberCount");
}

const StructMember& DynamicType::MemberAt(uint32_t index) const {
    const auto& members = AllMembers();
    if (index == 0 || index > members.size()) {
        throw std::runtime_error("Member index " + std::to_string(index) + " is out of range for '" + m_name +
                                 "', which has " + std::to_string(members.size()) + " members");
    }
    return members[index - 1];
}

std::optional<uint32_t> DynamicType::IndexOf(std::string_view name) const {
    if (m_kind != TypeKind::STRUCTURE) {
        WrongKind("IndexOf");
    }
    const auto* found = FindSorted(m_details->indexByName, name);
    return found ? std::optional<uint32_t>(found->second) : std::nullopt;
}

std::optional<uint32_t> DynamicType::IndexOfId(uint32_t id) const {
    if (m_kind != TypeKind::STRUCTURE) {
        WrongKind("IndexOfId");
    }
    const auto* found = FindSorted(m_details->indexById, id);
    return found ? std::optional<uint32_t>(found->second) : std::nullopt;
}

const MemberSlot& DynamicType::SlotAt(uint32_t index) const {
    MemberAt(index); // range and kind check
    return m_details->slots[index - 1];
}

bool DynamicType::HasKey() const {
    if (m_kind != TypeKind::STRUCTURE) {
        WrongKind("HasKey");
    }
    return m_details->hasKey;
}

const TypePtr& DynamicType::DiscriminatorType() const {
    if (m_kind != TypeKind::UNION) {
        WrongKind("DiscriminatorType");
    }
    return m_details->discriminator;
}

const std::vector<UnionMember>& DynamicType::UnionMembers() const {
    if (m_kind != TypeKind::UNION) {
        WrongKind("UnionMembers");
    }
    return m_details->cases;
}

std::optional<size_t> DynamicType::CasePositionOf(std::string_view name) const {
    if (m_kind != TypeKind::UNION) {
        WrongKind("CasePositionOf");
    }
    const auto* found = FindSorted(m_details->caseByName, name);
    return found ? std::optional<size_t>(found->second) : std::nullopt;
}

std::optional<size_t> DynamicType::CasePositionOfId(uint32_t id) const {
    const auto& cases = UnionMembers();
    for (size_t position = 0; position < cases.size(); ++position) {
        if (cases[position].id == id) {
            return position;
        }
    }
    return std::nullopt;
}

std::optional<size_t> DynamicType::CasePositionFor(int64_t discriminator) const {
    if (m_kind != TypeKind::UNION) {
        WrongKind("CasePositionFor");
    }
    const int64_t canonical = WrapDiscriminator(m_details->discriminator->ResolvedKind(), discriminator);
    const auto* found = FindSorted(m_details->caseByLabel, canonical);
    return found ? std::optional<size_t>(found->second) : m_details->defaultCase;
}

int64_t DynamicType::DefaultDiscriminator() const {
    if (m_kind != TypeKind::UNION) {
        WrongKind("DefaultDiscriminator");
    }
    std::optional<int32_t> smallest;
    for (const UnionMember& member : m_details->cases) {
        for (const int32_t label : member.labels) {
            smallest = std::min(smallest.value_or(label), label);
        }
    }
    if (smallest) {
        return WrapDiscriminator(m_details->discriminator->ResolvedKind(), *smallest);
    }
    return m_details->defaultCase ? DiscriminatorFor(*m_details->defaultCase).value_or(0) : 0;
}

std::optional<int64_t> DynamicType::DiscriminatorFor(size_t position) const {
    const auto& cases = UnionMembers();
    if (position >= cases.size()) {
        return std::nullopt;
    }
    const TypeKind discriminatorKind = m_details->discriminator->ResolvedKind();
    if (!cases[position].labels.empty()) {
        return WrapDiscriminator(discriminatorKind, cases[position].labels.front());
    }
    // The label-less default case: the first value that no label claims.
    const auto unclaimed = [&](int64_t value) { return !FindSorted(m_details->caseByLabel, value); };
    if (discriminatorKind == TypeKind::ENUMERATION) {
        for (const auto& enumerator : m_details->discriminator->Resolved().Enumerators()) {
            if (unclaimed(enumerator.ordinal)) {
                return enumerator.ordinal;
            }
        }
        return std::nullopt;
    }
    const int64_t largest = LargestDiscriminator(discriminatorKind);
    for (int64_t value = 0; value <= largest; ++value) {
        if (unclaimed(value)) {
            return value;
        }
    }
    return std::nullopt;
}

const std::vector<EnumMember>& DynamicType::Enumerators() const {
    if (m_kind != TypeKind::ENUMERATION) {
        WrongKind("Enumerators");
    }
    return m_details->enumerators;
}

const EnumMember* DynamicType::EnumeratorByOrdinal(int32_t ordinal) const {
    for (const auto& enumerator : Enumerators()) {
        if (enumerator.ordinal == ordinal) {
            return &enumerator;
        }
    }
    return nullptr;
}

uint32_t DynamicType::BitBound() const {
    if (m_kind != TypeKind::ENUMERATION) {
        WrongKind("BitBound");
    }
    return m_details->bitBound;
}

TypePtr MakePrimitive(TypeKind kind) {
    if (!IsPrimitive(kind)) {
        throw std::runtime_error("Cannot make a primitive type of kind " + std::string(TypeKindName(kind)));
    }
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, kind, PrimitiveName(kind));
    type->m_defaultSize = StorageSize(kind);
    return type;
}

TypePtr MakeString(uint32_t bound) {
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::STRING, "string" + BoundSuffix(bound));
    type->m_details->bound = bound;
    return type;
}

TypePtr MakeWString(uint32_t bound) {
    auto type =
        std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::WSTRING, "wstring" + BoundSuffix(bound));
    type->m_details->bound = bound;
    return type;
}

TypePtr MakeAlias(std::string scopedName, TypePtr related) {
    CheckName(scopedName, scopedName, "alias");
    RequireType(related, scopedName, "the alias");
    const uint32_t chain = related->m_kind == TypeKind::ALIAS ? related->m_details->aliasChain + 1 : 1;
    if (chain > DynamicType::MAX_ALIAS_CHAIN) {
        Refuse(scopedName, "its typedef chain is longer than " + std::to_string(DynamicType::MAX_ALIAS_CHAIN) +
                               " typedefs");
    }
    const uint32_t nesting = Nesting(scopedName, related->m_nesting);
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::ALIAS, std::move(scopedName));
    type->m_nesting = nesting;
    type->m_resolved = related->m_resolved;
    type->m_elementStorageSize = related->m_elementStorageSize;
    type->m_defaultSize = related->m_defaultSize;
    type->m_details->related = std::move(related);
    type->m_details->aliasChain = chain;
    return type;
}

TypePtr MakeArray(TypePtr element, std::vector<uint32_t> dimensions) {
    RequireType(element, "array", "the element");
    std::string name = element->Name();
    uint64_t total = 1;
    for (const uint32_t dimension : dimensions) {
        name += "[" + std::to_string(dimension) + "]";
    }
    if (dimensions.empty()) {
        Refuse(name, "an array needs at least one dimension");
    }
    for (const uint32_t dimension : dimensions) {
        if (dimension == 0) {
            Refuse(name, "an array dimension is 0");
        }
        total *= dimension;
        if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            Refuse(name, "the array has more than 2147483647 elements");
        }
    }
    const uint32_t nesting = Nesting(name, element->m_nesting);
    const uint32_t storage = StorageSize(element->ResolvedKind());
    const uint64_t defaultSize = DefaultSize(name, total * (storage != 0 ? storage : element->m_defaultSize));
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::ARRAY, std::move(name));
    type->m_nesting = nesting;
    type->m_elementStorageSize = storage;
    type->m_defaultSize = defaultSize;
    type->m_details->element = std::move(element);
    type->m_details->dimensions = std::move(dimensions);
    type->m_details->totalCount = static_cast<uint32_t>(total);
    return type;
}

TypePtr MakeSequence(TypePtr element, uint32_t bound) {
    RequireType(element, "sequence", "the element");
    std::string name = "sequence<" + element->Name() + (bound == UNBOUNDED ? "" : ", " + std::to_string(bound)) + ">";
    const uint32_t nesting = Nesting(name, element->m_nesting);
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::SEQUENCE, std::move(name));
    type->m_nesting = nesting;
    type->m_elementStorageSize = StorageSize(element->ResolvedKind());
    type->m_details->element = std::move(element);
    type->m_details->bound = bound;
    return type;
}

namespace {

// A value fits a bit bound of N bits as a signed or an unsigned N-bit number, as a case label fits its
// discriminator. Values go on the wire in 1, 2 or 4 bytes; two different values with the same bits there would be
// read back as one of them.
void CheckEnumeratorsFitBitBound(std::string_view typeName, const std::vector<EnumMember>& enumerators,
                                 uint32_t bitBound) {
    const int64_t smallest = -(int64_t{1} << (bitBound - 1));
    const int64_t largest = (int64_t{1} << bitBound) - 1;
    const uint32_t wireBits = bitBound <= 8 ? 8 : bitBound <= 16 ? 16 : 32;
    const uint64_t wireMask = (uint64_t{1} << wireBits) - 1;
    std::vector<std::pair<uint64_t, const EnumMember*>> byWireValue;
    for (const EnumMember& enumerator : enumerators) {
        if (enumerator.ordinal < smallest || enumerator.ordinal > largest) {
            Refuse(typeName, "enumerator '" + enumerator.name + "' has the value " +
                                 std::to_string(enumerator.ordinal) + ", which does not fit its bit bound " +
                                 std::to_string(bitBound) + " (" + std::to_string(smallest) + " to " +
                                 std::to_string(largest) + ")");
        }
        byWireValue.emplace_back(static_cast<uint64_t>(enumerator.ordinal) & wireMask, &enumerator);
    }
    std::sort(byWireValue.begin(), byWireValue.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < byWireValue.size(); ++i) {
        const EnumMember& first = *byWireValue[i - 1].second;
        const EnumMember& second = *byWireValue[i].second;
        if (byWireValue[i - 1].first == byWireValue[i].first && first.ordinal != second.ordinal) {
            Refuse(typeName, "enumerators '" + first.name + "' (" + std::to_string(first.ordinal) + ") and '" +
                                 second.name + "' (" + std::to_string(second.ordinal) + ") take the same " +
                                 std::to_string(wireBits) + "-bit value on the wire");
        }
    }
}

} // namespace

TypePtr MakeEnum(std::string scopedName, std::vector<EnumMember> enumerators, uint32_t bitBound) {
    CheckName(scopedName, scopedName, "enumeration");
    if (enumerators.empty()) {
        Refuse(scopedName, "an enumeration needs at least one enumerator");
    }
    if (bitBound == 0 || bitBound > 32) {
        Refuse(scopedName, "the bit bound " + std::to_string(bitBound) + " is outside 1 to 32");
    }
    std::vector<std::pair<std::string_view, size_t>> names;
    for (size_t i = 0; i < enumerators.size(); ++i) {
        CheckName(scopedName, enumerators[i].name, "enumerator");
        names.emplace_back(enumerators[i].name, i);
    }
    SortAndCheckUnique(names, scopedName, "enumerator");
    CheckEnumeratorsFitBitBound(scopedName, enumerators, bitBound);
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::ENUMERATION, std::move(scopedName));
    type->m_details->enumerators = std::move(enumerators);
    type->m_details->bitBound = bitBound;
    type->m_defaultSize = StorageSize(TypeKind::ENUMERATION);
    return type;
}

TypePtr MakeStruct(std::string scopedName, TypePtr base, std::vector<StructMember> members,
                   Extensibility extensibility) {
    CheckName(scopedName, scopedName, "structure");
    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::STRUCTURE, std::move(scopedName));
    const std::string& name = type->Name();
    DynamicType::Details& details = *type->m_details;
    details.extensibility = extensibility;

    uint32_t nextId = 0;
    if (base) {
        if (base->ResolvedKind() != TypeKind::STRUCTURE) {
            Refuse(name, "the base type '" + base->Name() + "' is not a structure");
        }
        details.allMembers = base->Resolved().AllMembers();
        if (!details.allMembers.empty()) {
            nextId = details.allMembers.back().id + 1;
        }
        details.base = std::move(base);
    }
    for (auto& member : members) {
        CheckName(name, member.name, "member");
        RequireType(member.type, name, "member", member.name);
        if (member.isKey && member.isOptional) {
            Refuse(name, "key member '" + member.name + "' cannot be optional");
        }
        member.id = AssignId(name, member.name, member.id, nextId);
    }
    uint32_t inner = details.base ? details.base->m_nesting : 0;
    for (const auto& member : members) {
        inner = std::max(inner, member.type->m_nesting);
    }
    type->m_nesting = Nesting(name, inner);
    details.ownMembers = std::move(members);
    details.allMembers.insert(details.allMembers.end(), details.ownMembers.begin(), details.ownMembers.end());

    const auto count = static_cast<uint32_t>(details.allMembers.size());
    for (uint32_t i = 0; i < count; ++i) {
        const StructMember& member = details.allMembers[i];
        details.indexByName.emplace_back(member.name, i + 1);
        details.indexById.emplace_back(member.id, i + 1);
        details.hasKey = details.hasKey || member.isKey;
    }
    SortAndCheckUnique(details.indexByName, name, "member name");
    SortAndCheckUnique(details.indexById, name, "member id");

    // Byte block: values at naturally aligned offsets (at most 8), then one presence byte per optional member.
    uint32_t offset = 0;
    uint32_t children = 0;
    uint64_t childrenSize = 0;
    details.slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        MemberSlot& slot = details.slots[i];
        slot.resolved = &details.allMembers[i].type->Resolved();
        slot.kind = slot.resolved->Kind();
        slot.inBlock = StoredInBlock(slot.kind);
        if (!slot.inBlock) {
            childrenSize += slot.resolved->m_defaultSize;
        }
        if (slot.inBlock) {
            const uint32_t size = StorageSize(slot.kind);
            const uint32_t alignment = std::min<uint32_t>(size, 8);
            offset = (offset + alignment - 1) / alignment * alignment;
            slot.offset = offset;
            offset += size;
        } else {
            slot.offset = children++;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (details.allMembers[i].isOptional) {
            details.slots[i].presenceOffset = offset++;
        }
    }
    type->m_blockSize = offset;
    type->m_childCount = children;
    type->m_defaultSize = DefaultSize(name, offset + childrenSize);
    return type;
}

TypePtr MakeUnion(std::string scopedName, TypePtr discriminator, std::vector<UnionMember> members,
                  Extensibility extensibility) {
    CheckName(scopedName, scopedName, "union");
    RequireType(discriminator, scopedName, "the discriminator");
    const TypeKind discriminatorKind = discriminator->ResolvedKind();
    if (!IsDiscriminatorKind(discriminatorKind)) {
        Refuse(scopedName, "the discriminator type '" + discriminator->Name() + "' of kind " +
                               std::string(TypeKindName(discriminatorKind)) + " cannot discriminate a union");
    }
    if (members.empty()) {
        Refuse(scopedName, "a union needs at least one case");
    }

    auto type = std::make_shared<DynamicType>(DynamicType::Construction{}, TypeKind::UNION, std::move(scopedName));
    const std::string& name = type->Name();
    DynamicType::Details& details = *type->m_details;
    details.extensibility = extensibility;

    uint32_t nextId = 0;
    std::vector<std::pair<uint32_t, size_t>> ids;
    for (size_t position = 0; position < members.size(); ++position) {
        UnionMember& member = members[position];
        CheckName(name, member.name, "case");
        RequireType(member.type, name, "case", member.name);
        member.id = AssignId(name, member.name, member.id, nextId);
        ids.emplace_back(member.id, position);
        if (member.labels.empty() && !member.isDefault) {
            Refuse(name, "case '" + member.name + "' has no label");
        }
        if (member.isDefault) {
            if (details.defaultCase) {
                Refuse(name, "cases '" + members[*details.defaultCase].name + "' and '" + member.name +
                                 "' are both the default case");
            }
            details.defaultCase = position;
        }
        for (const int32_t label : member.labels) {
            if (discriminatorKind == TypeKind::ENUMERATION && !discriminator->Resolved().EnumeratorByOrdinal(label)) {
                Refuse(name, "label " + std::to_string(label) + " of case '" + member.name +
                                 "' is no enumerator of '" + discriminator->Name() + "'");
            }
            if (!DiscriminatorFits(discriminatorKind, label)) {
                Refuse(name, "label " + std::to_string(label) + " of case '" + member.name +
                                 "' does not fit the discriminator type '" + discriminator->Name() + "'");
            }
            details.caseByLabel.emplace_back(WrapDiscriminator(discriminatorKind, label), position);
        }
    }
    uint32_t inner = discriminator->m_nesting;
    for (const auto& member : members) {
        inner = std::max(inner, member.type->m_nesting);
    }
    type->m_nesting = Nesting(name, inner);
    details.cases = std::move(members);
    for (size_t position = 0; position < details.cases.size(); ++position) {
        details.caseByName.emplace_back(details.cases[position].name, position);
    }
    SortAndCheckUnique(details.caseByName, name, "case name");
    SortAndCheckUnique(ids, name, "case id");
    SortAndCheckUnique(details.caseByLabel, name, "case label");
    details.discriminator = std::move(discriminator);
    return type;
}

void ThrowUnsupportedConstruct(std::string_view construct, std::string_view where) {
    throw std::runtime_error("'" + std::string(where) + "' uses a " + std::string(construct) +
                             ", which is not supported: maps, bitsets and bitmasks cannot be represented as dynamic "
                             "types");
}

namespace {

bool SameMembers(const std::vector<StructMember>& a, const std::vector<StructMember>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].id != b[i].id || a[i].isKey != b[i].isKey ||
            a[i].isOptional != b[i].isOptional || !SameType(*a[i].type, *b[i].type)) {
            return false;
        }
    }
    return true;
}

bool SameCases(const std::vector<UnionMember>& a, const std::vector<UnionMember>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].id != b[i].id || a[i].labels != b[i].labels ||
            a[i].isDefault != b[i].isDefault || !SameType(*a[i].type, *b[i].type)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool SameType(const DynamicType& first, const DynamicType& second) {
    const DynamicType& a = first.Resolved();
    const DynamicType& b = second.Resolved();
    if (&a == &b) {
        return true;
    }
    if (a.Kind() != b.Kind()) {
        return false;
    }
    switch (a.Kind()) {
    case TypeKind::STRING:
    case TypeKind::WSTRING:
        return a.Bound() == b.Bound();
    case TypeKind::SEQUENCE:
        return a.Bound() == b.Bound() && SameType(*a.ElementType(), *b.ElementType());
    case TypeKind::ARRAY:
        return a.Dimensions() == b.Dimensions() && SameType(*a.ElementType(), *b.ElementType());
    case TypeKind::ENUMERATION: {
        if (a.Name() != b.Name() || a.BitBound() != b.BitBound()) {
            return false;
        }
        const auto& x = a.Enumerators();
        const auto& y = b.Enumerators();
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const EnumMember& m, const EnumMember& n) {
            return m.name == n.name && m.ordinal == n.ordinal;
        });
    }
    case TypeKind::STRUCTURE:
        return a.Name() == b.Name() && a.GetExtensibility() == b.GetExtensibility() &&
               SameMembers(a.AllMembers(), b.AllMembers());
    case TypeKind::UNION:
        return a.Name() == b.Name() && a.GetExtensibility() == b.GetExtensibility() &&
               SameType(*a.DiscriminatorType(), *b.DiscriminatorType()) &&
               SameCases(a.UnionMembers(), b.UnionMembers());
    default:
        return true; // primitives of the same kind
    }
}

} // namespace platform
