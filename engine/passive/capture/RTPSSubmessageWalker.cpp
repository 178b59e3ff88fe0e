/*
 * Cuts a message into submessages in two ways. Next hands them out one at a time and rewrites
 * big-endian length fields in the message, while CountSamples leaves the bytes alone and only
 * tallies. Both take their lengths from SubmessageLength, so they cut an unwalked message at the
 * same places.
 */
#include "passive/capture/RTPSSubmessageWalker.h"

#include <utility>

#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

namespace {
constexpr size_t SUBMESSAGE_HEADER = 4;

// The bytes of the submessage at `start` of a message of `size` bytes, header included; 0 when it claims more than
// the message holds.
size_t SubmessageLength(uint8_t id, uint16_t octetsToNextHeader, size_t start, size_t size) {
    // The sum is formed as size_t, so 65535 gives 65539 and doesn't wrap. Callers have checked
    // that 4 bytes remain at `start`, so `size - start` cannot wrap either, and a nonzero result
    // is at least 4, which keeps both loops advancing.
    size_t length = SUBMESSAGE_HEADER + octetsToNextHeader;
    if (octetsToNextHeader == 0 && id != RTPSSubmessageKinds::PAD && id != RTPSSubmessageKinds::INFO_TS) {
        // A DATA with length 0 at offset 20 of a 100-byte message gets 80 bytes.
        length = size - start;
    }
    return length > size - start ? 0 : length;
}

// DATA_FRAG is left out, so fragments add nothing to the count.
bool CarriesSamples(uint8_t id) {
    return id == RTPSSubmessageKinds::DATA || id == RTPSSubmessageKinds::DATA_BATCH ||
           id == RTPSSubmessageKinds::DATA_SESSION;
}
} // namespace

bool RTPSSubmessageWalker::Submessage::LittleEndian() const {
    return (flags & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) != 0;
}

RTPSSubmessageWalker::Step RTPSSubmessageWalker::Next(Submessage& submessage) {
    const size_t size = m_message.size();
    // The first test guards the unsigned subtraction against a start position beyond the message.
    if (m_position > size || size - m_position < SUBMESSAGE_HEADER) {
        return Step::End;
    }
    const size_t start = m_position;
    const uint8_t flags = m_message[start + 1];
    if ((flags & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) == 0) {
        // The flags byte keeps E clear, so decoders still see the submessage's own byte order; a
        // second walk would swap the length back.
        std::swap(m_message[start + 2], m_message[start + 3]);
    }
    platform::CdrReader reader(std::as_bytes(std::span<const uint8_t>(m_message)), true, 1);
    reader.Seek(start);
    const uint8_t id = reader.ReadUnaligned<uint8_t>();
    reader.Skip(1);
    const size_t length = SubmessageLength(id, reader.ReadUnaligned<uint16_t>(), start, size);
    if (length == 0) {
        // With the position at the end, the next call returns End.
        m_position = size;
        return Step::Truncated;
    }
    submessage.offset = start;
    submessage.id = id;
    submessage.flags = flags;
    submessage.bytes = std::span<const uint8_t>(m_message).subspan(start, length);
    m_position = start + length;
    return Step::Submessage;
}

uint64_t RTPSSubmessageWalker::CountSamples(std::span<const uint8_t> rtpsMessage) {
    const size_t size = rtpsMessage.size();
    uint64_t samples = 0;
    size_t position = RTPSLayout::MESSAGE_HEADER_SIZE;
    while (position <= size && size - position >= SUBMESSAGE_HEADER) {
        const uint8_t id = rtpsMessage[position];
        const bool littleEndian = (rtpsMessage[position + 1] & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) != 0;
        // Bytes 00 14 with E clear give 0x0014, 20. After Next has swapped them they would read as
        // 0x1400, so counting has to come before the walk.
        const uint8_t low = rtpsMessage[position + (littleEndian ? 2 : 3)];
        const uint8_t high = rtpsMessage[position + (littleEndian ? 3 : 2)];
        const size_t length = SubmessageLength(id, static_cast<uint16_t>(low | high << 8), position, size);
        if (length == 0) {
            break;
        }
        samples += CarriesSamples(id) ? 1 : 0;
        position += length;
    }
    return samples;
}
