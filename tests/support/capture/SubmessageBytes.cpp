#include "support/capture/SubmessageBytes.h"

SubmessageBytes& SubmessageBytes::U16(uint16_t value) {
    if (m_littleEndian) {
        m_body.push_back(static_cast<uint8_t>(value));
        m_body.push_back(static_cast<uint8_t>(value >> 8));
    } else {
        BigEndian16(value);
    }
    return *this;
}

SubmessageBytes& SubmessageBytes::U32(uint32_t value) {
    if (m_littleEndian) {
        for (int shift = 0; shift < 32; shift += 8) {
            m_body.push_back(static_cast<uint8_t>(value >> shift));
        }
    } else {
        BigEndian32(value);
    }
    return *this;
}

SubmessageBytes& SubmessageBytes::BigEndian32(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        m_body.push_back(static_cast<uint8_t>(value >> shift));
    }
    return *this;
}

SubmessageBytes& SubmessageBytes::BigEndian16(uint16_t value) {
    m_body.push_back(static_cast<uint8_t>(value >> 8));
    m_body.push_back(static_cast<uint8_t>(value));
    return *this;
}

SubmessageBytes& SubmessageBytes::Raw(const std::vector<uint8_t>& bytes) {
    m_body.insert(m_body.end(), bytes.begin(), bytes.end());
    return *this;
}

SubmessageBytes& SubmessageBytes::Parameter(uint16_t id, const std::vector<uint8_t>& value) {
    U16(id);
    U16(static_cast<uint16_t>(value.size()));
    return Raw(value);
}

SubmessageBytes& SubmessageBytes::Sentinel() {
    U16(0x0001);
    return U16(0);
}

std::vector<uint8_t> SubmessageBytes::Build(uint8_t id, uint8_t flags, int octetsToNextHeader) const {
    SubmessageBytes header(m_littleEndian);
    header.m_body = {id, static_cast<uint8_t>(m_littleEndian ? (flags | 0x01) : (flags & ~0x01))};
    header.U16(static_cast<uint16_t>(octetsToNextHeader >= 0 ? octetsToNextHeader : static_cast<int>(m_body.size())));
    header.Raw(m_body);
    return header.m_body;
}

SubmessageBytes DataHeader(bool littleEndian, uint32_t readerId, uint32_t writerId, uint32_t snHigh, uint32_t snLow) {
    SubmessageBytes bytes(littleEndian);
    bytes.U16(0).U16(16).BigEndian32(readerId).BigEndian32(writerId).U32(snHigh).U32(snLow);
    return bytes;
}
