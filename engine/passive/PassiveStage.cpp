/*
 * Gives the passive stages three shared steps: finding the passive database behind the engine's
 * reference, copying a message's headers onto its discovery record, and turning an announcement
 * into a sample for the sink. The functions keep no state of their own.
 */
#include "passive/PassiveStage.h"

#include <stdexcept>

#include "core/DDSSample.h"
#include "core/DataProcessor.h"
#include "dissection/SampleMetadata.h"
#include "passive/PassiveDiscoveryRecord.h"
#include "passive/PassiveDissectedSample.h"
#include "passive/PassiveEngineDB.h"
#include "passive/capture/RTPSDataSubMessage.h"

namespace PassiveStage {

PassiveEngineDB& Database(const std::shared_ptr<EngineDB>& engineDB, std::string_view stage) {
    // An empty engineDB also casts to null, so it ends in the same exception as a database of
    // another kind. The returned reference owns nothing; the caller's shared pointer has to
    // outlive it.
    auto* passive = dynamic_cast<PassiveEngineDB*>(engineDB.get());
    if (passive == nullptr) {
        throw std::runtime_error(std::string(stage) + " needs the passive engine's database");
    }
    return *passive;
}

void KeepHeaders(PassiveDiscoveryRecord& record, const RTPSDataSubMessage& message) {
    record.m_packetHeader = message.packet_header;
    record.m_ipHeader = message.ip_header;
    record.m_udpHeader = message.udp_header;
    record.m_rtpsHeader = message.rtps_header;
    record.m_subMessageHeader = message.header;
}

void EmitDiscoverySample(DataProcessor& producer, const DissectedSampleSink& sink, std::string topicName,
                         std::optional<int64_t> domainId, const std::shared_ptr<RTPSDataSubMessage>& message,
                         std::shared_ptr<PassiveDiscoveryRecord> record,
                         const std::function<void(const std::shared_ptr<DDSSample>&)>& feed) {
    // Assembly comes first, so an exception from it or from `feed` leaves before the sink has
    // received anything.
    std::shared_ptr<DDSSample> sample =
        producer.AssembleSample(SampleMetadata::Captured(std::move(topicName), domainId, message), feed);
    auto dissected = std::make_shared<PassiveDissectedSample>(
        sample, &producer, DissectedSampleDataType::DISCOVERY_DATA, message, std::move(record));
    ZLOG_DEBUG << "Successful message dissection";
    sink(std::move(dissected), &producer);
}

} // namespace PassiveStage
