/*
 * Writes textual QoS settings into the typed policy record. Each setting's path is looked up in a
 * table of small functions, and the function found converts the text with one of the parsers above
 * the table and stores the result in its field. The parsers throw plain errors that know nothing
 * of the document; ApplyQosSettings catches them and adds the path and the XML position. Paths
 * without a row are recorded as unknown instead of failing.
 */
#include "platform/xml/QosPolicyReader.h"

#include "platform/xml/XmlValues.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

using Values = std::vector<std::string>;
using Apply = void (*)(QosPolicies&, const Values&);

// Policy texts are written with or without the "DDS_" prefix of the C constants.
std::string_view Unprefixed(std::string_view text) {
    // Trimming has to come first, or a leading space would hide the prefix. Only one prefix is
    // removed: " DDS_RELIABLE_RELIABILITY_QOS" becomes "RELIABLE_RELIABILITY_QOS", and text
    // without the prefix is only trimmed. The result is a view into the caller's string and must
    // not outlive it.
    text = TrimXmlSpace(text);
    if (text.starts_with("DDS_")) {
        text.remove_prefix(4);
    }
    return text;
}

// Guards every setting that holds a single value; an empty list is refused as well as one with
// several entries. The reference returned points into `values`.
const std::string& Single(const Values& values) {
    if (values.size() != 1) {
        throw std::runtime_error("expects one value, not a list");
    }
    return values.front();
}

// Finds the text in a table of names by exact comparison after the prefix is dropped.
// "DDS_KEEP_ALL_HISTORY_QOS" gives KEEP_ALL, while the short form "KEEP_ALL" matches no row and
// throws.
template <typename Kind, size_t N>
Kind Enumerated(const Values& values, const std::array<std::pair<std::string_view, Kind>, N>& names) {
    const std::string_view text = Unprefixed(Single(values));
    for (const auto& [name, kind] : names) {
        if (name == text) {
            return kind;
        }
    }
    std::string expected;
    // The message lists the accepted names in table order, so a new row shows up in it without
    // further work.
    for (const auto& [name, kind] : names) expected += (expected.empty() ? "" : ", ") + std::string(name);
    throw std::runtime_error("'" + std::string(text) + "' is not one of " + expected);
}

// Reads a count, depth, strength or priority. The name LENGTH_UNLIMITED and the number -1 give the
// same result. Other negative numbers pass too, since only the 32-bit range is checked here.
int32_t Int32(const Values& values) {
    const std::string_view text = Unprefixed(Single(values));
    if (text == "LENGTH_UNLIMITED") {
        return LENGTH_UNLIMITED;
    }
    const std::optional<int64_t> number = ParseXmlInteger(text);
    // The range is tested on the 64-bit number before the cast, so 2147483648 is refused instead
    // of wrapping to a negative value.
    if (!number || *number < std::numeric_limits<int32_t>::min() || *number > std::numeric_limits<int32_t>::max()) {
        throw std::runtime_error("'" + std::string(text) + "' is not a 32-bit integer");
    }
    return static_cast<int32_t>(*number);
}

// Reads the seconds half of a duration, as a symbolic constant or a number from 0 to 2147483647.
// The top number equals INFINITE_SEC, but a duration counts as infinite only when its nanoseconds
// half holds the infinite value as well.
int32_t Seconds(const Values& values) {
    const std::string_view text = Unprefixed(Single(values));
    if (text == "DURATION_INFINITE_SEC" || text == "DURATION_INFINITY_SEC") {
        return QosDuration::INFINITE_SEC;
    }
    if (text == "DURATION_ZERO_SEC") {
        return 0;
    }
    const std::optional<int64_t> number = ParseXmlInteger(text);
    if (!number || *number < 0 || *number > QosDuration::INFINITE_SEC) {
        throw std::runtime_error("'" + std::string(text) + "' is not a number of seconds");
    }
    return static_cast<int32_t>(*number);
}

// Reads the nanoseconds half of a duration. The infinite value can be given only by name: written
// as the number 2147483647 it fails the limit of 999999999 below.
uint32_t Nanoseconds(const Values& values) {
    const std::string_view text = Unprefixed(Single(values));
    if (text == "DURATION_INFINITE_NSEC" || text == "DURATION_INFINITY_NSEC") {
        return QosDuration::INFINITE_NSEC;
    }
    if (text == "DURATION_ZERO_NSEC") {
        return 0;
    }
    const std::optional<int64_t> number = ParseXmlInteger(text);
    if (!number || *number < 0 || *number > 999999999) {
        throw std::runtime_error("'" + std::string(text) + "' is not a number of nanoseconds below one second");
    }
    return static_cast<uint32_t>(*number);
}

// Accepts the C constant spelling by removing two prefixes in turn: "DDS_BOOLEAN_TRUE" becomes
// "BOOLEAN_TRUE" and then "TRUE", which ParseXmlBoolean judges. The error message therefore quotes
// the shortened text.
bool Boolean(const Values& values) {
    std::string_view text = Unprefixed(Single(values));
    if (text.starts_with("BOOLEAN_")) {
        text.remove_prefix(8);
    }
    const std::optional<bool> flag = ParseXmlBoolean(text);
    if (!flag) {
        throw std::runtime_error("'" + std::string(text) + "' is not a boolean");
    }
    return *flag;
}

// The name tables hold the spellings without "DDS_", because Enumerated compares only after
// removing it; a row written with the prefix could never match.
constexpr std::array<std::pair<std::string_view, ReliabilityKind>, 2> RELIABILITY{{
    {"BEST_EFFORT_RELIABILITY_QOS", ReliabilityKind::BEST_EFFORT},
    {"RELIABLE_RELIABILITY_QOS", ReliabilityKind::RELIABLE},
}};
constexpr std::array<std::pair<std::string_view, DurabilityKind>, 4> DURABILITY{{
    {"VOLATILE_DURABILITY_QOS", DurabilityKind::VOLATILE},
    {"TRANSIENT_LOCAL_DURABILITY_QOS", DurabilityKind::TRANSIENT_LOCAL},
    {"TRANSIENT_DURABILITY_QOS", DurabilityKind::TRANSIENT},
    {"PERSISTENT_DURABILITY_QOS", DurabilityKind::PERSISTENT},
}};
constexpr std::array<std::pair<std::string_view, HistoryKind>, 2> HISTORY{{
    {"KEEP_LAST_HISTORY_QOS", HistoryKind::KEEP_LAST},
    {"KEEP_ALL_HISTORY_QOS", HistoryKind::KEEP_ALL},
}};
constexpr std::array<std::pair<std::string_view, LivelinessKind>, 3> LIVELINESS{{
    {"AUTOMATIC_LIVELINESS_QOS", LivelinessKind::AUTOMATIC},
    {"MANUAL_BY_PARTICIPANT_LIVELINESS_QOS", LivelinessKind::MANUAL_BY_PARTICIPANT},
    {"MANUAL_BY_TOPIC_LIVELINESS_QOS", LivelinessKind::MANUAL_BY_TOPIC},
}};
constexpr std::array<std::pair<std::string_view, OwnershipKind>, 2> OWNERSHIP{{
    {"SHARED_OWNERSHIP_QOS", OwnershipKind::SHARED},
    {"EXCLUSIVE_OWNERSHIP_QOS", OwnershipKind::EXCLUSIVE},
}};
constexpr std::array<std::pair<std::string_view, DestinationOrderKind>, 2> DESTINATION_ORDER{{
    {"BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS", DestinationOrderKind::BY_RECEPTION_TIMESTAMP},
    {"BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS", DestinationOrderKind::BY_SOURCE_TIMESTAMP},
}};
constexpr std::array<std::pair<std::string_view, PresentationAccessScope>, 3> ACCESS_SCOPE{{
    {"INSTANCE_PRESENTATION_QOS", PresentationAccessScope::INSTANCE},
    {"TOPIC_PRESENTATION_QOS", PresentationAccessScope::TOPIC},
    {"GROUP_PRESENTATION_QOS", PresentationAccessScope::GROUP},
}};

// One row per standard setting, keyed by its element path below the QoS element.
const std::unordered_map<std::string_view, Apply>& Rows() {
    // Function pointers are enough because no lambda captures anything; a row that needs outside
    // state would not fit the Apply type. The keys are views of literals, and the map is built
    // once on first use. A path must match its key in full, so "deadline/period" alone finds no
    // row. The two halves of a duration are separate rows and each leaves the other half
    // untouched. Partition names take the whole list, while the three entity name paths all write
    // the same field.
    static const std::unordered_map<std::string_view, Apply> rows{
        {"reliability/kind", [](QosPolicies& q, const Values& v) { q.reliability.kind = Enumerated(v, RELIABILITY); }},
        {"reliability/max_blocking_time/sec",
         [](QosPolicies& q, const Values& v) { q.reliability.maxBlockingTime.sec = Seconds(v); }},
        {"reliability/max_blocking_time/nanosec",
         [](QosPolicies& q, const Values& v) { q.reliability.maxBlockingTime.nanosec = Nanoseconds(v); }},
        {"durability/kind", [](QosPolicies& q, const Values& v) { q.durability = Enumerated(v, DURABILITY); }},
        {"history/kind", [](QosPolicies& q, const Values& v) { q.history.kind = Enumerated(v, HISTORY); }},
        {"history/depth", [](QosPolicies& q, const Values& v) { q.history.depth = Int32(v); }},
        {"resource_limits/max_samples",
         [](QosPolicies& q, const Values& v) { q.resourceLimits.maxSamples = Int32(v); }},
        {"resource_limits/max_instances",
         [](QosPolicies& q, const Values& v) { q.resourceLimits.maxInstances = Int32(v); }},
        {"resource_limits/max_samples_per_instance",
         [](QosPolicies& q, const Values& v) { q.resourceLimits.maxSamplesPerInstance = Int32(v); }},
        {"deadline/period/sec", [](QosPolicies& q, const Values& v) { q.deadline.sec = Seconds(v); }},
        {"deadline/period/nanosec", [](QosPolicies& q, const Values& v) { q.deadline.nanosec = Nanoseconds(v); }},
        {"latency_budget/duration/sec", [](QosPolicies& q, const Values& v) { q.latencyBudget.sec = Seconds(v); }},
        {"latency_budget/duration/nanosec",
         [](QosPolicies& q, const Values& v) { q.latencyBudget.nanosec = Nanoseconds(v); }},
        {"liveliness/kind", [](QosPolicies& q, const Values& v) { q.liveliness.kind = Enumerated(v, LIVELINESS); }},
        {"liveliness/lease_duration/sec",
         [](QosPolicies& q, const Values& v) { q.liveliness.leaseDuration.sec = Seconds(v); }},
        {"liveliness/lease_duration/nanosec",
         [](QosPolicies& q, const Values& v) { q.liveliness.leaseDuration.nanosec = Nanoseconds(v); }},
        {"ownership/kind", [](QosPolicies& q, const Values& v) { q.ownership = Enumerated(v, OWNERSHIP); }},
        {"ownership_strength/value", [](QosPolicies& q, const Values& v) { q.ownershipStrength = Int32(v); }},
        {"destination_order/kind",
         [](QosPolicies& q, const Values& v) { q.destinationOrder = Enumerated(v, DESTINATION_ORDER); }},
        {"lifespan/duration/sec", [](QosPolicies& q, const Values& v) { q.lifespan.sec = Seconds(v); }},
        {"lifespan/duration/nanosec", [](QosPolicies& q, const Values& v) { q.lifespan.nanosec = Nanoseconds(v); }},
        {"time_based_filter/minimum_separation/sec",
         [](QosPolicies& q, const Values& v) { q.timeBasedFilter.sec = Seconds(v); }},
        {"time_based_filter/minimum_separation/nanosec",
         [](QosPolicies& q, const Values& v) { q.timeBasedFilter.nanosec = Nanoseconds(v); }},
        {"transport_priority/value", [](QosPolicies& q, const Values& v) { q.transportPriority = Int32(v); }},
        {"presentation/access_scope",
         [](QosPolicies& q, const Values& v) { q.presentation.accessScope = Enumerated(v, ACCESS_SCOPE); }},
        {"presentation/coherent_access",
         [](QosPolicies& q, const Values& v) { q.presentation.coherentAccess = Boolean(v); }},
        {"presentation/ordered_access",
         [](QosPolicies& q, const Values& v) { q.presentation.orderedAccess = Boolean(v); }},
        {"partition/name", [](QosPolicies& q, const Values& v) { q.partition = v; }},
        {"user_data/value", [](QosPolicies& q, const Values& v) { q.userData = Single(v); }},
        {"topic_data/value", [](QosPolicies& q, const Values& v) { q.topicData = Single(v); }},
        {"group_data/value", [](QosPolicies& q, const Values& v) { q.groupData = Single(v); }},
        {"entity_factory/autoenable_created_entities",
         [](QosPolicies& q, const Values& v) { q.autoenableCreatedEntities = Boolean(v); }},
        {"writer_data_lifecycle/autodispose_unregistered_instances",
         [](QosPolicies& q, const Values& v) { q.autodisposeUnregisteredInstances = Boolean(v); }},
        {"reader_data_lifecycle/autopurge_nowriter_samples_delay/sec",
         [](QosPolicies& q, const Values& v) { q.autopurgeNowriterSamplesDelay.sec = Seconds(v); }},
        {"reader_data_lifecycle/autopurge_nowriter_samples_delay/nanosec",
         [](QosPolicies& q, const Values& v) { q.autopurgeNowriterSamplesDelay.nanosec = Nanoseconds(v); }},
        {"reader_data_lifecycle/autopurge_disposed_samples_delay/sec",
         [](QosPolicies& q, const Values& v) { q.autopurgeDisposedSamplesDelay.sec = Seconds(v); }},
        {"reader_data_lifecycle/autopurge_disposed_samples_delay/nanosec",
         [](QosPolicies& q, const Values& v) { q.autopurgeDisposedSamplesDelay.nanosec = Nanoseconds(v); }},
        {"participant_name/name", [](QosPolicies& q, const Values& v) { q.entityName = Single(v); }},
        {"publication_name/name", [](QosPolicies& q, const Values& v) { q.entityName = Single(v); }},
        {"subscription_name/name", [](QosPolicies& q, const Values& v) { q.entityName = Single(v); }},
    };
    return rows;
}

} // namespace

// Changes only the fields that have a setting, so whatever the caller put in `policies`
// beforehand, defaults or earlier settings, stays in place elsewhere. When a value is bad, the
// settings applied before it remain in `policies`, so a caller that catches the error should
// discard the record.
void ApplyQosSettings(const QosSettings& settings, QosPolicies& policies) {
    const auto& rows = Rows();
    for (const auto& [path, setting] : settings.Entries()) {
        const auto row = rows.find(path);
        if (row == rows.end()) {
            const XmlDocument& document = *setting.document;
            // The location is stored as text, so the unknown entry can be reported without going
            // back to the document.
            policies.unknown.push_back(
                {path, document.SourceName() + ":" + std::to_string(document.LineOf(setting.node))});
            continue;
        }
        try {
            row->second(policies, setting.values);
        } catch (const std::runtime_error& error) {
            // The parser's message is wrapped here because only this level knows the path and
            // node. Exceptions of other kinds, such as running out of memory, pass through
            // unchanged.
            setting.document->Fail(setting.node, "QoS setting " + path + ": " + error.what());
        }
    }
}

} // namespace platform
