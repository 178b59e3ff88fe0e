#include "platform/xml/BuiltinQosProfiles.h"

namespace platform {
namespace {

// Bases before the profiles that name them; topic, writer and reader QoS alike.
constexpr std::string_view BUILTIN_PROFILES = R"xml(<dds>
  <qos_library name="BuiltinQosLib">
    <qos_profile name="Baseline.5.0.0"/>
    <qos_profile name="Baseline.5.1.0" base_name="Baseline.5.0.0"/>
    <qos_profile name="Baseline.5.2.0" base_name="Baseline.5.1.0"/>
    <qos_profile name="Baseline.5.3.0" base_name="Baseline.5.2.0"/>
    <qos_profile name="Baseline.6.0.0" base_name="Baseline.5.3.0"/>
    <qos_profile name="Baseline.6.1.0" base_name="Baseline.6.0.0"/>
    <qos_profile name="Baseline" base_name="Baseline.6.1.0"/>
    <qos_profile name="Generic.Common" base_name="Baseline"/>
    <qos_profile name="Generic.510TransportCompatibility" base_name="Generic.Common"/>
    <qos_profile name="Generic.AutoTuning" base_name="Generic.Common"/>
    <qos_profile name="Generic.BestEffort" base_name="Generic.Common">
      <topic_qos><reliability><kind>BEST_EFFORT_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>1</depth></history></topic_qos>
      <datawriter_qos><reliability><kind>BEST_EFFORT_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>1</depth></history></datawriter_qos>
      <datareader_qos><reliability><kind>BEST_EFFORT_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>1</depth></history></datareader_qos>
    </qos_profile>
    <qos_profile name="Generic.ConnextMicroCompatibility" base_name="Generic.Common"/>
    <qos_profile name="Generic.ConnextMicroCompatibility.2.4.3" base_name="Generic.ConnextMicroCompatibility"/>
    <qos_profile name="Generic.KeepLastReliable" base_name="Generic.Common">
      <topic_qos><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>1</depth></history></topic_qos>
      <datawriter_qos><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>1</depth></history></datawriter_qos>
      <datareader_qos><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>1</depth></history></datareader_qos>
    </qos_profile>
    <qos_profile name="Generic.KeepLastReliable.LargeData" base_name="Generic.KeepLastReliable"/>
    <qos_profile name="Generic.KeepLastReliable.LargeData.FastFlow" base_name="Generic.KeepLastReliable.LargeData"/>
    <qos_profile name="Generic.KeepLastReliable.LargeData.MediumFlow" base_name="Generic.KeepLastReliable.LargeData"/>
    <qos_profile name="Generic.KeepLastReliable.LargeData.SlowFlow" base_name="Generic.KeepLastReliable.LargeData"/>
    <qos_profile name="Generic.KeepLastReliable.Persistent" base_name="Generic.KeepLastReliable">
      <topic_qos><durability><kind>PERSISTENT_DURABILITY_QOS</kind></durability></topic_qos>
      <datawriter_qos><durability><kind>PERSISTENT_DURABILITY_QOS</kind></durability></datawriter_qos>
      <datareader_qos><durability><kind>PERSISTENT_DURABILITY_QOS</kind></durability></datareader_qos>
    </qos_profile>
    <qos_profile name="Generic.KeepLastReliable.Transient" base_name="Generic.KeepLastReliable">
      <topic_qos><durability><kind>TRANSIENT_DURABILITY_QOS</kind></durability></topic_qos>
      <datawriter_qos><durability><kind>TRANSIENT_DURABILITY_QOS</kind></durability></datawriter_qos>
      <datareader_qos><durability><kind>TRANSIENT_DURABILITY_QOS</kind></durability></datareader_qos>
    </qos_profile>
    <qos_profile name="Generic.KeepLastReliable.TransientLocal" base_name="Generic.KeepLastReliable">
      <topic_qos><durability><kind>TRANSIENT_LOCAL_DURABILITY_QOS</kind></durability></topic_qos>
      <datawriter_qos><durability><kind>TRANSIENT_LOCAL_DURABILITY_QOS</kind></durability></datawriter_qos>
      <datareader_qos><durability><kind>TRANSIENT_LOCAL_DURABILITY_QOS</kind></durability></datareader_qos>
    </qos_profile>
    <qos_profile name="Generic.MinimalMemoryFootprint" base_name="Generic.Common"/>
    <qos_profile name="Generic.Monitoring.Common" base_name="Generic.Common"/>
    <qos_profile name="Generic.OtherDDSVendorCompatibility" base_name="Generic.Common"/>
    <qos_profile name="Generic.Security" base_name="Generic.Common"/>
    <qos_profile name="Generic.StrictReliable" base_name="Generic.Common">
      <topic_qos><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_ALL_HISTORY_QOS</kind></history></topic_qos>
      <datawriter_qos><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_ALL_HISTORY_QOS</kind></history></datawriter_qos>
      <datareader_qos><reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability><history><kind>KEEP_ALL_HISTORY_QOS</kind></history></datareader_qos>
    </qos_profile>
    <qos_profile name="Generic.StrictReliable.HighThroughput" base_name="Generic.StrictReliable"/>
    <qos_profile name="Generic.StrictReliable.LowLatency" base_name="Generic.StrictReliable"/>
    <qos_profile name="Generic.Participant.LargeData" base_name="Generic.Common"/>
    <qos_profile name="Generic.Participant.LargeData.Monitoring" base_name="Generic.Participant.LargeData"/>
    <qos_profile name="Generic.StrictReliable.LargeData" base_name="Generic.StrictReliable"/>
    <qos_profile name="Generic.StrictReliable.LargeData.FastFlow" base_name="Generic.StrictReliable.LargeData"/>
    <qos_profile name="Generic.StrictReliable.LargeData.MediumFlow" base_name="Generic.StrictReliable.LargeData"/>
    <qos_profile name="Generic.StrictReliable.LargeData.SlowFlow" base_name="Generic.StrictReliable.LargeData"/>
    <qos_profile name="Pattern.PeriodicData" base_name="Generic.BestEffort"/>
    <qos_profile name="Pattern.Streaming" base_name="Generic.BestEffort"/>
    <qos_profile name="Pattern.ReliableStreaming" base_name="Generic.StrictReliable.HighThroughput"/>
    <qos_profile name="Pattern.Event" base_name="Generic.StrictReliable"/>
    <qos_profile name="Pattern.AlarmEvent" base_name="Pattern.Event"/>
    <qos_profile name="Pattern.Status" base_name="Generic.KeepLastReliable.TransientLocal"/>
    <qos_profile name="Pattern.AlarmStatus" base_name="Pattern.Status"/>
    <qos_profile name="Pattern.LastValueCache" base_name="Generic.KeepLastReliable.TransientLocal"/>
  </qos_library>
</dds>
)xml";

} // namespace

const std::vector<std::string>& BuiltinQosProfileNames() {
    static const std::vector<std::string> names{
        "BuiltinQosLib::Baseline",                                    // baseline
        "BuiltinQosLib::Baseline.5.0.0",                              // baseline_5_0_0
        "BuiltinQosLib::Baseline.5.1.0",                              // baseline_5_1_0
        "BuiltinQosLib::Baseline.5.2.0",                              // baseline_5_2_0
        "BuiltinQosLib::Baseline.5.3.0",                              // baseline_5_3_0
        "BuiltinQosLib::Baseline.6.0.0",                              // baseline_6_0_0
        "BuiltinQosLib::Baseline.6.1.0",                              // baseline_6_1_0
        "BuiltinQosLib::Generic.510TransportCompatibility",           // generic_510_transport_compatibility
        "BuiltinQosLib::Generic.AutoTuning",                          // generic_auto_tuning
        "BuiltinQosLib::Generic.BestEffort",                          // generic_best_effort
        "BuiltinQosLib::Generic.Common",                              // generic_common
        "BuiltinQosLib::Generic.ConnextMicroCompatibility",           // generic_connext_micro_compatibility
        "BuiltinQosLib::Generic.ConnextMicroCompatibility.2.4.3",     // generic_connext_micro_compatibility_2_4_3
        "BuiltinQosLib::Generic.KeepLastReliable",                    // generic_keep_last_reliable
        "BuiltinQosLib::Generic.KeepLastReliable.LargeData",          // generic_keep_last_reliable_large_data
        "BuiltinQosLib::Generic.KeepLastReliable.LargeData.FastFlow", // generic_keep_last_reliable_large_data_fast_flow
        "BuiltinQosLib::Generic.KeepLastReliable.LargeData.MediumFlow", // generic_keep_last_reliable_large_data_medium_flow
        "BuiltinQosLib::Generic.KeepLastReliable.LargeData.SlowFlow", // generic_keep_last_reliable_large_data_slow_flow
        "BuiltinQosLib::Generic.KeepLastReliable.Persistent",         // generic_keep_last_reliable_persistent
        "BuiltinQosLib::Generic.KeepLastReliable.Transient",          // generic_keep_last_reliable_transient
        "BuiltinQosLib::Generic.KeepLastReliable.TransientLocal",     // generic_keep_last_reliable_transient_local
        "BuiltinQosLib::Generic.MinimalMemoryFootprint",              // generic_minimal_memory_footprint
        "BuiltinQosLib::Generic.Monitoring.Common",                   // generic_monitoring_common
        "BuiltinQosLib::Generic.OtherDDSVendorCompatibility",         // generic_other_dds_vendor_compatibility
        "BuiltinQosLib::Generic.Security",                            // generic_security
        "BuiltinQosLib::Generic.StrictReliable",                      // generic_strict_reliable
        "BuiltinQosLib::Generic.StrictReliable.HighThroughput",       // generic_strict_reliable_high_throughput
        "BuiltinQosLib::Generic.StrictReliable.LowLatency",           // generic_strict_reliable_low_latency
        "BuiltinQosLib::Generic.Participant.LargeData",               // generic_participant_large_data
        "BuiltinQosLib::Generic.Participant.LargeData.Monitoring",    // generic_participant_large_data_monitoring
        "BuiltinQosLib::Generic.StrictReliable.LargeData",            // generic_strict_reliable_large_data
        "BuiltinQosLib::Generic.StrictReliable.LargeData.FastFlow",   // generic_strict_reliable_large_data_fast_flow
        "BuiltinQosLib::Generic.StrictReliable.LargeData.MediumFlow", // generic_strict_reliable_large_data_medium_flow
        "BuiltinQosLib::Generic.StrictReliable.LargeData.SlowFlow",   // generic_strict_reliable_large_data_slow_flow
        "BuiltinQosLib::Pattern.PeriodicData",                        // pattern_periodic_data
        "BuiltinQosLib::Pattern.Streaming",                           // pattern_streaming
        "BuiltinQosLib::Pattern.ReliableStreaming",                   // pattern_reliable_streaming
        "BuiltinQosLib::Pattern.Event",                               // pattern_event
        "BuiltinQosLib::Pattern.AlarmEvent",                          // pattern_alarm_event
        "BuiltinQosLib::Pattern.Status",                              // pattern_status
        "BuiltinQosLib::Pattern.AlarmStatus",                         // pattern_alarm_status
        "BuiltinQosLib::Pattern.LastValueCache",                      // pattern_last_value_cache
    };
    return names;
}

std::shared_ptr<const XmlDocument> BuiltinQosDocument() {
    static const std::shared_ptr<const XmlDocument> document =
        XmlDocument::FromText(std::string(BUILTIN_PROFILES), "built-in QoS profiles", {});
    return document;
}

} // namespace platform
