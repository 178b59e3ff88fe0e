#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "passive/capture/IPFragmentsHandler.h"
#include "passive/capture/PacketHeader.h"
#include "passive/capture/RTPSMessage.h"
#include "passive/capture/RecordRecycler.h"

// Decodes one captured Ethernet frame down to the RTPS message that its UDP datagram carries. The Ethernet II header
// is skipped with its VLAN tags (802.1Q, 802.1ad QinQ), and a frame whose EtherType behind them is not IPv4 is
// counted as such; the IPv4 header and the UDP header are decoded into their records; fragments go to
// the reassembly and the frame that completes a datagram yields it. Every read stays within the captured bytes and
// within what the IPv4 total length and the UDP length claim; checksums are not verified (they are wrong on a
// loopback capture, where the kernel leaves them to the hardware). Each frame that yields no message is counted under
// its reason; nothing throws for a frame's content.
class Ipv4UdpDecoder {
public:
    enum class Outcome {
        Rtps,         // `message` holds the RTPS message
        FragmentHeld, // a fragment of a datagram that is not complete yet
        NotIpv4,      // an Ethernet frame of another EtherType (behind its VLAN tags)
        NotUdp,       // another IP protocol
        NotRtps,      // a UDP datagram too short for an RTPS header or not beginning with "RTPS"
        Truncated,    // the frame holds fewer bytes than its headers claim
        Malformed,    // impossible header values, or a fragment the reassembly refused
    };

    struct Counters {
        uint64_t rtps = 0;
        uint64_t fragmentsHeld = 0;
        uint64_t notIpv4 = 0;
        uint64_t notUdp = 0;
        uint64_t notRtps = 0;
        uint64_t truncated = 0;
        uint64_t malformed = 0;
    };

    explicit Ipv4UdpDecoder(IPFragmentsHandler& fragments) : m_fragments(fragments) {}

    // `frame` is what the capture library delivered (caplen bytes), `frameHeader` its record, which the message's
    // packet header copies. On Outcome::Rtps, `message` holds the datagram's RTPS message; otherwise it is left
    // empty. Called by one thread at a time.
    [[nodiscard]] Outcome Decode(const PacketHeader& frameHeader, std::span<const uint8_t> frame,
                                 std::shared_ptr<RTPSMessage>& message);

    const Counters& Statistics() const { return m_counters; }

private:
    // The records decoded from one frame, in one allocation that is recycled: the message's packet header, IPv4
    // header, UDP header and payload point into it (the packet and IPv4 headers of a reassembled datagram come from
    // its last fragment instead).
    struct DatagramRecords {
        std::optional<PacketHeader> packet;
        std::optional<IPHeader> ip;
        std::optional<UDPHeader> udp;
        std::vector<uint8_t> payload;
    };
    // Enough for every message that the passive pipeline lets wait, so that records come back before their turn.
    static constexpr size_t RECYCLED_RECORDS = 2048;
    // A payload buffer larger than this is not kept for the next datagram, which bounds what the recycler holds.
    static constexpr size_t KEPT_PAYLOAD_CAPACITY = 2048;

    // Records for the next frame, emptied.
    std::shared_ptr<DatagramRecords> TakeRecords();

    Outcome DecodeDatagram(const std::shared_ptr<PacketHeader>& packet, const std::shared_ptr<IPHeader>& ip,
                           std::shared_ptr<DatagramRecords> records, std::span<const uint8_t> datagram,
                           std::shared_ptr<RTPSMessage>& message);
    Outcome Count(Outcome outcome);

    IPFragmentsHandler& m_fragments;
    Counters m_counters;
    RecordRecycler<DatagramRecords, RECYCLED_RECORDS> m_records;
};
