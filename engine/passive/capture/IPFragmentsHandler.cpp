#include "passive/capture/IPFragmentsHandler.h"

#include "core/Logger.h"

namespace {

constexpr size_t LARGEST_DATAGRAM = 65535;

int64_t CaptureMicros(const PacketHeader& header) { return header.ts_sec * 1000000 + header.ts_usec; }

} // namespace

IPFragmentsHandler::IPFragmentsHandler() : IPFragmentsHandler(Limits{}) {}

IPFragmentsHandler::IPFragmentsHandler(Limits limits) : m_limits(limits) {}

void IPFragmentsHandler::Restart() {
    ZLOG_TRACE << "Restart";
    m_datagrams.clear();
    m_arrivals.clear();
    m_heldBytes = 0;
    m_heldMemory = 0;
    m_complete.reset();
}

IPFragmentsHandler::Outcome IPFragmentsHandler::AddFragment(std::shared_ptr<IPFragment> fragment) {
    m_complete.reset();
    const IPHeader& ip = *fragment->ip_header;
    const size_t offset = ip.fragment_offset;
    const size_t length = fragment->payload ? fragment->payload->size() : 0;
    if (length == 0 || offset + length > LARGEST_DATAGRAM) {
        ++m_counters.malformedFragments;
        ZLOG_DEBUG << "Discarding an IP fragment under ID " << ip.identification << " from IP " << ip.src_ip
                   << " with " << length << " bytes at offset " << offset;
        return Outcome::Malformed;
    }
    DropExpired(CaptureMicros(*fragment->packet_header));

    const Key key{ip.src_ip, ip.dst_ip, ip.identification};
    const bool last = ip.more_fragments_flag == 0;
    const size_t end = offset + length;
    auto found = m_datagrams.find(key);
    if (found != m_datagrams.end()) {
        // Checked before making room, so that a copy or a contradiction evicts no other datagram.
        const Datagram& datagram = found->second;
        bool inconsistent = false;
        const auto next = datagram.fragments.upper_bound(static_cast<uint16_t>(offset));
        if (next != datagram.fragments.begin()) {
            const auto& [previousOffset, previous] = *std::prev(next);
            const size_t previousEnd = previousOffset + previous->payload->size();
            if (previousOffset == offset && previousEnd == end &&
                previous->ip_header->more_fragments_flag == ip.more_fragments_flag) {
                ++m_counters.duplicates;
                if (Warn("duplicate", ip.src_ip)) {
                    ZLOG_WARNING << "received a duplicate IP fragment with ID " << ip.identification
                                 << ". Verify proper Tap / PortMirror configuration";
                }
                return Outcome::Duplicate;
            }
            inconsistent = previousEnd > offset;
        }
        if (next != datagram.fragments.end()) {
            inconsistent = inconsistent || end > next->first;
        }
        if (datagram.lastFragmentReceived) {
            inconsistent = inconsistent || last || end > datagram.end;
        } else if (last && !datagram.fragments.empty()) {
            const auto& [highestOffset, highest] = *datagram.fragments.rbegin();
            inconsistent = inconsistent || highestOffset + highest->payload->size() > end;
        }
        if (inconsistent) {
            ++m_counters.inconsistentDatagrams;
            if (Warn("inconsistent", ip.src_ip)) {
                ZLOG_WARNING << "Discarding the IP fragments under ID " << ip.identification << " from IP " << ip.src_ip
                             << ": fragments overlap or disagree on the datagram's end. Verify proper Tap / "
                                "PortMirror configuration";
            }
            Drop(found);
            return Outcome::Inconsistent;
        }
    }

    const size_t memory = length + FRAGMENT_OVERHEAD + (found == m_datagrams.end() ? DATAGRAM_OVERHEAD : 0);
    if (!MakeRoomFor(length, memory, key)) {
        ++m_counters.datagramsEvicted;
        if (Warn("too large", ip.src_ip)) {
            ZLOG_WARNING << "Discarding the IP datagram under ID " << ip.identification << " from IP " << ip.src_ip
                         << ": its fragments alone take more than " << m_limits.maxHeldMemory
                         << " bytes of IP reassembly memory";
        }
        if (found != m_datagrams.end()) {
            Drop(found);
        }
        return Outcome::TooLarge;
    }
    if (found == m_datagrams.end()) {
        found = m_datagrams.emplace(key, Datagram{}).first;
        found->second.firstCaptureMicros = CaptureMicros(*fragment->packet_header);
        found->second.arrival = m_arrivals.insert(m_arrivals.end(), key);
    }
    Datagram& datagram = found->second;

    datagram.fragments.emplace(static_cast<uint16_t>(offset), std::move(fragment));
    datagram.heldBytes += length;
    m_heldBytes += length;
    datagram.heldMemory += memory;
    m_heldMemory += memory;
    ++m_counters.fragmentsHeld;
    if (last) {
        datagram.lastFragmentReceived = true;
        datagram.end = end;
    }
    if (!datagram.lastFragmentReceived || datagram.heldBytes != datagram.end) {
        return Outcome::Held;
    }
    // No overlaps and every fragment within [0, end): the bytes held cover the datagram exactly.
    m_complete = Assemble(datagram);
    ++m_counters.datagramsCompleted;
    Drop(found);
    return Outcome::Completed;
}

std::shared_ptr<IPCompleteMessage> IPFragmentsHandler::GetCompleteIPMessage() { return std::move(m_complete); }

std::shared_ptr<IPCompleteMessage> IPFragmentsHandler::Assemble(Datagram& datagram) const {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    bytes->reserve(datagram.end);
    std::shared_ptr<IPFragment> last;
    for (const auto& [offset, fragment] : datagram.fragments) {
        bytes->insert(bytes->end(), fragment->payload->begin(), fragment->payload->end());
        last = fragment;
    }
    return std::make_shared<IPCompleteMessage>(last->packet_header, last->ip_header, std::move(bytes));
}

void IPFragmentsHandler::Drop(std::map<Key, Datagram>::iterator datagram) {
    m_heldBytes -= datagram->second.heldBytes;
    m_heldMemory -= datagram->second.heldMemory;
    m_arrivals.erase(datagram->second.arrival);
    m_datagrams.erase(datagram);
}

void IPFragmentsHandler::DropExpired(int64_t nowMicros) {
    while (!m_arrivals.empty()) {
        auto oldest = m_datagrams.find(m_arrivals.front());
        if (nowMicros - oldest->second.firstCaptureMicros <= m_limits.timeout.count()) {
            return;
        }
        ++m_counters.datagramsTimedOut;
        if (Warn("timed out", std::get<0>(oldest->first))) {
            ZLOG_WARNING << "Cannot construct IP fragments under ID" << std::get<2>(oldest->first) << " from IP "
                         << std::get<0>(oldest->first)
                         << ". Received the last fragment before all others or one of the fragments were dropped. "
                            "Verify proper Tap / PortMirror configuration";
        }
        Drop(oldest);
    }
}

bool IPFragmentsHandler::MakeRoomFor(size_t bytes, size_t memory, const Key& keep) {
    const bool isNew = m_datagrams.find(keep) == m_datagrams.end();
    while (!m_arrivals.empty() &&
           (m_heldBytes + bytes > m_limits.maxHeldBytes || m_heldMemory + memory > m_limits.maxHeldMemory ||
            (isNew && m_datagrams.size() >= m_limits.maxDatagrams))) {
        auto oldest = m_datagrams.find(m_arrivals.front());
        if (oldest->first == keep) {
            if (m_arrivals.size() == 1) {
                // The datagram itself is the only one held: its data is bounded by 64 KiB, its memory is not.
                return m_heldMemory + memory <= m_limits.maxHeldMemory;
            }
            oldest = m_datagrams.find(*std::next(m_arrivals.begin()));
        }
        ++m_counters.datagramsEvicted;
        if (Warn("evicted", std::get<0>(oldest->first))) {
            ZLOG_WARNING << "Discarding the incomplete IP datagram under ID " << std::get<2>(oldest->first)
                         << " from IP " << std::get<0>(oldest->first) << " to keep IP reassembly within "
                         << m_limits.maxHeldBytes << " bytes and " << m_limits.maxDatagrams << " datagrams";
        }
        Drop(oldest);
    }
    return memory <= m_limits.maxHeldMemory;
}

bool IPFragmentsHandler::Warn(std::string_view reason, std::string_view source) {
    if (m_warnings.Write(reason, source)) {
        return true;
    }
    ++m_counters.warningsNotLogged;
    return false;
}
