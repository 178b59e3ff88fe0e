#pragma once
// Hand-made RTPS traffic for tests: messages built submessage by submessage, written as a classic pcap file of
// Ethernet/IPv4/UDP frames from 127.0.0.1:7000 to 127.0.0.1:7400.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Appends numbers in a chosen byte order.
void PutU16(Bytes& out, uint16_t value, bool littleEndian);
void PutU32(Bytes& out, uint32_t value, bool littleEndian);
// An entity id or other big-endian field.
void PutBE32(Bytes& out, uint32_t value);

// A serialized KeyedSeq {uint32 seq; @key uint32 keyval; sequence<octet> baggage} in CDR_LE, encapsulation header
// included.
Bytes KeyedSeqPayload(uint32_t seq, uint32_t keyval, const Bytes& baggage);

class RtpsMessage {
public:
    explicit RtpsMessage(const std::array<uint8_t, 12>& prefix);

    RtpsMessage& InfoTs(int32_t seconds, uint32_t fraction, bool littleEndian = true, bool invalidate = false);
    // A DATA submessage; flags beyond E come from `data`/`key`; the payload begins with its encapsulation header.
    RtpsMessage& Data(uint32_t writerId, uint64_t sn, const Bytes& payload, bool littleEndian = true, bool data = true,
                      const Bytes& inlineQos = {});
    // Any submessage given whole (header included).
    RtpsMessage& Raw(const Bytes& submessage);

    const Bytes& Message() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// One entry of a DATA_BATCH sample-info list.
struct BatchEntry {
    uint8_t flags = 0x08;       // T 0x01, Q 0x02, O 0x04, D 0x08, K 0x20
    Bytes data;                 // the sample's serialized data, without encapsulation header
    Bytes inlineQos;            // parameters without the sentinel, when Q is set
};

// A DATA_BATCH submessage (the RTI Connext DDS layout) of `entries`, the sample list in encapsulation `encapsulation`.
Bytes DataBatch(uint32_t writerId, uint64_t batchSn, uint64_t firstSampleSn, const std::vector<BatchEntry>& entries,
                bool littleEndian, uint16_t encapsulation = 0x0001);

void WritePcap(const std::filesystem::path& path, const std::vector<Bytes>& rtpsMessages);

// One parameter of a discovery parameter list: id, length, value.
Bytes Parameter(uint16_t id, const Bytes& value, bool littleEndian);
// A CDR string value (length with the NUL, the characters, the NUL, padding to 4 bytes).
Bytes CdrString(const std::string& text, bool littleEndian);
// A GUID value of 16 bytes: the prefix, then the entity id.
Bytes GuidValue(const std::array<uint8_t, 12>& prefix, uint32_t entityId);
// A serialized parameter list: PL_CDR header in the given byte order, the parameters, the sentinel.
Bytes ParameterListPayload(const std::vector<Bytes>& parameters, bool littleEndian);
