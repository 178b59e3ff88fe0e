#include "platform/domain/DiscoveryRepresentations.h"

#include <cstring>
#include <string_view>

#include "platform/cdr/Encapsulation.h"

namespace platform {

namespace {

using RTPSLayout::SUBMESSAGE_HEADER_SIZE;
using namespace RTPSSubmessageKinds;
using RTPSParameterIds::PID_SENTINEL;
using RTPSParameterIds::PID_TYPE_NAME;

uint16_t Read16(const uint8_t* at, bool littleEndian) {
    return littleEndian ? static_cast<uint16_t>(at[0] | at[1] << 8) : static_cast<uint16_t>(at[0] << 8 | at[1]);
}

uint32_t Read32(const uint8_t* at, bool littleEndian) {
    return littleEndian ? uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24
                        : uint32_t{at[3]} | uint32_t{at[2]} << 8 | uint32_t{at[1]} << 16 | uint32_t{at[0]} << 24;
}

void Append16(std::vector<uint8_t>& out, uint16_t value, bool littleEndian) {
    const uint8_t low = static_cast<uint8_t>(value & 0xff);
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    out.push_back(littleEndian ? low : high);
    out.push_back(littleEndian ? high : low);
}

void Append32(std::vector<uint8_t>& out, uint32_t value, bool littleEndian) {
    Append16(out, static_cast<uint16_t>(littleEndian ? value & 0xffff : value >> 16), littleEndian);
    Append16(out, static_cast<uint16_t>(littleEndian ? value >> 16 : value & 0xffff), littleEndian);
}

// The parameter to insert: a sequence of representation ids, padded to 4 bytes.
std::vector<uint8_t> RepresentationParameter(const std::vector<int16_t>& ids, bool littleEndian) {
    const size_t valueSize = (4 + 2 * ids.size() + 3) & ~size_t{3};
    std::vector<uint8_t> parameter;
    Append16(parameter, PID_DATA_REPRESENTATION, littleEndian);
    Append16(parameter, static_cast<uint16_t>(valueSize), littleEndian);
    Append32(parameter, static_cast<uint32_t>(ids.size()), littleEndian);
    for (const int16_t id : ids) {
        Append16(parameter, static_cast<uint16_t>(id), littleEndian);
    }
    parameter.resize(4 + valueSize, 0);
    return parameter;
}

// Where, in an announcement's serialized payload, the representation parameter goes (the sentinel's offset), and
// the ids it lists; nothing when the announcement lists them already or cannot be read.
struct Insertion {
    size_t offset = 0;
    std::vector<uint8_t> parameter;
};

std::optional<Insertion> PlanInsertion(std::span<const uint8_t> payload, bool reader,
                                       const WriterRepresentations& writers) {
    if (payload.size() < 4) {
        return std::nullopt;
    }
    const uint16_t encapsulation = static_cast<uint16_t>(payload[0] << 8 | payload[1]);
    if (encapsulation != PL_CDR_LE && encapsulation != PL_CDR_BE) {
        return std::nullopt;
    }
    const bool littleEndian = encapsulation == PL_CDR_LE;
    std::string_view typeName;
    size_t at = 4;
    while (at + 4 <= payload.size()) {
        const uint16_t id = Read16(&payload[at], littleEndian);
        const uint16_t length = Read16(&payload[at + 2], littleEndian);
        if (id == PID_SENTINEL) {
            std::vector<int16_t> ids{XCDR1_REPRESENTATION, XCDR2_REPRESENTATION};
            if (!reader) {
                if (!writers.IsXcdr2(typeName)) {
                    return std::nullopt; // XCDR1 is what a writer without the parameter offers
                }
                ids = {XCDR2_REPRESENTATION};
            }
            return Insertion{at, RepresentationParameter(ids, littleEndian)};
        }
        if (at + 4 + length > payload.size()) {
            return std::nullopt;
        }
        if ((id & 0x3fff) == PID_DATA_REPRESENTATION) {
            return std::nullopt;
        }
        if (id == PID_TYPE_NAME && length >= 4) {
            const uint32_t size = Read32(&payload[at + 4], littleEndian);
            if (size >= 1 && size <= length - 4u) {
                typeName = std::string_view(reinterpret_cast<const char*>(&payload[at + 8]), size - 1);
            }
        }
        at += 4 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<uint8_t>> AnnounceRepresentations(std::span<const uint8_t> message,
                                                            const WriterRepresentations& writers) {
    if (message.size() < RTPSLayout::MESSAGE_HEADER_SIZE || std::memcmp(message.data(), "RTPS", 4) != 0) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> result;
    size_t copied = 0; // bytes of `message` already in `result`
    size_t at = RTPSLayout::MESSAGE_HEADER_SIZE;
    while (at + SUBMESSAGE_HEADER_SIZE <= message.size()) {
        const uint8_t kind = message[at];
        const uint8_t flags = message[at + 1];
        const bool littleEndian = (flags & FLAG_LITTLE_ENDIAN) != 0;
        const uint16_t declared = Read16(&message[at + 2], littleEndian);
        const size_t bodyStart = at + SUBMESSAGE_HEADER_SIZE;
        const size_t bodySize = declared == 0 ? message.size() - bodyStart : declared;
        if (bodyStart + bodySize > message.size()) {
            break;
        }
        const size_t next = bodyStart + bodySize;
        // DATA: extra flags (2), octets to inline QoS (2), reader id (4), writer id (4), sequence number (8).
        if (kind != DATA || (flags & FLAG_DATA) == 0 || bodySize < 20) {
            at = next;
            continue;
        }
        const uint32_t writerId = Read32(&message[bodyStart + 8], false); // entity ids stand big-endian
        const bool reader = writerId == RTPSEntityIds::SEDP_SUBSCRIPTIONS_WRITER;
        if (!reader && writerId != RTPSEntityIds::SEDP_PUBLICATIONS_WRITER) {
            at = next;
            continue;
        }
        size_t payloadStart = bodyStart + 4 + Read16(&message[bodyStart + 2], littleEndian);
        if ((flags & FLAG_INLINE_QOS) != 0) { // skip the inline QoS parameter list up to its sentinel
            bool ended = false;
            while (payloadStart + 4 <= next && !ended) {
                ended = Read16(&message[payloadStart], littleEndian) == PID_SENTINEL;
                payloadStart += 4 + Read16(&message[payloadStart + 2], littleEndian);
            }
            if (!ended) {
                at = next;
                continue;
            }
        }
        if (payloadStart >= next) {
            at = next;
            continue;
        }
        const std::optional<Insertion> insertion =
            PlanInsertion(message.subspan(payloadStart, next - payloadStart), reader, writers);
        if (!insertion || (declared != 0 && declared + insertion->parameter.size() > 0xffff)) {
            at = next;
            continue;
        }
        if (!result) {
            result.emplace();
            result->reserve(message.size() + 64);
        }
        // Everything before this submessage, its header with the new length, then the body with the parameter.
        result->insert(result->end(), message.begin() + copied, message.begin() + at);
        result->push_back(kind);
        result->push_back(flags);
        Append16(*result, declared == 0 ? 0 : static_cast<uint16_t>(declared + insertion->parameter.size()),
                 littleEndian);
        const size_t sentinel = payloadStart + insertion->offset;
        result->insert(result->end(), message.begin() + bodyStart, message.begin() + sentinel);
        result->insert(result->end(), insertion->parameter.begin(), insertion->parameter.end());
        copied = sentinel;
        at = next;
    }
    if (result) {
        result->insert(result->end(), message.begin() + copied, message.end());
    }
    return result;
}

} // namespace platform
