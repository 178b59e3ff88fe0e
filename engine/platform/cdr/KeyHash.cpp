/*
 * Computes a sample's instance key hash from its serialized key stream. A walk over the type, not
 * the sample, finds the largest size the key could reach, and that alone chooses between
 * zero-padding and MD5. All samples of one type therefore use the same form, whatever their
 * values.
 */
#include "platform/cdr/KeyHash.h"

#include "platform/cdr/CdrEncoder.h"
#include "platform/cdr/CdrRules.h"
#include "platform/cdr/Md5.h"

#include <algorithm>

namespace platform {
namespace {

constexpr size_t LIMIT = 16;

// XCDR2 caps alignment at 4: an 8-byte value at position 5 starts at 8 and ends at 16.
size_t Align4(size_t position, size_t size) {
    const size_t alignment = std::min<size_t>(size, 4);
    return (position + alignment - 1) / alignment * alignment;
}

// Largest end position of `type` serialized from `position` as the key hash serializes it; stops counting (returns
// more than LIMIT) as soon as LIMIT is passed.
size_t MaxEnd(const DynamicType& type, size_t position, bool keyOnly) {
    if (position > LIMIT) {
        return position;
    }
    if (const uint32_t size = cdr_rules::WireSize(type); size != 0) {
        return Align4(position, size) + size;
    }
    switch (type.Kind()) {
    case TypeKind::STRING:
        // Length word, characters and a terminating NUL: after a 4-byte key, string<7> ends at 4 +
        // 4 + 7 + 1 = 16 and still fits, while string<8> ends at 17. Wide strings take two bytes
        // per unit and no terminator.
        return type.IsUnbounded() ? LIMIT + 1 : Align4(position, 4) + 4 + type.Bound() + 1;
    case TypeKind::WSTRING:
        return type.IsUnbounded() ? LIMIT + 1 : Align4(position, 4) + 4 + 2 * size_t{type.Bound()};
    case TypeKind::ARRAY:
    case TypeKind::SEQUENCE: {
        if (type.Kind() == TypeKind::SEQUENCE && type.IsUnbounded()) {
            return LIMIT + 1;
        }
        const DynamicType& element = type.ElementType()->Resolved();
        if (cdr_rules::ElementsDelimited(element, CdrVersion::XCDR2)) {
            position = Align4(position, 4) + 4;
        }
        if (type.Kind() == TypeKind::SEQUENCE) {
            position = Align4(position, 4) + 4;
        }
        const uint32_t count = type.Kind() == TypeKind::SEQUENCE ? type.Bound() : type.TotalElementCount();
        // Stopping once LIMIT is passed keeps large bounds cheap.
        for (uint32_t i = 0; i < count && position <= LIMIT; ++i) {
            position = MaxEnd(element, position, false);
        }
        return position;
    }
    case TypeKind::UNION: {
        // Only one case is ever serialized, so each is measured from the discriminator's end and
        // the furthest end wins.
        const size_t start = MaxEnd(type.DiscriminatorType()->Resolved(), position, false);
        size_t end = start;
        for (const UnionMember& member : type.UnionMembers()) {
            end = std::max(end, MaxEnd(member.type->Resolved(), start, false));
        }
        return end;
    }
    case TypeKind::STRUCTURE:
        for (const StructMember& member : type.AllMembers()) {
            // A structure without key members counts in full.
            if (keyOnly && type.HasKey() && !member.isKey) {
                continue;
            }
            // An optional member has a one-byte presence flag before its own alignment: from
            // position 4, an optional 4-byte integer starts at 8 and ends at 12.
            position = MaxEnd(member.type->Resolved(), member.isOptional ? position + 1 : position, true);
        }
        return position;
    default:
        return position;
    }
}

} // namespace

bool KeyHash::MayExceed16Bytes(const DynamicType& type) {
    return MaxEnd(type.Resolved(), 0, true) > LIMIT;
}

std::array<uint8_t, 16> KeyHash::Compute(const DataView& sample) {
    const std::vector<std::byte> stream = CdrEncoder::EncodeKeyStream(sample);
    // A short value does not avoid the digest: a two-letter unbounded string is still hashed with
    // MD5.
    if (MayExceed16Bytes(sample.Type())) {
        return Md5::Digest(stream);
    }
    std::array<uint8_t, 16> hash{};
    for (size_t i = 0; i < stream.size() && i < hash.size(); ++i) {
        hash[i] = std::to_integer<uint8_t>(stream[i]);
    }
    return hash;
}

} // namespace platform
