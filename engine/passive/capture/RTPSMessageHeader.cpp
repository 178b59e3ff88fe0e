#include "passive/capture/RTPSMessageHeader.h"

#include <cstring>

#include "core/Logger.h"
#include "dissection/DissectorHelperFunctions.h"
#include "platform/cdr/CdrReader.h"

namespace {

struct Vendor {
    uint16_t id;
    const char* name;
};

// The vendor ids the OMG has assigned to DDS implementations that a capture is likely to show.
constexpr Vendor KNOWN_VENDORS[] = {
    {0x0101, "Real-Time Innovations, Inc. - Connext DDS"},
    {0x0102, "ADLINK Technology (PrismTech) - OpenSplice DDS"},
    {0x0103, "Object Computing, Inc. (OCI) - OpenDDS"},
    {0x0104, "MilSoft - Mil-DDS"},
    {0x0105, "Kongsberg (Gallium) - InterCOM DDS"},
    {0x0106, "Twin Oaks Computing, Inc. - CoreDX DDS"},
    {0x0107, "Lakota Technical Solutions, Inc."},
    {0x0108, "ICOUP Consulting"},
    {0x0109, "ETRI - Diamond DDS"},
    {0x010A, "Real-Time Innovations, Inc. (RTI) - Connext DDS Micro"},
    {0x010B, "ADLINK Technology (PrismTech) - Vortex Cafe"},
    {0x010C, "ADLINK Technology (PrismTech) - Vortex Gateway"},
    {0x010D, "ADLINK Technology (PrismTech) - Vortex Lite"},
    {0x010E, "Technicolor - Qeo"},
    {0x010F, "eProsima - Fast DDS"},
    {0x0110, "Eclipse Foundation - Cyclone DDS"},
    {0x0111, "GurumNetworks - GurumDDS"},
    {0x0112, "Atostek - RustDDS"},
    {0x0113, "Nanjing Zhenrong Technology - ZRDDS"},
    {0x0114, "S2E Software Systems - Dust DDS"},
};
constexpr const char* UNKNOWN_VENDOR = "VENDOR_ID_UNKNOWN (0x0000)";

// Where a ping message of the RTI Connext DDS platform carries these characters instead of a GUID prefix.
constexpr char PING_MARK[8] = {'N', 'D', 'D', 'S', 'P', 'I', 'N', 'G'};

} // namespace

RTPSMessageHeader::~RTPSMessageHeader() { ZLOG_TRACE << "~RTPSMessageHeader"; }

bool RTPSMessageHeader::Init(std::span<const uint8_t> message, const VendorWarningGate& vendorWarnings) {
    ZLOG_TRACE << "Init";
    if (message.size() < SIZE) {
        ZLOG_DEBUG << "Discarding an RTPS message of " << message.size() << " bytes, shorter than its header";
        return false;
    }
    // The header has no byte-order flag: the vendor id is big-endian, the prefix is bytes as they stand.
    platform::CdrReader reader(std::as_bytes(message), false, 1);
    reader.Skip(4);
    version_major = reader.ReadUnaligned<uint8_t>();
    version_minor = reader.ReadUnaligned<uint8_t>();
    cursor = static_cast<uint16_t>(reader.Position());
    if (version_major < 2) {
        ZLOG_WARNING << "Received an RTPS packet of version < 2. Discarding packet...";
        return false;
    }
    vendor_id = reader.ReadUnaligned<uint16_t>();
    DissectVendorID(vendorWarnings);
    cursor = static_cast<uint16_t>(reader.Position());
    const auto prefix = reader.ReadBytes(guid_prefix.size());
    if (std::memcmp(prefix.data(), PING_MARK, sizeof(PING_MARK)) == 0) {
        ZLOG_INFO << "Received an NDDSPING message. Discarding packet...";
        return false;
    }
    std::memcpy(guid_prefix.data(), prefix.data(), guid_prefix.size());
    guid_prefix_text.clear();
    DissectorHelperFunctions::AppendHex(guid_prefix_text, guid_prefix.data(), guid_prefix.size());
    platform::CdrReader words(prefix, true, 1);
    for (uint32_t& word : guid_prefix_words) {
        word = words.ReadUnaligned<uint32_t>();
    }
    cursor = static_cast<uint16_t>(reader.Position());
    return true;
}

void RTPSMessageHeader::DissectVendorID(const VendorWarningGate& vendorWarnings) {
    for (const Vendor& vendor : KNOWN_VENDORS) {
        if (vendor.id == vendor_id) {
            vendor_name = vendor.name;
            return;
        }
    }
    vendor_name = UNKNOWN_VENDOR;
    if (vendorWarnings && !vendorWarnings(vendor_id)) {
        return;
    }
    ZLOG_WARNING << "Receieved an RTPS packet from an unknown RTPS vendor ID " << vendor_id;
}

int memcpy_s(void* destination, size_t destinationSize, const void* source, size_t count) {
    if (destination == nullptr || source == nullptr || destinationSize < count) {
        return 1;
    }
    std::memcpy(destination, source, count);
    return 0;
}
