#include "platform/cdr/CdrDecoder.h"

#include "platform/cdr/SamplePrototype.h"
#include "platform/cdr/StructPlan.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace platform {

using cdr_rules::Form;

namespace {

struct MemberHeader {
    uint32_t id;
    size_t length;
    bool mustUnderstand;
    bool extended; // XCDR1: read from PID_EXTENDED's 32-bit id and length
};

// One member header, aligned to 4: an XCDR1 parameter header (short or extended) or an XCDR2 EMHEADER. An extended
// header must say 8 bytes and a NEXTINT count must fit the bytes left; the member's length is checked by the region
// that the caller opens over it (or the skip past it).
MemberHeader ReadMemberHeader(CdrReader& reader, CdrVersion version) {
    reader.Align(4);
    if (version == CdrVersion::XCDR2) {
        const uint32_t header = reader.Read<uint32_t>();
        const uint32_t code = cdr_rules::EmLengthCode(header);
        MemberHeader member{header & cdr_rules::EM_ID_MASK, 0, (header & cdr_rules::EM_MUST_UNDERSTAND) != 0, false};
        if (code <= 3) {
            member.length = size_t{1} << code;
        } else if (code == 4) {
            member.length = reader.Read<uint32_t>();
        } else {
            // NEXTINT is the member's own first word (a length or element count) and stays part of it.
            const uint32_t next = reader.Read<uint32_t>();
            reader.Seek(reader.Position() - 4);
            const size_t unit = code == 5 ? 1 : code == 6 ? 4 : 8;
            if (next > (reader.Remaining() - 4) / unit) {
                reader.Fail("member id " + std::to_string(member.id) + " claims " + std::to_string(next) +
                            " units of " + std::to_string(unit) + " bytes, past the end (" +
                            std::to_string(reader.Remaining()) + " bytes left)");
            }
            member.length = 4 + next * unit;
        }
        return member;
    }
    const uint16_t pid = reader.Read<uint16_t>();
    const uint16_t length = reader.Read<uint16_t>();
    if ((pid & cdr_rules::PID_ID_MASK) == cdr_rules::PID_EXTENDED) {
        if (length != 8) {
            reader.Fail("extended parameter header with length " + std::to_string(length) + " instead of 8");
        }
        const uint32_t extended = reader.Read<uint32_t>();
        const uint32_t fullLength = reader.Read<uint32_t>();
        return MemberHeader{extended & cdr_rules::EXTENDED_ID_MASK, fullLength,
                            (extended & cdr_rules::EXTENDED_MUST_UNDERSTAND) != 0, true};
    }
    return MemberHeader{static_cast<uint16_t>(pid & cdr_rules::PID_ID_MASK), length,
                        (pid & cdr_rules::PID_MUST_UNDERSTAND) != 0, false};
}

std::string JoinPath(const std::vector<std::string>& path) {
    std::string joined;
    for (const std::string& part : path) {
        if (!joined.empty() && part.front() != '[') {
            joined += '.';
        }
        joined += part;
    }
    return joined;
}

std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// Runs `decode`, adding `part` to the member path of a CdrError that leaves it.
template <class F>
void InMember(const std::string& part, F&& decode) {
    try {
        decode();
    } catch (CdrError& error) {
        error.PrependPath(part);
        throw;
    }
}

// DataRef keeps its node to itself; the codec, part of the same layer, writes the node's storage directly.
class NodeAccess : public DataRef {
public:
    explicit NodeAccess(const DataRef& ref) : DataRef(ref) {}
    DataNode& Node() const { return MutableNode(); }
};

DataNode& RootNode(DynamicData& data) { return NodeAccess(data.Ref()).Node(); }

// A decoded sample starts as the type's default value, which holds every array in full. Defaults up to this size are
// built whatever the payload: a key-only payload or an older version of an appendable type leaves members at their
// defaults.
constexpr uint64_t ALWAYS_BUILT_DEFAULT = uint64_t{1} << 20;
// A value takes at most this many bytes of storage per byte on the wire (an 8-bit enumeration is stored in 4).
constexpr uint64_t STORAGE_PER_WIRE_BYTE = 4;

// Refuses, before the default is allocated, a payload too short to carry what a larger default holds.
void CheckDefaultFits(const DynamicType& type, size_t payloadSize) {
    const uint64_t size = type.DefaultSize();
    const uint64_t left = payloadSize - 4;
    if (size > ALWAYS_BUILT_DEFAULT && size > left * STORAGE_PER_WIRE_BYTE) {
        throw CdrError("its values take " + std::to_string(size) + " bytes, which run past the end (" +
                           std::to_string(left) + " bytes left)",
                       4);
    }
}

// An enumeration value read from `wire` bytes as a signed number, or the same bits read as unsigned when only that
// value is declared: a bit bound of 8 holds 200 as well as -56 in one octet, and MakeEnum refuses enumerations that
// declare both.
int32_t DeclaredOrdinal(const DynamicType& type, int32_t value, uint32_t wire) {
    if (wire >= 4 || type.EnumeratorByOrdinal(value) != nullptr) {
        return value;
    }
    const int32_t unsignedValue = wire == 1 ? static_cast<uint8_t>(value) : static_cast<uint16_t>(value);
    return type.EnumeratorByOrdinal(unsignedValue) != nullptr ? unsignedValue : value;
}

} // namespace

DynamicData CdrDecoder::Decode(const TypePtr& type, std::span<const std::byte> payload, bool keyOnly) {
    const DynamicType& resolved = type->Resolved();
    StructPlan::Trim();
    const auto what = [&] { return std::string(keyOnly ? "the key of a '" : "a '") + type->Name() + "' sample"; };
    try {
        if (payload.size() < 4) {
            throw CdrError("the payload has " + std::to_string(payload.size()) +
                               " bytes, fewer than its 4-byte encapsulation header",
                           0);
        }
        const uint16_t id = static_cast<uint16_t>((std::to_integer<unsigned>(payload[0]) << 8) |
                                                  std::to_integer<unsigned>(payload[1]));
        const Encapsulation* encapsulation = FindEncapsulation(id);
        if (encapsulation == nullptr) {
            throw CdrError("unknown encapsulation id " + Hex4(id), 0);
        }
        CheckDefaultFits(resolved, payload.size());
        const bool aggregate = resolved.Kind() == TypeKind::STRUCTURE || resolved.Kind() == TypeKind::UNION;
        if (keyOnly && aggregate && encapsulation->version == CdrVersion::XCDR2 &&
            encapsulation->layout != CdrLayout::PLAIN) {
            // Cyclone DDS writes XCDR2 key payloads as the bare key members; others write the key holder in the
            // type's own form. The bare form is taken when it accounts for the payload up to its end padding.
            try {
                CdrDecoder plain(payload, *encapsulation, true, true);
                DynamicData data = SamplePrototype::NewSample(type);
                plain.DecodeTop(RootNode(data), resolved, *encapsulation);
                if (plain.m_reader.Remaining() <= 3) {
                    return data;
                }
            } catch (const std::runtime_error&) {
                // not the bare form: decode the key holder below
            }
        }
        CdrDecoder decoder(payload, *encapsulation, keyOnly, false);
        DynamicData data = SamplePrototype::NewSample(type);
        decoder.DecodeTop(RootNode(data), resolved, *encapsulation);
        return data;
    } catch (const CdrError& error) {
        std::string message = "Cannot decode " + what() + " from CDR: ";
        if (!error.Path().empty()) {
            message += "member '" + JoinPath(error.Path()) + "': ";
        }
        message += error.Reason() + " at byte offset " + std::to_string(error.Offset());
        throw CdrError(std::move(message), error.Reason(), error.Offset());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("Cannot decode " + what() + " from CDR: " + error.what());
    }
}

CdrDecoder::CdrDecoder(std::span<const std::byte> payload, const Encapsulation& encapsulation, bool keyOnly,
                       bool plainKey)
    : m_reader(payload, encapsulation.littleEndian, encapsulation.MaxAlignment(), 4), m_version(encapsulation.version),
      m_keyOnly(keyOnly), m_plainKey(plainKey) {
    m_reader.Seek(4);
}

void CdrDecoder::DecodeTop(DataNode& node, const DynamicType& type, const Encapsulation& encapsulation) {
    const TypeKind kind = type.Kind();
    if (kind != TypeKind::STRUCTURE && kind != TypeKind::UNION) {
        DecodeValue(node, type);
        return;
    }
    Form form = cdr_rules::FormOf(encapsulation.layout);
    if (m_plainKey) {
        form = Form::PLAIN;
    } else if (cdr_rules::FormOf(type, m_version) == Form::PARAMETER_LIST && form != Form::PARAMETER_LIST) {
        // A mutable type's members cannot be told apart without their headers.
        m_reader.Fail("encapsulation " + std::string(encapsulation.name) + " does not fit the mutable type '" +
                      type.Name() + "'");
    }
    if (kind == TypeKind::STRUCTURE) {
        DecodeStruct(node, type, form);
    } else {
        DecodeUnion(node, type, form);
    }
}

Form CdrDecoder::FormFor(const DynamicType& aggregate) const {
    return m_plainKey ? Form::PLAIN : cdr_rules::FormOf(aggregate, m_version);
}

void CdrDecoder::DecodeValue(DataNode& node, const DynamicType& type) {
    switch (type.Kind()) {
    case TypeKind::STRING:
        DecodeString(node, type);
        break;
    case TypeKind::WSTRING:
        DecodeWString(node, type);
        break;
    case TypeKind::STRUCTURE:
        DecodeStruct(node, type, FormFor(type));
        break;
    case TypeKind::UNION:
        DecodeUnion(node, type, FormFor(type));
        break;
    case TypeKind::ARRAY:
        DecodeArray(node, type);
        break;
    case TypeKind::SEQUENCE:
        DecodeSequence(node, type);
        break;
    default:
        ReadStored(type, node.bytes.Data()); // a primitive node (a union case) holds its value at offset 0
    }
}

// ---- structures ----

void CdrDecoder::DecodeStruct(DataNode& node, const DynamicType& type, Form form, const StructPlan* known) {
    if (form == Form::PARAMETER_LIST) {
        DecodeMutableMembers(node, type);
    } else {
        // A longer (newer) version's extra members are skipped when the region closes.
        std::optional<CdrReader::Region> delimited;
        if (form == Form::DELIMITED) {
            delimited.emplace(m_reader, m_reader.Read<uint32_t>());
        }
        const StructPlan& plan = known != nullptr ? *known : StructPlan::For(type);
        const bool keyed = m_keyOnly && plan.HasKey();
        const MemberStep* step = plan.Steps().data();
        const MemberStep* const end = step + plan.Steps().size();
        // The structure's byte block keeps its place while members are decoded (children are separate nodes).
        std::byte* const block = node.bytes.Data();
        try {
            if (!keyed && form == Form::PLAIN) {
                for (; step != end; ++step) {
                    if (step->copySize != 0) {
                        m_reader.ReadPrimitiveTo(block + step->offset, step->copySize);
                    } else if (step->boolean) {
                        block[step->offset] = m_reader.Read<uint8_t>() != 0 ? std::byte{1} : std::byte{0};
                    } else if (step->text) {
                        DecodeString(node.children[step->offset], *step->resolved);
                    } else {
                        DecodeMember(node, *step);
                    }
                }
            } else {
                for (; step != end; ++step) {
                    if (keyed && !step->key) {
                        continue;
                    }
                    // A shorter (older) version of an appendable type leaves the members it lacks at their defaults.
                    if (form == Form::DELIMITED && m_reader.AtEnd()) {
                        break;
                    }
                    DecodeMember(node, *step);
                }
            }
        } catch (CdrError& error) {
            error.PrependPath(step->member->name);
            throw;
        }
    }
}

void CdrDecoder::DecodeMember(DataNode& node, const MemberStep& step) {
    if (step.optional) {
        if (m_version == CdrVersion::XCDR2) {
            if (m_reader.Read<uint8_t>() == 0) {
                return;
            }
        } else {
            // XCDR1: a parameter header whose length is 0 when the member is absent.
            const size_t length = ReadMemberHeader(m_reader, m_version).length;
            if (length != 0) {
                DecodeMemberIn(node, step, length, true);
            }
            return;
        }
    }
    DecodeMemberValue(node, step);
}

void CdrDecoder::DecodeMemberValue(DataNode& node, const MemberStep& step) {
    if (step.copySize != 0) {
        m_reader.ReadPrimitiveTo(node.bytes.Data() + step.offset, step.copySize);
    } else if (step.inBlock) {
        ReadStored(*step.resolved, node.bytes.Data() + step.offset);
    } else if (step.resolved->Kind() == TypeKind::STRUCTURE) {
        if (step.nested == nullptr) {
            step.nested = &StructPlan::For(*step.resolved);
        }
        const Form form = m_plainKey ? Form::PLAIN : step.forms[static_cast<int>(m_version) - 1];
        DecodeStruct(node.children[step.offset], *step.resolved, form, step.nested);
    } else {
        DecodeValue(node.children[step.offset], *step.resolved);
    }
    if (step.presenceOffset != MemberSlot::NO_PRESENCE) {
        node.bytes.Data()[step.presenceOffset] = std::byte{1};
    }
}

void CdrDecoder::DecodeMemberIn(DataNode& node, const MemberStep& step, size_t length, bool resetOrigin) {
    const CdrReader::Region region(m_reader, length, resetOrigin); // XCDR1 aligns a parameter's value from its start
    DecodeMemberValue(node, step);
}

// The next member header of a mutable aggregate, or none at the end of its list. Skips PID_IGNORE entries.
static std::optional<MemberHeader> NextMemberHeader(CdrReader& reader, CdrVersion version) {
    for (;;) {
        const size_t padding = (4 - ((reader.Position() - reader.Origin()) & 3)) & 3;
        if (reader.Remaining() <= padding) {
            return std::nullopt; // the list ends with its enclosing region
        }
        const MemberHeader header = ReadMemberHeader(reader, version);
        if (version == CdrVersion::XCDR1 && !header.extended) {
            if (header.id == cdr_rules::PID_LIST_END) {
                return std::nullopt;
            }
            if (header.id == cdr_rules::PID_IGNORE) {
                reader.Skip(header.length);
                continue;
            }
        }
        return header;
    }
}

void CdrDecoder::DecodeMutableMembers(DataNode& node, const DynamicType& type) {
    std::optional<CdrReader::Region> delimited;
    if (m_version == CdrVersion::XCDR2) {
        delimited.emplace(m_reader, m_reader.Read<uint32_t>());
    }
    const StructPlan& plan = StructPlan::For(type);
    while (const std::optional<MemberHeader> header = NextMemberHeader(m_reader, m_version)) {
        const std::optional<uint32_t> index = type.IndexOfId(header->id);
        const MemberStep* step = index ? &plan.Steps()[*index - 1] : nullptr;
        if (step == nullptr || (m_keyOnly && plan.HasKey() && !step->key)) {
            // Members of a newer version of the type are skipped, unless the writer marked them must-understand.
            if (header->mustUnderstand && step == nullptr) {
                m_reader.Fail("unknown member id " + std::to_string(header->id) + " is marked must-understand");
            }
            m_reader.Skip(header->length);
            continue;
        }
        InMember(step->member->name,
                 [&] { DecodeMemberIn(node, *step, header->length, m_version == CdrVersion::XCDR1); });
    }
}

// ---- unions ----

void CdrDecoder::DecodeUnion(DataNode& node, const DynamicType& type, Form form) {
    const DynamicType& discriminator = type.DiscriminatorType()->Resolved();
    DataRef ref(node);
    std::optional<CdrReader::Region> delimited;
    if (form != Form::PLAIN && m_version == CdrVersion::XCDR2) {
        delimited.emplace(m_reader, m_reader.Read<uint32_t>());
    }
    if (form == Form::PARAMETER_LIST) {
        // Mutable union: the discriminator, then the selected case, each behind its member header.
        InMember("discriminator", [&] {
            const std::optional<MemberHeader> header = NextMemberHeader(m_reader, m_version);
            if (!header) {
                m_reader.Fail("the mutable union has no discriminator");
            }
            const CdrReader::Region region(m_reader, header->length, true);
            ref.SetDiscriminator(ReadDiscriminator(discriminator));
        });
        if (ref.SelectedMember() != nullptr) {
            if (const std::optional<MemberHeader> header = NextMemberHeader(m_reader, m_version)) {
                const CdrReader::Region region(m_reader, header->length, true);
                DecodeUnionCase(node);
            }
        }
        if (m_version == CdrVersion::XCDR1) {
            while (const std::optional<MemberHeader> header = NextMemberHeader(m_reader, m_version)) {
                m_reader.Skip(header->length);
            }
        }
    } else {
        InMember("discriminator", [&] { ref.SetDiscriminator(ReadDiscriminator(discriminator)); });
        DecodeUnionCase(node);
    }
}

void CdrDecoder::DecodeUnionCase(DataNode& node) {
    const UnionMember* selected = DataView(node).SelectedMember();
    if (selected == nullptr) {
        return; // no label matches and there is no default case: the union carries no value
    }
    // The selected case is the union node's only child.
    InMember(selected->name, [&] { DecodeValue(node.children.front(), selected->type->Resolved()); });
}

// ---- collections ----

void CdrDecoder::DecodeArray(DataNode& node, const DynamicType& type) {
    const DynamicType& element = type.ElementType()->Resolved();
    const uint32_t count = type.TotalElementCount();
    if (cdr_rules::ElementsDelimited(element, m_version)) {
        const CdrReader::Region region(m_reader, m_reader.Read<uint32_t>());
        DecodeElements(node, element, count);
    } else {
        DecodeElements(node, element, count);
    }
}

void CdrDecoder::DecodeSequence(DataNode& node, const DynamicType& type) {
    const DynamicType& element = type.ElementType()->Resolved();
    std::optional<CdrReader::Region> delimited;
    if (cdr_rules::ElementsDelimited(element, m_version)) {
        delimited.emplace(m_reader, m_reader.Read<uint32_t>());
    }
    const uint32_t count = m_reader.Read<uint32_t>();
    if (count > type.Bound()) {
        m_reader.Fail("sequence length " + std::to_string(count) + " exceeds the bound " +
                      std::to_string(type.Bound()));
    }
    // Checked before anything is allocated: every element takes at least this many bytes.
    const uint32_t minimum = std::max<uint32_t>(1, cdr_rules::MinimumWireSize(element, m_version));
    if (count > m_reader.Remaining() / minimum) {
        m_reader.Fail("sequence length " + std::to_string(count) + " needs at least " +
                      std::to_string(uint64_t{count} * minimum) + " bytes, " + std::to_string(m_reader.Remaining()) +
                      " left");
    }
    if (cdr_rules::WireSize(element) == 0) {
        DataRef(node).ResizeSequence(count);
    }
    DecodeElements(node, element, count);
}

void CdrDecoder::DecodeElements(DataNode& node, const DynamicType& element, uint32_t count) {
    if (cdr_rules::WireSize(element) != 0) {
        DecodePrimitiveElements(node, element, count);
        return;
    }
    uint32_t index = 0;
    try {
        if (element.Kind() == TypeKind::STRUCTURE) {
            const StructPlan& plan = StructPlan::For(element); // one look-up for all elements
            const Form form = FormFor(element);
            for (; index < count; ++index) {
                DecodeStruct(node.children[index], element, form, &plan);
            }
        } else {
            for (; index < count; ++index) {
                DecodeValue(node.children[index], element);
            }
        }
    } catch (CdrError& error) {
        error.PrependPath("[" + std::to_string(index) + "]");
        throw;
    }
}

void CdrDecoder::DecodePrimitiveElements(DataNode& node, const DynamicType& element, uint32_t count) {
    if (count == 0) {
        return; // no padding is written before zero elements
    }
    const uint32_t wire = cdr_rules::WireSize(element);
    m_reader.Align(wire > 8 ? 8 : wire);
    if (count > m_reader.Remaining() / wire) {
        m_reader.Fail(std::to_string(count) + " elements of " + std::to_string(wire) + " bytes run past the end (" +
                      std::to_string(m_reader.Remaining()) + " bytes left)");
    }
    const size_t start = m_reader.Position();
    const std::span<const std::byte> bytes = m_reader.ReadBytes(size_t{count} * wire);
    DataRef ref(node);
    if (wire == StorageSize(element.Kind())) {
        // Same width on the wire and in storage: one copy, swapped afterwards when the byte orders differ.
        ref.AssignPrimitiveBytes(bytes);
        if (m_reader.NeedsSwap() && wire > 1) {
            SwapElements(node.bytes.Data(), count, wire);
        }
    } else {
        // Enumerations with a bit bound of 8 or 16 widen to their 32-bit storage.
        std::vector<int32_t> ordinals(count);
        for (uint32_t i = 0; i < count; ++i) {
            const std::byte* at = bytes.data() + size_t{i} * wire;
            if (wire == 1) {
                ordinals[i] = static_cast<int8_t>(std::to_integer<uint8_t>(*at));
            } else {
                int16_t v;
                std::memcpy(&v, at, 2);
                ordinals[i] = m_reader.NeedsSwap() ? SwapBytes(v) : v;
            }
            ordinals[i] = DeclaredOrdinal(element, ordinals[i], wire);
        }
        ref.AssignPrimitives(std::span<const int32_t>(ordinals));
    }
    if (element.Kind() == TypeKind::ENUMERATION) {
        const std::span<const int32_t> ordinals = ref.PrimitiveElements<int32_t>();
        for (size_t i = 0; i < ordinals.size(); ++i) {
            if (element.EnumeratorByOrdinal(ordinals[i]) == nullptr) {
                throw CdrError("value " + std::to_string(ordinals[i]) + " is not an enumerator of '" +
                                   element.Name() + "'",
                               start + i * wire);
            }
        }
    }
}

// ---- texts and primitives ----

void CdrDecoder::DecodeString(DataNode& node, const DynamicType& type) {
    const uint32_t length = m_reader.Read<uint32_t>();
    if (length > m_reader.Remaining()) {
        m_reader.Fail("string length " + std::to_string(length) + " runs past the end (" +
                      std::to_string(m_reader.Remaining()) + " bytes left)");
    }
    const std::span<const std::byte> bytes = m_reader.ReadBytes(length);
    // The length counts the terminating NUL; a length of 0 is read as an empty string too.
    uint32_t text = length;
    if (text != 0 && bytes[text - 1] == std::byte{0}) {
        --text;
    }
    if (text > type.Bound()) {
        m_reader.Fail("string of " + std::to_string(text) + " characters exceeds the bound " +
                      std::to_string(type.Bound()));
    }
    node.bytes.ResizeUninitialized(text); // stored as its bytes, without terminator
    if (text != 0) {
        std::memcpy(node.bytes.Data(), bytes.data(), text);
    }
}

void CdrDecoder::DecodeWString(DataNode& node, const DynamicType& type) {
    // Length in bytes, UTF-16 code units without terminator (DDS-XTypes 1.3, 7.4.3.5.3).
    const uint32_t length = m_reader.Read<uint32_t>();
    if (length > m_reader.Remaining()) {
        m_reader.Fail("wide string length " + std::to_string(length) + " runs past the end (" +
                      std::to_string(m_reader.Remaining()) + " bytes left)");
    }
    if (length % 2 != 0) {
        m_reader.Fail("wide string length " + std::to_string(length) + " is not a whole number of UTF-16 units");
    }
    if (length / 2 > type.Bound()) {
        m_reader.Fail("wide string of " + std::to_string(length / 2) + " units exceeds the bound " +
                      std::to_string(type.Bound()));
    }
    const std::span<const std::byte> bytes = m_reader.ReadBytes(length);
    node.bytes.ResizeUninitialized(length); // stored as native UTF-16 units
    if (length != 0) {
        std::memcpy(node.bytes.Data(), bytes.data(), length);
        if (m_reader.NeedsSwap()) {
            SwapElements(node.bytes.Data(), length / 2, 2);
        }
    }
}

int32_t CdrDecoder::ReadEnum(const DynamicType& type) {
    const size_t at = m_reader.Position();
    const uint32_t wire = cdr_rules::WireSize(type);
    int32_t ordinal = 0;
    switch (wire) {
    case 1:
        ordinal = m_reader.Read<int8_t>();
        break;
    case 2:
        ordinal = m_reader.Read<int16_t>();
        break;
    default:
        ordinal = m_reader.Read<int32_t>();
    }
    ordinal = DeclaredOrdinal(type, ordinal, wire);
    if (type.EnumeratorByOrdinal(ordinal) == nullptr) {
        throw CdrError("value " + std::to_string(ordinal) + " is not an enumerator of '" + type.Name() + "'", at);
    }
    return ordinal;
}

int64_t CdrDecoder::ReadDiscriminator(const DynamicType& type) {
    switch (type.Kind()) {
    case TypeKind::BOOLEAN:
        return m_reader.Read<uint8_t>() != 0 ? 1 : 0;
    case TypeKind::BYTE:
    case TypeKind::CHAR8:
        return m_reader.Read<uint8_t>();
    case TypeKind::INT16:
        return m_reader.Read<int16_t>();
    case TypeKind::UINT16:
    case TypeKind::CHAR16:
        return m_reader.Read<uint16_t>();
    case TypeKind::INT32:
        return m_reader.Read<int32_t>();
    case TypeKind::UINT32:
        return m_reader.Read<uint32_t>();
    case TypeKind::INT64:
        return m_reader.Read<int64_t>();
    case TypeKind::UINT64:
        return static_cast<int64_t>(m_reader.Read<uint64_t>());
    case TypeKind::ENUMERATION:
        return ReadEnum(type);
    default:
        m_reader.Fail("discriminator type '" + type.Name() + "' cannot be decoded");
    }
}

template <class T>
static void Store(std::byte* at, T value) {
    std::memcpy(at, &value, sizeof(T));
}

void CdrDecoder::ReadStored(const DynamicType& type, std::byte* at) {
    switch (type.Kind()) {
    case TypeKind::BOOLEAN:
        Store<uint8_t>(at, m_reader.Read<uint8_t>() != 0 ? 1 : 0);
        break;
    case TypeKind::BYTE:
    case TypeKind::CHAR8:
        Store(at, m_reader.Read<uint8_t>());
        break;
    case TypeKind::INT16:
    case TypeKind::UINT16:
    case TypeKind::CHAR16:
        Store(at, m_reader.Read<uint16_t>());
        break;
    case TypeKind::INT32:
    case TypeKind::UINT32:
    case TypeKind::FLOAT32:
        Store(at, m_reader.Read<uint32_t>());
        break;
    case TypeKind::INT64:
    case TypeKind::UINT64:
    case TypeKind::FLOAT64:
        Store(at, m_reader.Read<uint64_t>());
        break;
    case TypeKind::FLOAT128:
        m_reader.Align(8);
        Store(at, m_reader.ReadUnaligned<std::array<std::byte, 16>>());
        break;
    case TypeKind::ENUMERATION:
        Store(at, ReadEnum(type));
        break;
    default:
        m_reader.Fail("type '" + type.Name() + "' of kind " + std::string(TypeKindName(type.Kind())) +
                      " cannot be decoded");
    }
}

} // namespace platform
