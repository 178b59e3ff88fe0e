#include "core/DDSSampleInfo.h"

#include <algorithm>

#include "core/Logger.h"
#include "passive/capture/RTPSUserDataMessage.h"

DDSSampleInfo::DDSSampleInfo(std::shared_ptr<platform::SampleInfo> sampleInfo)
    : m_sampleInfo(sampleInfo ? std::move(sampleInfo)
                              : std::make_shared<platform::SampleInfo>(platform::SampleInfo::Default())) {}

DDSSampleInfo::~DDSSampleInfo() { ZLOG_TRACE << "~DDSSampleInfo"; }

void DDSSampleInfo::InitializeSampleInfo(const std::shared_ptr<RTPSUserDataMessage>& message) {
    platform::SampleInfo& info = *m_sampleInfo;
    info.sampleState = platform::NOT_READ_SAMPLE_STATE;
    info.viewState = platform::NEW_VIEW_STATE;
    info.instanceState = platform::ALIVE_INSTANCE_STATE;
    info.validData = true;
    info.disposedGenerationCount = 0;
    info.noWritersGenerationCount = 0;
    info.generationRank = 0;
    info.absoluteGenerationRank = 0;
    if (!message) {
        return;
    }

    if (const PacketHeader* packet = message->packet_header.get()) {
        info.receptionTimestamp.sec = static_cast<int32_t>(static_cast<uint32_t>(packet->ts_sec));
        info.receptionTimestamp.nanosec = static_cast<uint32_t>(packet->ts_usec * 1000);
    }

    const RTPSUserDataMessageHeader* submessage = message->header.get();
    if (submessage != nullptr) {
        const platform::SequenceNumber sequence{static_cast<int32_t>(static_cast<uint32_t>(submessage->writer_sn_high)),
                                                submessage->writer_sn_low};
        info.publicationSequenceNumber = sequence;
        info.publicationVirtualSequenceNumber = sequence;
        info.originalPublicationVirtualSequenceNumber = sequence;
    }

    const RTPSMessageHeader* rtps = message->rtps_header.get();
    if (rtps != nullptr && submessage != nullptr) {
        platform::Guid writer;
        std::copy(rtps->guid_prefix.begin(), rtps->guid_prefix.end(), writer.bytes.begin());
        for (int i = 0; i < 4; ++i) {
            writer.bytes[12 + i] = static_cast<uint8_t>(submessage->writer_id >> (24 - 8 * i));
        }
        info.publicationHandle.keyHash = writer.bytes;
        info.publicationVirtualGuid = writer;
        info.originalPublicationVirtualGuid = writer;
        info.relatedSampleIdentity.writerGuid = writer;
        info.sourceGuid = writer;
        info.relatedSourceGuid = writer;
    }
    if (rtps != nullptr && rtps->has_source_timestamp) {
        const auto nanoseconds = static_cast<uint64_t>(rtps->source_timestamp);
        info.sourceTimestamp.sec = static_cast<int32_t>(nanoseconds / 1000000000u);
        info.sourceTimestamp.nanosec = static_cast<uint32_t>(nanoseconds % 1000000000u);
    }
}
