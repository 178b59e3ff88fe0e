#include "passive/capture/RTPSSubmessageWalker.h"

#include <utility>

#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

namespace {
constexpr size_t SUBMESSAGE_HEADER = 4;
}

bool RTPSSubmessageWalker::Submessage::LittleEndian() const {
    return (flags & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) != 0;
}

RTPSSubmessageWalker::Step RTPSSubmessageWalker::Next(Submessage& submessage) {
    const size_t size = m_message.size();
    if (m_position > size || size - m_position < SUBMESSAGE_HEADER) {
        return Step::End;
    }
    const size_t start = m_position;
    const uint8_t flags = m_message[start + 1];
    if ((flags & RTPSSubmessageKinds::FLAG_LITTLE_ENDIAN) == 0) {
        std::swap(m_message[start + 2], m_message[start + 3]);
    }
    platform::CdrReader reader(std::as_bytes(std::span<const uint8_t>(m_message)), true, 1);
    reader.Seek(start);
    const uint8_t id = reader.ReadUnaligned<uint8_t>();
    reader.Skip(1);
    const uint16_t octetsToNextHeader = reader.ReadUnaligned<uint16_t>();
    size_t length = SUBMESSAGE_HEADER + octetsToNextHeader;
    if (octetsToNextHeader == 0 && id != RTPSSubmessageKinds::PAD && id != RTPSSubmessageKinds::INFO_TS) {
        length = size - start;
    }
    if (length > size - start) {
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

uint64_t RTPSSubmessageWalker::CountSamples(std::vector<uint8_t>& rtpsMessage) {
    if (rtpsMessage.size() < RTPSLayout::MESSAGE_HEADER_SIZE) {
        return 0;
    }
    uint64_t samples = 0;
    RTPSSubmessageWalker walker(rtpsMessage, RTPSLayout::MESSAGE_HEADER_SIZE);
    RTPSSubmessageWalker::Submessage submessage;
    while (walker.Next(submessage) == RTPSSubmessageWalker::Step::Submessage) {
        if (submessage.id == RTPSSubmessageKinds::DATA || submessage.id == RTPSSubmessageKinds::DATA_BATCH ||
            submessage.id == RTPSSubmessageKinds::DATA_SESSION) {
            ++samples;
        }
    }
    return samples;
}
