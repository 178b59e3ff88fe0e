#pragma once
#include <cstdint>
#include <string>

namespace platform {
class CdrReader;
}

// The decoded fields that every data-carrying RTPS submessage shares. Entity ids are big-endian readings of their
// wire bytes; sequence numbers are in host order whatever the submessage's byte order. A plain record: the DATA and
// DATA_BATCH headers derive from it and are released through the shared pointer that made them.
class RTPSUserDataMessageHeader {
public:
    RTPSUserDataMessageHeader() = default;
    RTPSUserDataMessageHeader(const RTPSUserDataMessageHeader&) = default;
    RTPSUserDataMessageHeader& operator=(const RTPSUserDataMessageHeader&) = default;
    ~RTPSUserDataMessageHeader() = default;

    bool big_endian = false;
    bool inline_qos_flag = false;
    bool data_flag = false;
    bool key_flag = false;
    uint16_t octets_to_next_header = 0;
    uint16_t octets_to_inline_qos = 0;
    uint32_t reader_id = 0;
    std::string reader_id_text;
    uint8_t reader_kind = 0;
    uint32_t writer_id = 0;
    std::string writer_id_text;
    uint8_t writer_kind = 0;
    uint64_t writer_sn_high = 0; // the low 32 bits carry the signed high word
    uint32_t writer_sn_low = 0;
    uint64_t writer_sn = 0;
    uint16_t encapsulation_id = 0;
    uint16_t encapsulation_options = 0;
    bool payload_big_endian = false;
    uint16_t payload_length = 0;
    uint16_t payload_offset = 0;

protected:
    // Decodes the fields that DATA and the batch submessages share, from the flags byte to the writerId (offsets 1
    // to 15), with the cursor at the submessage's first byte and in the submessage's byte order; the caller has
    // made sure that the 16 bytes exist. Leaves the cursor at offset 16.
    void DecodeEndpointFields(platform::CdrReader& reader);

    // Sets encapsulation_id and payload_big_endian from the identifier.
    void SetEncapsulation(uint16_t encapsulationId);
};
