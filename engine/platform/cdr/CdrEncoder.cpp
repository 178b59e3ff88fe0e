#include "platform/cdr/CdrEncoder.h"

#include "platform/data/DataNode.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

using cdr_rules::Form;

namespace {

// XCDR2 length code of a mutable member's EMHEADER: 0-3 for values of 1 to 8 bytes, 5-7 when the value starts with
// its own length or element count (strings, sequences of primitives), 4 with a separate NEXTINT otherwise.
uint32_t LengthCode(const DynamicType& type) {
    switch (cdr_rules::WireSize(type)) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        break;
    }
    if (type.Kind() == TypeKind::STRING) {
        return 5;
    }
    if (type.Kind() == TypeKind::SEQUENCE) {
        switch (cdr_rules::WireSize(type.ElementType()->Resolved())) {
        case 1:
            return 5;
        case 4:
            return 6;
        case 8:
            return 7;
        default:
            break;
        }
    }
    return 4;
}

} // namespace

CdrEncoder::CdrEncoder(CdrVersion version, bool littleEndian, size_t origin, bool keyOnly)
    : m_writer(littleEndian, version == CdrVersion::XCDR1 ? 8u : 4u, origin), m_version(version), m_keyOnly(keyOnly) {}

std::vector<std::byte> CdrEncoder::Encode(const DataView& data, const Encapsulation& encapsulation) {
    const DynamicType& type = data.Type();
    CdrEncoder encoder(encapsulation.version, encapsulation.littleEndian, 4, false);
    encoder.m_writer.Reserve(256);
    encoder.m_writer.WriteUnaligned<uint8_t>(static_cast<uint8_t>(encapsulation.id >> 8));
    encoder.m_writer.WriteUnaligned<uint8_t>(static_cast<uint8_t>(encapsulation.id & 0xff));
    encoder.m_writer.WriteZeros(2);
    const Form form = cdr_rules::FormOf(encapsulation.layout);
    if ((type.Kind() == TypeKind::STRUCTURE || type.Kind() == TypeKind::UNION) &&
        cdr_rules::FormOf(type, encapsulation.version) == Form::PARAMETER_LIST && form != Form::PARAMETER_LIST) {
        throw std::runtime_error("Cannot encode a '" + type.Name() + "' sample as " + std::string(encapsulation.name) +
                                 ": a mutable type needs a parameter-list encapsulation");
    }
    if (encapsulation.version == CdrVersion::XCDR1 && form == Form::DELIMITED) {
        throw std::runtime_error("Cannot encode as " + std::string(encapsulation.name) + ": XCDR1 has no DHEADER");
    }
    encoder.EncodeTop(data, type, form);
    // The payload ends on a 4-byte boundary; the options' last two bits count the padding (DDS-XTypes 7.6.3.1.2).
    std::vector<std::byte> bytes = encoder.m_writer.Take();
    const size_t padding = (4 - bytes.size() % 4) % 4;
    bytes.resize(bytes.size() + padding, std::byte{0});
    bytes[3] = static_cast<std::byte>(padding);
    return bytes;
}

std::vector<std::byte> CdrEncoder::EncodeKeyStream(const DataView& data) {
    CdrEncoder encoder(CdrVersion::XCDR2, false, 0, true);
    encoder.EncodeTop(data, data.Type(), Form::PLAIN);
    return encoder.m_writer.Take();
}

bool CdrEncoder::OnWire(const DynamicType& structure, const StructMember& member) const {
    return !m_keyOnly || member.isKey || !structure.HasKey();
}

Form CdrEncoder::FormFor(const DynamicType& aggregate) const {
    return m_keyOnly ? Form::PLAIN : cdr_rules::FormOf(aggregate, m_version);
}

void CdrEncoder::EncodeTop(const DataView& value, const DynamicType& type, Form form) {
    if (type.Kind() == TypeKind::STRUCTURE) {
        EncodeStruct(value, type, form);
    } else if (type.Kind() == TypeKind::UNION) {
        EncodeUnion(value, type, form);
    } else {
        EncodeValue(value, type);
    }
}

void CdrEncoder::EncodeValue(const DataView& value, const DynamicType& type) {
    switch (type.Kind()) {
    case TypeKind::STRING:
        EncodeString(value);
        break;
    case TypeKind::WSTRING:
        EncodeWString(value);
        break;
    case TypeKind::STRUCTURE:
        EncodeStruct(value, type, FormFor(type));
        break;
    case TypeKind::UNION:
        EncodeUnion(value, type, FormFor(type));
        break;
    case TypeKind::ARRAY:
        EncodeArray(value, type);
        break;
    case TypeKind::SEQUENCE:
        EncodeSequence(value, type);
        break;
    default:
        WritePrimitive(type, [&]<class T>() { return value.As<T>(); });
    }
}

// ---- structures ----

void CdrEncoder::EncodeStruct(const DataView& value, const DynamicType& type, Form form) {
    const uint32_t count = type.MemberCount();
    std::optional<CdrWriter::Region> delimited;
    if (form == Form::DELIMITED || (form == Form::PARAMETER_LIST && m_version == CdrVersion::XCDR2)) {
        delimited.emplace(m_writer);
    }
    for (uint32_t index = 1; index <= count; ++index) {
        const StructMember& member = type.MemberAt(index);
        if (!OnWire(type, member)) {
            continue;
        }
        if (form != Form::PARAMETER_LIST) {
            EncodeMember(value, type, index);
        } else if (value.MemberExists(index)) {
            if (m_version == CdrVersion::XCDR2) {
                EncodeEmMember(value, type, index, member.id, member.isKey);
            } else {
                EncodeParameter(value, type, index, member.id, member.isKey);
            }
        }
    }
    if (form == Form::PARAMETER_LIST && m_version == CdrVersion::XCDR1) {
        m_writer.Align(4);
        m_writer.Write<uint16_t>(cdr_rules::PID_LIST_END | cdr_rules::PID_MUST_UNDERSTAND);
        m_writer.Write<uint16_t>(0);
    }
}

void CdrEncoder::EncodeMember(const DataView& value, const DynamicType& type, uint32_t index) {
    const StructMember& member = type.MemberAt(index);
    if (member.isOptional) {
        const bool present = value.MemberExists(index);
        if (m_version == CdrVersion::XCDR2) {
            m_writer.Write<uint8_t>(present ? 1 : 0);
            if (present) {
                WriteMemberValue(value, type, index);
            }
        } else if (present) {
            EncodeParameter(value, type, index, member.id, false);
        } else {
            m_writer.Align(4);
            m_writer.Write<uint16_t>(static_cast<uint16_t>(member.id < cdr_rules::PID_EXTENDED ? member.id : 0));
            m_writer.Write<uint16_t>(0);
        }
        return;
    }
    WriteMemberValue(value, type, index);
}

void CdrEncoder::WriteMemberValue(const DataView& value, const DynamicType& type, uint32_t index) {
    const MemberSlot& slot = type.SlotAt(index);
    if (slot.inBlock) {
        WritePrimitive(*slot.resolved, [&]<class T>() { return value.Get<T>(index); });
    } else {
        EncodeValue(value.Loan(index), *slot.resolved);
    }
}

// XCDR1 parameter: header (extended when the id or the length does not fit 16 bits), the value aligned from its own
// start, padded to a multiple of 4 as RTI Connext expects.
void CdrEncoder::EncodeParameter(const DataView& value, const DynamicType& type, uint32_t index, uint32_t id,
                                 bool key) {
    EncodeXcdr1Parameter(id, key, [&] { WriteMemberValue(value, type, index); });
}

template <class Write>
void CdrEncoder::EncodeXcdr1Parameter(uint32_t id, bool key, Write&& write) {
    m_writer.Align(4);
    const bool extended = id >= cdr_rules::PID_EXTENDED;
    const size_t header = m_writer.Position();
    if (extended) {
        m_writer.Write<uint16_t>(cdr_rules::PID_EXTENDED | cdr_rules::PID_MUST_UNDERSTAND);
        m_writer.Write<uint16_t>(8);
        m_writer.Write<uint32_t>((id & cdr_rules::EXTENDED_ID_MASK) | (key ? cdr_rules::EXTENDED_MUST_UNDERSTAND : 0));
        m_writer.Write<uint32_t>(0);
    } else {
        m_writer.Write<uint16_t>(static_cast<uint16_t>(id | (key ? cdr_rules::PID_MUST_UNDERSTAND : 0)));
        m_writer.Write<uint16_t>(0);
    }
    const size_t start = m_writer.Position();
    const size_t origin = m_writer.Origin();
    m_writer.SetOrigin(start);
    write();
    m_writer.Align(4);
    m_writer.SetOrigin(origin);
    const size_t length = m_writer.Position() - start;
    if (extended) {
        m_writer.PatchUInt32(header + 8, static_cast<uint32_t>(length));
    } else if (length <= 0xFFFF) {
        m_writer.PatchUInt16(header + 2, static_cast<uint16_t>(length));
    } else {
        // Too long for the short header: insert the extended header's 8 bytes. The value is aligned from its own
        // start, so moving it keeps it valid.
        std::vector<std::byte>& bytes = m_writer.Bytes();
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(start), 8, std::byte{0});
        m_writer.PatchUInt16(header, cdr_rules::PID_EXTENDED | cdr_rules::PID_MUST_UNDERSTAND);
        m_writer.PatchUInt16(header + 2, 8);
        m_writer.PatchUInt32(header + 4,
                             (id & cdr_rules::EXTENDED_ID_MASK) | (key ? cdr_rules::EXTENDED_MUST_UNDERSTAND : 0));
        m_writer.PatchUInt32(header + 8, static_cast<uint32_t>(length));
    }
}

void CdrEncoder::EncodeEmMember(const DataView& value, const DynamicType& type, uint32_t index, uint32_t id,
                                bool key) {
    const DynamicType& memberType = *type.SlotAt(index).resolved;
    const uint32_t code = LengthCode(memberType);
    m_writer.Align(4);
    m_writer.Write<uint32_t>((key ? cdr_rules::EM_MUST_UNDERSTAND : 0) | (code << 28) | (id & cdr_rules::EM_ID_MASK));
    std::optional<CdrWriter::Region> nextInt; // code 4: the value's length follows the header
    if (code == 4) {
        nextInt.emplace(m_writer);
    }
    WriteMemberValue(value, type, index);
}

// ---- unions ----

void CdrEncoder::EncodeUnion(const DataView& value, const DynamicType& type, Form form) {
    const DynamicType& discriminatorType = type.DiscriminatorType()->Resolved();
    // A union never set goes with a discriminator that selects a case, at that case's default value.
    const std::optional<int64_t> assigned = value.Discriminator();
    const int64_t discriminator = assigned ? *assigned : type.DefaultDiscriminator();
    std::optional<CdrWriter::Region> delimited;
    if (form != Form::PLAIN && m_version == CdrVersion::XCDR2) {
        delimited.emplace(m_writer);
    }
    const UnionMember* selected = value.SelectedMember();
    const std::optional<size_t> defaultCase =
        selected == nullptr ? type.CasePositionFor(discriminator) : std::optional<size_t>();
    const UnionMember* written = selected != nullptr ? selected
                                 : defaultCase       ? &type.UnionMembers()[*defaultCase]
                                                     : nullptr;
    const auto encodeCase = [&] {
        if (selected != nullptr) {
            EncodeUnionCase(value);
        } else {
            const DynamicType& caseType = written->type->Resolved();
            EncodeValue(DataView(DataNode(caseType)), caseType);
        }
    };
    if (form == Form::PARAMETER_LIST) {
        const uint32_t caseCode = written != nullptr ? LengthCode(written->type->Resolved()) : 0;
        auto member = [&](uint32_t id, uint32_t code, auto&& write) {
            m_writer.Align(4);
            if (m_version == CdrVersion::XCDR2) {
                m_writer.Write<uint32_t>((code << 28) | id);
                std::optional<CdrWriter::Region> nextInt;
                if (code == 4) {
                    nextInt.emplace(m_writer);
                }
                write();
            } else {
                EncodeXcdr1Parameter(id, false, write);
            }
        };
        member(0, LengthCode(discriminatorType), [&] { WriteDiscriminator(discriminatorType, discriminator); });
        if (written != nullptr) {
            member(written->id, caseCode, encodeCase);
        }
        if (m_version == CdrVersion::XCDR1) {
            m_writer.Align(4);
            m_writer.Write<uint16_t>(cdr_rules::PID_LIST_END | cdr_rules::PID_MUST_UNDERSTAND);
            m_writer.Write<uint16_t>(0);
        }
    } else {
        WriteDiscriminator(discriminatorType, discriminator);
        if (written != nullptr) {
            encodeCase();
        }
    }
}

void CdrEncoder::EncodeUnionCase(const DataView& value) {
    const DataView selected = value.LoanSelected();
    EncodeValue(selected, selected.Type());
}

// ---- collections ----

void CdrEncoder::EncodeArray(const DataView& value, const DynamicType& type) {
    const DynamicType& element = type.ElementType()->Resolved();
    if (cdr_rules::ElementsDelimited(element, m_version)) {
        const CdrWriter::Region delimited(m_writer);
        EncodeElements(value, element, type.TotalElementCount());
    } else {
        EncodeElements(value, element, type.TotalElementCount());
    }
}

void CdrEncoder::EncodeSequence(const DataView& value, const DynamicType& type) {
    const DynamicType& element = type.ElementType()->Resolved();
    const uint32_t count = value.MemberCount();
    if (cdr_rules::ElementsDelimited(element, m_version)) {
        const CdrWriter::Region delimited(m_writer);
        m_writer.Write<uint32_t>(count);
        EncodeElements(value, element, count);
    } else {
        m_writer.Write<uint32_t>(count);
        EncodeElements(value, element, count);
    }
}

void CdrEncoder::EncodeElements(const DataView& value, const DynamicType& element, uint32_t count) {
    const uint32_t wire = cdr_rules::WireSize(element);
    if (wire == 0) {
        for (uint32_t index = 1; index <= count; ++index) {
            EncodeValue(value.Loan(index), element);
        }
        return;
    }
    if (count == 0) {
        return;
    }
    m_writer.Align(wire > 8 ? 8 : wire);
    if (wire != StorageSize(element.Kind())) {
        for (const int32_t ordinal : value.PrimitiveElements<int32_t>()) {
            WriteEnum(element, ordinal);
        }
        return;
    }
    std::span<const std::byte> raw;
    switch (element.Kind()) {
    case TypeKind::BOOLEAN: raw = std::as_bytes(value.PrimitiveElements<bool>()); break;
    case TypeKind::BYTE: raw = std::as_bytes(value.PrimitiveElements<uint8_t>()); break;
    case TypeKind::CHAR8: raw = std::as_bytes(value.PrimitiveElements<char>()); break;
    case TypeKind::INT16: raw = std::as_bytes(value.PrimitiveElements<int16_t>()); break;
    case TypeKind::UINT16: raw = std::as_bytes(value.PrimitiveElements<uint16_t>()); break;
    case TypeKind::CHAR16: raw = std::as_bytes(value.PrimitiveElements<char16_t>()); break;
    case TypeKind::INT32:
    case TypeKind::ENUMERATION: raw = std::as_bytes(value.PrimitiveElements<int32_t>()); break;
    case TypeKind::UINT32: raw = std::as_bytes(value.PrimitiveElements<uint32_t>()); break;
    case TypeKind::FLOAT32: raw = std::as_bytes(value.PrimitiveElements<float>()); break;
    case TypeKind::INT64: raw = std::as_bytes(value.PrimitiveElements<int64_t>()); break;
    case TypeKind::UINT64: raw = std::as_bytes(value.PrimitiveElements<uint64_t>()); break;
    case TypeKind::FLOAT64: raw = std::as_bytes(value.PrimitiveElements<double>()); break;
    case TypeKind::FLOAT128: raw = std::as_bytes(value.PrimitiveElements<Float128>()); break;
    default: break;
    }
    const size_t at = m_writer.Position();
    m_writer.WriteBytes(raw);
    if (wire > 1 && m_writer.LittleEndian() != NATIVE_LITTLE_ENDIAN) {
        SwapElements(m_writer.Bytes().data() + at, count, wire);
    }
}

// ---- texts and primitives ----

void CdrEncoder::EncodeString(const DataView& value) {
    const std::string_view text = value.As<std::string_view>();
    m_writer.Write<uint32_t>(static_cast<uint32_t>(text.size() + 1));
    m_writer.WriteBytes(std::as_bytes(std::span<const char>(text.data(), text.size())));
    m_writer.WriteZeros(1);
}

void CdrEncoder::EncodeWString(const DataView& value) {
    const std::u16string_view units = value.As<std::u16string_view>();
    m_writer.Write<uint32_t>(static_cast<uint32_t>(units.size() * 2));
    const size_t at = m_writer.Position();
    m_writer.WriteBytes(std::as_bytes(std::span<const char16_t>(units.data(), units.size())));
    if (m_writer.LittleEndian() != NATIVE_LITTLE_ENDIAN) {
        SwapElements(m_writer.Bytes().data() + at, units.size(), 2);
    }
}

void CdrEncoder::WriteEnum(const DynamicType& type, int32_t ordinal) {
    switch (cdr_rules::WireSize(type)) {
    case 1:
        m_writer.Write<int8_t>(static_cast<int8_t>(ordinal));
        break;
    case 2:
        m_writer.Write<int16_t>(static_cast<int16_t>(ordinal));
        break;
    default:
        m_writer.Write<int32_t>(ordinal);
    }
}

void CdrEncoder::WriteDiscriminator(const DynamicType& type, int64_t value) {
    switch (type.Kind()) {
    case TypeKind::BOOLEAN:
    case TypeKind::BYTE:
    case TypeKind::CHAR8:
        m_writer.Write<uint8_t>(static_cast<uint8_t>(value));
        break;
    case TypeKind::INT16:
    case TypeKind::UINT16:
    case TypeKind::CHAR16:
        m_writer.Write<uint16_t>(static_cast<uint16_t>(value));
        break;
    case TypeKind::INT32:
    case TypeKind::UINT32:
        m_writer.Write<uint32_t>(static_cast<uint32_t>(value));
        break;
    case TypeKind::INT64:
    case TypeKind::UINT64:
        m_writer.Write<uint64_t>(static_cast<uint64_t>(value));
        break;
    case TypeKind::ENUMERATION:
        WriteEnum(type, static_cast<int32_t>(value));
        break;
    default:
        throw std::runtime_error("Cannot encode a discriminator of type '" + type.Name() + "'");
    }
}

template <class Get>
void CdrEncoder::WritePrimitive(const DynamicType& type, Get&& get) {
    switch (type.Kind()) {
    case TypeKind::BOOLEAN:
        m_writer.Write<uint8_t>(get.template operator()<bool>() ? 1 : 0);
        break;
    case TypeKind::BYTE:
        m_writer.Write(get.template operator()<uint8_t>());
        break;
    case TypeKind::INT16:
        m_writer.Write(get.template operator()<int16_t>());
        break;
    case TypeKind::UINT16:
        m_writer.Write(get.template operator()<uint16_t>());
        break;
    case TypeKind::INT32:
        m_writer.Write(get.template operator()<int32_t>());
        break;
    case TypeKind::UINT32:
        m_writer.Write(get.template operator()<uint32_t>());
        break;
    case TypeKind::INT64:
        m_writer.Write(get.template operator()<int64_t>());
        break;
    case TypeKind::UINT64:
        m_writer.Write(get.template operator()<uint64_t>());
        break;
    case TypeKind::FLOAT32:
        m_writer.Write(get.template operator()<float>());
        break;
    case TypeKind::FLOAT64:
        m_writer.Write(get.template operator()<double>());
        break;
    case TypeKind::FLOAT128:
        m_writer.Align(8);
        m_writer.WriteUnaligned(get.template operator()<Float128>().bytes);
        break;
    case TypeKind::CHAR8:
        m_writer.Write(static_cast<uint8_t>(get.template operator()<char>()));
        break;
    case TypeKind::CHAR16:
        m_writer.Write(static_cast<uint16_t>(get.template operator()<char16_t>()));
        break;
    case TypeKind::ENUMERATION:
        WriteEnum(type, get.template operator()<int32_t>());
        break;
    default:
        throw std::runtime_error("Cannot encode a value of type '" + type.Name() + "'");
    }
}

} // namespace platform
