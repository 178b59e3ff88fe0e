/*
 * Assembles RTPS messages, parameter lists and CDR payloads byte by byte, and wraps finished
 * messages in a pcap file. The Put helpers append integers in a chosen byte order, and all the
 * other builders rest on them. RtpsMessage starts with the header, and each call appends one
 * submessage and returns the object for chaining, so call order is wire order. Submessage bodies
 * are built apart first, because their length precedes them.
 */
#include "support/passive/RtpsBytes.h"

#include <fstream>

void PutU16(Bytes& out, uint16_t value, bool littleEndian) {
    if (littleEndian) {
        out.insert(out.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
    } else {
        out.insert(out.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    }
}

void PutU32(Bytes& out, uint32_t value, bool littleEndian) {
    // The order of the halves must match the order within them: 0x11223344 becomes 44 33 22 11
    // here, and 11 22 33 44 in the other branch.
    if (littleEndian) {
        PutU16(out, static_cast<uint16_t>(value), true);
        PutU16(out, static_cast<uint16_t>(value >> 16), true);
    } else {
        PutU16(out, static_cast<uint16_t>(value >> 16), false);
        PutU16(out, static_cast<uint16_t>(value), false);
    }
}

void PutBE32(Bytes& out, uint32_t value) { PutU32(out, value, false); }

Bytes KeyedSeqPayload(uint32_t seq, uint32_t keyval, const Bytes& baggage) {
    // The encapsulation header for little-endian CDR, which is why the numbers after it are
    // written little-endian.
    Bytes out{0x00, 0x01, 0x00, 0x00};
    PutU32(out, seq, true);
    PutU32(out, keyval, true);
    PutU32(out, static_cast<uint32_t>(baggage.size()), true);
    out.insert(out.end(), baggage.begin(), baggage.end());
    // Pads to a multiple of 4 without changing the count above: 5 bytes of baggage give 16 + 5 =
    // 21, padded to 24, while the count stays 5.
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
    return out;
}

RtpsMessage::RtpsMessage(const std::array<uint8_t, 12>& prefix) {
    // The RTPS magic, protocol version 2.3 and the vendor id; with the 12-byte prefix this makes
    // the 20-byte header.
    m_bytes = {'R', 'T', 'P', 'S', 2, 3, 0x01, 0x01};
    m_bytes.insert(m_bytes.end(), prefix.begin(), prefix.end());
}

RtpsMessage& RtpsMessage::InfoTs(int32_t seconds, uint32_t fraction, bool littleEndian, bool invalidate) {
    m_bytes.push_back(0x09);
    m_bytes.push_back(static_cast<uint8_t>((littleEndian ? 0x01 : 0x00) | (invalidate ? 0x02 : 0x00)));
    // The invalidate form carries no timestamp, so its length is 0 and the flag alone holds the
    // meaning.
    PutU16(m_bytes, invalidate ? 0 : 8, littleEndian);
    if (!invalidate) {
        PutU32(m_bytes, static_cast<uint32_t>(seconds), littleEndian);
        PutU32(m_bytes, fraction, littleEndian);
    }
    return *this;
}

RtpsMessage& RtpsMessage::Data(uint32_t writerId, uint64_t sn, const Bytes& payload, bool littleEndian, bool data,
                               const Bytes& inlineQos) {
    Bytes body;
    PutU16(body, 0, littleEndian); // extra flags
    // octetsToInlineQos counts from just after this field: two 4-byte entity ids and an 8-byte
    // sequence number make 16.
    PutU16(body, 16, littleEndian);
    // Entity ids stay big-endian even in a little-endian submessage.
    PutBE32(body, 0);
    PutBE32(body, writerId);
    // The high half of the sequence number goes first in both byte orders: 1 is written as 0, then
    // 1.
    PutU32(body, static_cast<uint32_t>(sn >> 32), littleEndian);
    PutU32(body, static_cast<uint32_t>(sn), littleEndian);
    if (!inlineQos.empty()) {
        body.insert(body.end(), inlineQos.begin(), inlineQos.end());
        // The sentinel that ends the inline QoS list, so callers pass the parameters without one.
        PutU16(body, 1, littleEndian);
        PutU16(body, 0, littleEndian);
    }
    body.insert(body.end(), payload.begin(), payload.end());
    // The flags must describe the body just built: 0x01 is little-endian, 0x02 inline QoS present,
    // and 0x04 serialized data or else 0x08 a serialized key.
    const uint8_t flags = static_cast<uint8_t>((littleEndian ? 0x01 : 0) | (inlineQos.empty() ? 0 : 0x02) |
                                               (data ? 0x04 : 0x08));
    m_bytes.push_back(0x15);
    m_bytes.push_back(flags);
    // The length field has 16 bits, so the body must stay below 65536 bytes.
    PutU16(m_bytes, static_cast<uint16_t>(body.size()), littleEndian);
    m_bytes.insert(m_bytes.end(), body.begin(), body.end());
    return *this;
}

RtpsMessage& RtpsMessage::Raw(const Bytes& submessage) {
    // The bytes go in as they are, so the caller supplies the submessage header too.
    m_bytes.insert(m_bytes.end(), submessage.begin(), submessage.end());
    return *this;
}

Bytes DataBatch(uint32_t writerId, uint64_t batchSn, uint64_t firstSampleSn, const std::vector<BatchEntry>& entries,
                bool littleEndian, uint16_t encapsulation) {
    // Per-sample infos and sample data are collected apart, as all infos precede all data in the
    // body.
    Bytes infos;
    Bytes samples;
    for (const BatchEntry& entry : entries) {
        infos.push_back(0);
        infos.push_back(entry.flags);
        PutU16(infos, 0, littleEndian);
        // The size is written for each entry, even one whose flags lack 0x08 and whose data is
        // therefore left out below.
        PutU32(infos, static_cast<uint32_t>(entry.data.size()), littleEndian);
        if ((entry.flags & 0x01) != 0) {
            // The optional fields follow in the order 0x01, 0x04, 0x02, which is not the numeric
            // order of the flags. The first two are 8 bytes of recognizable filler.
            infos.insert(infos.end(), 8, 0x11);
        }
        if ((entry.flags & 0x04) != 0) {
            infos.insert(infos.end(), 8, 0x22);
        }
        if ((entry.flags & 0x02) != 0) {
            infos.insert(infos.end(), entry.inlineQos.begin(), entry.inlineQos.end());
            PutU16(infos, 1, littleEndian);
            PutU16(infos, 0, littleEndian);
        }
        if ((entry.flags & 0x08) != 0) {
            samples.insert(samples.end(), entry.data.begin(), entry.data.end());
        }
    }
    Bytes body;
    PutU16(body, 0, littleEndian);
    PutU16(body, 16, littleEndian);
    PutBE32(body, 0);
    PutBE32(body, writerId);
    PutU32(body, static_cast<uint32_t>(batchSn >> 32), littleEndian);
    PutU32(body, static_cast<uint32_t>(batchSn), littleEndian);
    PutU32(body, static_cast<uint32_t>(firstSampleSn >> 32), littleEndian);
    PutU32(body, static_cast<uint32_t>(firstSampleSn), littleEndian);
    // Three entries give 2 here and 3 in the next field. The list must hold at least one entry, or
    // the subtraction wraps.
    PutU32(body, static_cast<uint32_t>(entries.size() - 1), littleEndian);
    PutU32(body, static_cast<uint32_t>(entries.size()), littleEndian);
    // The byte length of the infos tells a reader where the encapsulation header and the data
    // begin.
    PutU32(body, static_cast<uint32_t>(infos.size()), littleEndian);
    body.insert(body.end(), infos.begin(), infos.end());
    // The encapsulation identifier is big-endian whatever the submessage's byte order.
    body.push_back(static_cast<uint8_t>(encapsulation >> 8));
    body.push_back(static_cast<uint8_t>(encapsulation));
    body.insert(body.end(), {0, 0});
    body.insert(body.end(), samples.begin(), samples.end());
    Bytes out{0x18, static_cast<uint8_t>(littleEndian ? 0x01 : 0x00)};
    PutU16(out, static_cast<uint16_t>(body.size()), littleEndian);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void WritePcap(const std::filesystem::path& path, const std::vector<Bytes>& rtpsMessages) {
    // The pcap global header in little-endian form: magic, version 2.4, a snapshot length of 65535
    // and link type 1 for Ethernet. The record headers below must be little-endian to match.
    Bytes file{0xd4, 0xc3, 0xb2, 0xa1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 1, 0, 0, 0};
    uint32_t second = 1800000000;
    uint16_t identification = 1;
    for (const Bytes& rtps : rtpsMessages) {
        // Both MAC addresses are zero; the type 0x0800 after them announces IPv4.
        Bytes frame(12, 0);
        frame.insert(frame.end(), {0x08, 0x00});
        // Each layer's length includes its own header: 100 bytes of RTPS give a UDP length of 108
        // and an IP total length of 128.
        const auto udpLength = static_cast<uint16_t>(8 + rtps.size());
        const auto totalLength = static_cast<uint16_t>(20 + udpLength);
        frame.insert(frame.end(), {0x45, 0x00});
        PutU16(frame, totalLength, false);
        PutU16(frame, identification++, false);
        // Don't-fragment flag, time to live 64, protocol 17 for UDP, a header checksum left at
        // zero, and loopback as both source and destination.
        frame.insert(frame.end(), {0x40, 0x00, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
        PutU16(frame, 7000, false);
        PutU16(frame, 7400, false);
        PutU16(frame, udpLength, false);
        // For UDP over IPv4 a zero checksum means that none was computed.
        PutU16(frame, 0, false);
        frame.insert(frame.end(), rtps.begin(), rtps.end());
        // Records are one second apart, so each message has its own timestamp.
        PutU32(file, second++, true);
        PutU32(file, 0, true);
        // Captured and original length are equal, as no frame is cut short.
        PutU32(file, static_cast<uint32_t>(frame.size()), true);
        PutU32(file, static_cast<uint32_t>(frame.size()), true);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    // The temporary stream closes at the end of this statement, so the file can be read once the
    // function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

Bytes Parameter(uint16_t id, const Bytes& value, bool littleEndian) {
    Bytes out;
    PutU16(out, id, littleEndian);
    // The length is the value's size as given; no padding is added, so an aligned value must come
    // padded.
    PutU16(out, static_cast<uint16_t>(value.size()), littleEndian);
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes CdrString(const std::string& text, bool littleEndian) {
    Bytes out;
    // The length counts the terminating zero but not the padding: "abcd" gives 5, and the 9 bytes
    // grow to 12.
    PutU32(out, static_cast<uint32_t>(text.size() + 1), littleEndian);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
    return out;
}

Bytes GuidValue(const std::array<uint8_t, 12>& prefix, uint32_t entityId) {
    Bytes out(prefix.begin(), prefix.end());
    PutBE32(out, entityId);
    return out;
}

Bytes ParameterListPayload(const std::vector<Bytes>& parameters, bool littleEndian) {
    // The second byte selects the parameter-list encapsulation, 3 for little-endian and 2 for
    // big-endian, and must agree with the byte order used to build the parameters.
    Bytes out{0x00, static_cast<uint8_t>(littleEndian ? 0x03 : 0x02), 0, 0};
    for (const Bytes& parameter : parameters) {
        out.insert(out.end(), parameter.begin(), parameter.end());
    }
    // The closing sentinel is added here, so the parameters should not include one.
    PutU16(out, 1, littleEndian);
    PutU16(out, 0, littleEndian);
    return out;
}
