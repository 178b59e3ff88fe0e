/*
 * Turns Fast DDS writer discovery callbacks into publication samples. OnWriterDiscovery fills a
 * sample without the lock, then under m_mutex numbers it, updates the writer map and queues it;
 * after unlocking it reports a dropped sample and notifies the condition. Take drains only the
 * queue, while MatchedPublicationData and Publications read the map, so a writer stays known after
 * its sample is taken.
 */
#include "platform/domain/PublicationDiscoveryReader.h"

#include <fastdds/rtps/builtin/data/WriterProxyData.h>
#include <fastdds/rtps/writer/WriterDiscoveryInfo.h>

#include <chrono>

#include "platform/domain/FastDdsConversions.h"
#include "platform/rtps/RTPSIds.h"

namespace platform {

namespace {

Time Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    // The nanoseconds are what remains after whole seconds are removed: 12.345 s becomes 12 and
    // 345000000.
    return Time{static_cast<int32_t>(seconds.count()),
                static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

// The GUID of another entity of the same participant; the entity id stands big-endian in a GUID's last four bytes.
Guid WithEntity(Guid guid, uint32_t entity) {
    // The shifts run 24, 16, 8, 0, so entity 0x01020304 fills bytes 12 to 15 with 01 02 03 04. The
    // first 12 bytes, the participant's prefix, stay.
    for (size_t i = 0; i < 4; ++i) {
        guid.bytes[12 + i] = static_cast<uint8_t>(entity >> (24 - 8 * i));
    }
    return guid;
}

InstanceHandle HandleOf(const Guid& guid) {
    return InstanceHandle{guid.bytes, 16, true};
}

} // namespace

PublicationDiscoveryReader::PublicationDiscoveryReader() : m_condition(std::make_shared<StatusCondition>()) {}

void PublicationDiscoveryReader::OnWriterDiscovery(const eprosima::fastrtps::rtps::GuidPrefix_t& ownPrefix,
                                                   const eprosima::fastrtps::rtps::WriterDiscoveryInfo& info) {
    using Status = eprosima::fastrtps::rtps::WriterDiscoveryInfo::DISCOVERY_STATUS;
    if (info.info.guid().guidPrefix == ownPrefix) {
        return;
    }
    PublicationSample sample{{}, SampleInfo::Default()};
    sample.data.key = ToGuid(info.info.guid());
    sample.data.participantKey = WithEntity(sample.data.key, RTPSEntityIds::PARTICIPANT);
    sample.data.topicName = info.info.topicName().to_string();
    sample.data.typeName = info.info.typeName().to_string();
    // Every status but REMOVED_WRITER counts as alive, so a changed writer refreshes its map entry
    // and is queued as a valid, not-new sample.
    const bool alive = info.status != Status::REMOVED_WRITER;

    SampleInfo& sampleInfo = sample.info;
    sampleInfo.sampleState = NOT_READ_SAMPLE_STATE;
    sampleInfo.viewState = info.status == Status::DISCOVERED_WRITER ? NEW_VIEW_STATE : NOT_NEW_VIEW_STATE;
    sampleInfo.instanceState = alive ? ALIVE_INSTANCE_STATE : NOT_ALIVE_DISPOSED_INSTANCE_STATE;
    sampleInfo.validData = alive;
    sampleInfo.receptionTimestamp = Now();
    // Both timestamps are the local time of this callback, so their difference says nothing about
    // network delay.
    sampleInfo.sourceTimestamp = sampleInfo.receptionTimestamp;
    sampleInfo.instanceHandle = HandleOf(sample.data.key);
    const Guid announcer = WithEntity(sample.data.key, RTPSEntityIds::SEDP_PUBLICATIONS_WRITER);
    sampleInfo.publicationHandle = HandleOf(announcer);
    sampleInfo.sourceGuid = announcer;
    sampleInfo.publicationVirtualGuid = announcer;
    sampleInfo.originalPublicationVirtualGuid = announcer;
    std::optional<PublicationSample> dropped;
    std::function<void(const PublicationBuiltinTopicData&)> dropHandler;
    {
        std::lock_guard lock(m_mutex);
        // Incremented before use, so numbering starts at 1. It is one local count over all remote
        // writers, not the announcer's own numbering, and taking it under the lock keeps queue
        // order and number order the same.
        ++m_sequence;
        sampleInfo.publicationSequenceNumber = ToSequenceNumber(m_sequence);
        sampleInfo.receptionSequenceNumber = sampleInfo.publicationSequenceNumber;
        sampleInfo.publicationVirtualSequenceNumber = sampleInfo.publicationSequenceNumber;
        sampleInfo.originalPublicationVirtualSequenceNumber = sampleInfo.publicationSequenceNumber;
        if (alive) {
            m_writers[sample.data.key.bytes] = sample.data;
        } else {
            m_writers.erase(sample.data.key.bytes);
        }
        if (m_queue.size() >= MAX_QUEUED) {
            dropped = std::move(m_queue.front());
            dropHandler = m_dropHandler;
            m_queue.pop_front();
        }
        // Moves the sample away, so the map copy above has to come first and sampleInfo, which
        // refers into it, must not be used afterwards.
        m_queue.push_back(std::move(sample));
    }
    // Runs on a copy of the handler after m_mutex is released, so the handler may call back into
    // this object without deadlock. A handler replaced meanwhile can still get this one call.
    if (dropped && dropHandler) {
        dropHandler(dropped->data);
    }
    m_condition->Notify(DATA_AVAILABLE_STATUS);
}

void PublicationDiscoveryReader::SetDropHandler(std::function<void(const PublicationBuiltinTopicData&)> handler) {
    std::lock_guard lock(m_mutex);
    m_dropHandler = std::move(handler);
}

std::vector<PublicationSample> PublicationDiscoveryReader::Take() {
    std::lock_guard lock(m_mutex);
    std::vector<PublicationSample> samples(std::make_move_iterator(m_queue.begin()),
                                           std::make_move_iterator(m_queue.end()));
    m_queue.clear();
    return samples;
}

std::optional<PublicationBuiltinTopicData> PublicationDiscoveryReader::MatchedPublicationData(const Guid& writer) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_writers.find(writer.bytes);
    if (found == m_writers.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<PublicationBuiltinTopicData> PublicationDiscoveryReader::Publications() const {
    std::lock_guard lock(m_mutex);
    std::vector<PublicationBuiltinTopicData> result;
    for (const auto& [key, data] : m_writers) {
        result.push_back(data);
    }
    return result;
}

} // namespace platform
