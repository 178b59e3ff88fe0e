#pragma once
// Hand-made RTPS submessages in either byte order, for what open peers never send (big-endian submessages, batches)
// and for malformed input.
#include <cstdint>
#include <vector>

class SubmessageBytes {
public:
    explicit SubmessageBytes(bool littleEndian) : m_littleEndian(littleEndian) {}

    // Numbers in the submessage's byte order.
    SubmessageBytes& U16(uint16_t value);
    SubmessageBytes& U32(uint32_t value);
    // Entity ids and encapsulation identifiers: big-endian whatever the byte order.
    SubmessageBytes& BigEndian32(uint32_t value);
    SubmessageBytes& BigEndian16(uint16_t value);
    SubmessageBytes& Raw(const std::vector<uint8_t>& bytes);
    // One parameter of a parameter list: id, length, value.
    SubmessageBytes& Parameter(uint16_t id, const std::vector<uint8_t>& value);
    SubmessageBytes& Sentinel();

    // The submessage: id, flags (the E flag set from the byte order), octetsToNextHeader (the body's size unless
    // given) in the submessage's byte order, then the body.
    std::vector<uint8_t> Build(uint8_t id, uint8_t flags, int octetsToNextHeader = -1) const;

private:
    bool m_littleEndian;
    std::vector<uint8_t> m_body;
};

// The body of a DATA submessage up to and including writerSN: extra flags, octetsToInlineQos 16, the ids, the SN.
SubmessageBytes DataHeader(bool littleEndian, uint32_t readerId, uint32_t writerId, uint32_t snHigh, uint32_t snLow);
