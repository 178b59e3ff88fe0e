/*
 * Writes a sample's metadata to its Outputter group by group: sample information, common metadata,
 * then the IP and UDP headers if the message has them. FeedOutputter picks one of two routes for
 * the JSON, direct text for a document without metadata or the scratch object and tree otherwise.
 * Both routes call the same Fill functions, so names, values and member order within a group are
 * defined once, while the order of the groups is spelled out in each route. It has to run after
 * the sample's data have been recorded, because it ends the filling of the map.
 */
#include "dissection/SampleMetadataDissector.h"

#include <optional>
#include <string>
#include <string_view>

#include "config/EngineConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/CommonHelperFunctions.h"
#include "dissection/DissectorHelperFunctions.h"
#include "dissection/Outputter.h"
#include "dissection/SampleMetadata.h"
#include "passive/capture/RTPSUserDataMessage.h"

namespace {

// These prefixes serve the flat map only, as in "SampleMetaData.DDSSampleInfo.sample_state". The
// JSON member names are written out again in FeedOutputterAsText and in the WriteGroup calls, so a
// renamed group has to change in all three places.
const std::string kSampleInfoGroup = "SampleMetaData.DDSSampleInfo";
const std::string kCommonGroup = "SampleMetaData.CommonMetaData";
const std::string kIpGroup = "SampleMetaData.PassiveMetaData.IPHeader";
const std::string kUdpGroup = "SampleMetaData.PassiveMetaData.UDPHeader";

// Room for a sample's whole metadata text (a captured sample's is about 1.4 KB), so that it is written into one
// allocation.
constexpr size_t METADATA_TEXT_CAPACITY = 2048;

// In this and the next two functions an unknown state gives an empty text, not a missing one.
// AddValue therefore still adds the value: the map entry is empty, and the JSON holds the number
// under EnumFormat VALUE or an empty string otherwise.
std::string_view SampleStateText(uint32_t state) {
    switch (state) {
    case 2:
        return "(2) - NOT_READ_SAMPLE";
    case 1:
        return "(1) - ALREADY_READ_SAMPLE";
    default:
        return {};
    }
}

std::string_view ViewStateText(uint32_t state) {
    switch (state) {
    case 1:
        return "1 - NEW_INSTANCE";
    case 2:
        return "2 - NOT_NEW_INSTANCE";
    default:
        return {};
    }
}

// The known states are the single bits 1, 2 and 4, so a combination such as 3 has no text.
std::string_view InstanceStateText(uint32_t state) {
    switch (state) {
    case 1:
        return "1 - ALIVE_INSTANCE";
    case 2:
        return "2 - NOT_ALIVE_DISPOSED";
    case 4:
        return "4 - NOT_ALIVE_NO_WRITERS";
    default:
        return {};
    }
}

// Widens the seconds before multiplying, so the product is computed in 64 bits. 5 s and 1999 ns
// give 5000001: the part below a microsecond is cut off.
int64_t Microseconds(const platform::Time& time) {
    return static_cast<int64_t>(time.sec) * 1000000 + static_cast<int64_t>(time.nanosec / 1000);
}

// Clears the group's scratch object (null stays null), lets fill add the group's values, then hands the scratch
// object over to the document at the group's place (moving it leaves null, which the next group starts from as
// it would from a cleared object).
template <typename Fill>
void WriteGroup(Outputter& out, std::initializer_list<const char*> path, Fill fill) {
    if (out.m_tempJson.is_object()) {
        out.m_tempJson.clear();
    }
    fill();
    // path needs at least one part, since the first is read unconditionally. Levels that do not
    // exist yet are created by operator[], and whatever stood at the last part is replaced as a
    // whole.
    auto part = path.begin();
    OrderedJson* place = &out.m_sampleJson[*part];
    for (++part; part != path.end(); ++part) {
        place = &(*place)[*part];
    }
    *place = std::move(out.m_tempJson);
}

// Appends to text the JSON text of a group that fill adds through the outputter: an object, or null when fill
// adds nothing (as the group's scratch object stays null).
template <typename Fill>
void AppendGroupText(std::string& text, Outputter& out, Fill fill) {
    out.m_jsonText = &text;
    // Reset for each group, because this flag decides whether the next member opens a new object.
    out.m_jsonTextOpened = false;
    try {
        fill();
    } catch (...) {
        // text belongs to a caller further up and may be destroyed as the exception unwinds, so
        // the outputter must not keep pointing at it.
        out.m_jsonText = nullptr;
        throw;
    }
    out.m_jsonText = nullptr;
    // With JSON output off no member is written, so the group reads null here even though fill has
    // added its map entries.
    text += out.m_jsonTextOpened ? "}" : "null";
}

// The order of the calls below is the order of the members in the JSON and of the entries recorded
// for the map, so moving a line changes the output.
void FillSampleInfo(Outputter& out, const platform::SampleInfo& info, const EngineConfig& config) {
    const std::string& g = kSampleInfoGroup;
    const auto state = [&](const char* name, uint32_t value, std::string_view text) {
        // The type in angle brackets has to be one that Outputter.cpp instantiates; that is why
        // the 32-bit state is passed as unsigned long.
        out.AddValue<unsigned long>(g, name, value, text);
    };
    state("sample_state", info.sampleState, SampleStateText(info.sampleState));
    state("view_state", info.viewState, ViewStateText(info.viewState));
    state("instance_state", info.instanceState, InstanceStateText(info.instanceState));

    const int64_t reception = Microseconds(info.receptionTimestamp);
    int64_t source = Microseconds(info.sourceTimestamp);
    // This is the result of Microseconds for sec -1 with nanosec below 1000. The check has to come
    // before the conversion to unsigned, and the replacement then shows in both the number and the
    // ISO text of the source time.
    if (source == -1000000) {
        source = reception; // source time unknown: the reception time stands in
    }
    const auto sourceCount = static_cast<unsigned long>(source);
    const auto receptionCount = static_cast<unsigned long>(reception);
    out.AddValue<unsigned long>(g, "source_timestamp_microsec", sourceCount,
                                DissectorHelperFunctions::Decimal(sourceCount));
    out.AddValueString(g, "source_timestamp_iso", {}, CommonHelperFunctions::EpochMicrosecondsToIso8601(sourceCount));
    out.AddValue<unsigned long>(g, "reception_timestamp_microsec", receptionCount,
                                DissectorHelperFunctions::Decimal(receptionCount));
    out.AddValueString(g, "reception_timestamp_iso", {},
                       CommonHelperFunctions::EpochMicrosecondsToIso8601(receptionCount));

    const auto sequence = [&](const char* name, const platform::SequenceNumber& number) {
        const long long value = number.Value();
        out.AddValue<long long>(g, name, value, DissectorHelperFunctions::Decimal(value));
    };
    const auto guid = [&](const char* name, const std::array<uint8_t, 16>& bytes) {
        // Two characters of notation and two hex digits for each of the 16 bytes make 34, with no
        // terminating zero. guidText points into this local array, so it is valid only inside the
        // lambda.
        char text[2 + 2 * 16];
        const std::string_view guidText =
            DissectorHelperFunctions::ByteArrayToHexStringWithNotation(bytes.data(), bytes.size(), text);
        out.AddValueString(g, name, {}, guidText);
    };
    const auto count = [&](const char* name, int32_t value) {
        out.AddValue<int>(g, name, value, DissectorHelperFunctions::Decimal(value));
    };

    sequence("publication_sequence_number", info.publicationSequenceNumber);
    sequence("reception_sequence_number", info.receptionSequenceNumber);
    guid("instance_handle", info.instanceHandle.keyHash);
    guid("publication_handle", info.publicationHandle.keyHash);
    count("disposed_generation_count", info.disposedGenerationCount);
    count("no_writers_generation_count", info.noWritersGenerationCount);
    count("sample_rank", info.sampleRank);
    count("generation_rank", info.generationRank);
    count("absolute_generation_rank", info.absoluteGenerationRank);
    // Passed as a number, so EnumFormat VALUE writes 1 or 0 in the JSON; the other formats and the
    // map get the text chosen by m_booleanOutputFormat.
    out.AddValue<char>(g, "valid_data", info.validData ? 1 : 0,
                       DissectorHelperFunctions::BooleanText(info.validData, config.m_booleanOutputFormat));
    guid("publicationVirtualGuid", info.publicationVirtualGuid.bytes);
    sequence("publication_virtual_sequence_number", info.publicationVirtualSequenceNumber);
    guid("original_publication_virtual_guid", info.originalPublicationVirtualGuid.bytes);
    sequence("original_publication_virtual_sequence_number", info.originalPublicationVirtualSequenceNumber);
    guid("source_guid", info.sourceGuid.bytes);
    guid("related_source_guid", info.relatedSourceGuid.bytes);
    guid("related_subscription_guid", info.relatedSubscriptionGuid.bytes);
}

void FillCommonMetadata(Outputter& out, const SampleCommonMetadata& common) {
    out.AddValueString(kCommonGroup, "topic_name", {}, common.m_topicName);
    const long domainId = common.m_domainId.value_or(0);
    // An unknown domain passes no text, which makes AddValue skip the member, so the 0 from
    // value_or is never shown as a domain. A known domain 0 is written. The temporary string lives
    // until the call returns, long enough for the view AddValue takes of it.
    out.AddValue<long>(kCommonGroup, "domain_id", domainId,
                       common.m_domainId ? std::optional<std::string>(DissectorHelperFunctions::Decimal(domainId))
                                         : std::nullopt);
}

void FillIpHeader(Outputter& out, const IPHeader& ip) {
    const std::string& g = kIpGroup;
    // Single-byte fields go in as unsigned char, which AddValue widens for the JSON: version 4
    // becomes the number 4, not a character.
    out.AddValue<unsigned char>(g, "version", ip.version, DissectorHelperFunctions::Decimal(ip.version));
    out.AddValue<unsigned int>(g, "header_length", ip.header_length,
                               DissectorHelperFunctions::Decimal(ip.header_length));
    out.AddValue<unsigned char>(g, "tos", ip.tos, DissectorHelperFunctions::Decimal(ip.tos));
    out.AddValue<unsigned int>(g, "total_len", ip.total_len, DissectorHelperFunctions::Decimal(ip.total_len));
    out.AddValue<unsigned short>(g, "identification", ip.identification,
                                 DissectorHelperFunctions::Decimal(ip.identification));
    out.AddValue<unsigned char>(g, "dont_fragment_flag", ip.dont_fragment_flag,
                                DissectorHelperFunctions::Decimal(ip.dont_fragment_flag));
    out.AddValue<unsigned char>(g, "more_fragments_flag", ip.more_fragments_flag,
                                DissectorHelperFunctions::Decimal(ip.more_fragments_flag));
    out.AddValue<unsigned short>(g, "fragment_offset", ip.fragment_offset,
                                 DissectorHelperFunctions::Decimal(ip.fragment_offset));
    out.AddValue<unsigned short>(g, "ttl", ip.ttl, DissectorHelperFunctions::Decimal(ip.ttl));
    out.AddValue<unsigned short>(g, "crc", ip.crc, DissectorHelperFunctions::Decimal(ip.crc));
    out.AddValueString(g, "src_ip", {}, ip.src_ip);
    out.AddValueString(g, "dst_ip", {}, ip.dst_ip);
}

void FillUdpHeader(Outputter& out, const UDPHeader& udp) {
    const std::string& g = kUdpGroup;
    out.AddValue<unsigned short>(g, "src_port", udp.src_port, DissectorHelperFunctions::Decimal(udp.src_port));
    out.AddValue<unsigned short>(g, "dst_port", udp.dst_port, DissectorHelperFunctions::Decimal(udp.dst_port));
    out.AddValue<unsigned short>(g, "length", udp.length, DissectorHelperFunctions::Decimal(udp.length));
    out.AddValue<unsigned short>(g, "crc", udp.crc, DissectorHelperFunctions::Decimal(udp.crc));
}

// The "SampleMetaData" member written as JSON text, with the same groups in the same order as the tree path
// writes them.
void FeedOutputterAsText(DDSSample& sample, const EngineConfig& config) {
    Outputter& out = sample.m_outputter;
    // An error left from earlier writing must not be attached to this member.
    out.m_jsonTextError = nullptr;
    std::string text;
    text.reserve(METADATA_TEXT_CAPACITY);
    text += "{\"DDSSampleInfo\":";
    // Each AppendGroupText call writes a complete value, closing brace included, so only the
    // names, the commas and the outer braces are written here.
    AppendGroupText(text, out, [&] { FillSampleInfo(out, sample.m_metadata->m_sampleInfo.Info(), config); });
    text += ",\"CommonMetaData\":";
    AppendGroupText(text, out, [&] { FillCommonMetadata(out, sample.m_metadata->m_commonMetadata); });
    if (const RTPSUserDataMessage* message = sample.m_metadata->m_passiveMetadata.m_message.get()) {
        const IPHeader* ip = message->ip_header.get();
        const UDPHeader* udp = message->udp_header.get();
        // Whichever header comes first opens "PassiveMetaData", and the brace after both closes
        // it. With only a UDP header the text is ,"PassiveMetaData":{"UDPHeader":{...}}. With
        // neither header the member is left out, as on the tree route.
        if (ip != nullptr) {
            text += ",\"PassiveMetaData\":{\"IPHeader\":";
            AppendGroupText(text, out, [&] { FillIpHeader(out, *ip); });
        }
        if (udp != nullptr) {
            text += ip != nullptr ? ",\"UDPHeader\":" : ",\"PassiveMetaData\":{\"UDPHeader\":";
            AppendGroupText(text, out, [&] { FillUdpHeader(out, *udp); });
        }
        if (ip != nullptr || udp != nullptr) {
            text += '}';
        }
    }
    text += '}';
    // The error travels with the text, so a strict dump of the document throws it later; writing
    // the metadata itself does not fail because of it.
    out.m_sampleJson.SetMemberText("SampleMetaData", std::move(text), std::move(out.m_jsonTextError));
    out.m_jsonTextError = nullptr;
}

} // namespace

void SampleMetadataDissector::FeedOutputter(const std::shared_ptr<DDSSample>& sample,
                                            const std::shared_ptr<EngineConfig>& config) {
    ZLOG_DEBUG << "FeedOutputter";
    Outputter& out = sample->m_outputter;
    // The metadata block lies at the end of the buffer: a size of 1000 with a block of 200 gives
    // position 800. The subtraction is unsigned, so m_bufferSize must already include the block.
    out.m_writePosition = out.m_bufferSize - config->m_metadataBlockSize;
    // A fresh document (the common case) gets the metadata as text; the tree path keeps what an earlier group
    // left in place.
    if (out.m_tempJson.is_null() && !out.m_sampleJson.contains("SampleMetaData")) {
        FeedOutputterAsText(*sample, *config);
    } else {
        // The groups run in the same order as on the text route, so a new document lists them
        // alike either way.
        FeedOutputterSampleInfo(sample, config);
        FeedOutputterCommonMetadata(sample, config);
        FeedOutputterPassiveMetadata(sample, config);
    }
    out.FinishMap(); // the metadata are a sample's last entries
}

// This and the next two methods write one group each and leave the map's filling open. A caller
// that uses them without FeedOutputter has to call FinishMap before reading the map.
void SampleMetadataDissector::FeedOutputterSampleInfo(const std::shared_ptr<DDSSample>& sample,
                                                      const std::shared_ptr<EngineConfig>& config) {
    ZLOG_TRACE << "FeedOutputterSampleInfo";
    Outputter& out = sample->m_outputter;
    WriteGroup(out, {"SampleMetaData", "DDSSampleInfo"},
               [&] { FillSampleInfo(out, sample->m_metadata->m_sampleInfo.Info(), *config); });
}

void SampleMetadataDissector::FeedOutputterCommonMetadata(const std::shared_ptr<DDSSample>& sample,
                                                          const std::shared_ptr<EngineConfig>& /*config*/) {
    ZLOG_TRACE << "FeedOutputterCommonMetadata";
    Outputter& out = sample->m_outputter;
    WriteGroup(out, {"SampleMetaData", "CommonMetaData"},
               [&] { FillCommonMetadata(out, sample->m_metadata->m_commonMetadata); });
}

void SampleMetadataDissector::FeedOutputterPassiveMetadata(const std::shared_ptr<DDSSample>& sample,
                                                           const std::shared_ptr<EngineConfig>& /*config*/) {
    ZLOG_TRACE << "FeedOutputterPassiveMetadata";
    // A raw pointer is enough, since the sample's metadata hold the message for the whole call.
    const RTPSUserDataMessage* message = sample->m_metadata->m_passiveMetadata.m_message.get();
    if (message == nullptr) {
        return;
    }
    Outputter& out = sample->m_outputter;
    // The two headers are independent of each other. The first one written creates
    // "PassiveMetaData" on its way down the path, so a message without headers adds no such
    // member.
    if (const IPHeader* header = message->ip_header.get()) {
        WriteGroup(out, {"SampleMetaData", "PassiveMetaData", "IPHeader"}, [&] { FillIpHeader(out, *header); });
    }
    if (const UDPHeader* header = message->udp_header.get()) {
        WriteGroup(out, {"SampleMetaData", "PassiveMetaData", "UDPHeader"}, [&] { FillUdpHeader(out, *header); });
    }
}
