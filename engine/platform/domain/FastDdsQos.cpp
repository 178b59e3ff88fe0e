/*
 * Converts the QoS record into Fast DDS QoS objects, one kind for each entity. The small
 * converters at the top each map a single policy; ApplySharedPolicies combines those that topics,
 * writers and readers have in common, and each public function then adds what its own entity
 * needs. Nothing here keeps state, and the one outside input is the factory's default participant
 * QoS. BoundReaderHistory works on a reader QoS that is already built and reads 0 as "no limit",
 * the form that ToResourceLimits produces.
 */
#include "platform/domain/FastDdsQos.h"

#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/domain/RepresentationTransportDescriptor.h"

namespace platform {

namespace fdds = eprosima::fastdds::dds;
using eprosima::fastrtps::Duration_t;

namespace {

Duration_t ToDuration(const QosDuration& duration) {
    // Infinity is tested first, so the record's own way of marking it never reaches Fast DDS as
    // plain seconds and nanoseconds.
    if (duration.IsInfinite()) {
        return eprosima::fastrtps::c_TimeInfinite;
    }
    return Duration_t(duration.sec, duration.nanosec);
}

std::vector<eprosima::fastrtps::rtps::octet> ToOctets(const std::string& text) {
    // Copies by iterator range, so zero bytes inside the text are kept and empty text gives an
    // empty vector. The braces still select the range constructor, because string iterators do not
    // convert to octets.
    return {text.begin(), text.end()};
}

fdds::ReliabilityQosPolicy ToReliability(const ReliabilityPolicy& policy) {
    fdds::ReliabilityQosPolicy result;
    result.kind = policy.kind == ReliabilityKind::RELIABLE ? fdds::RELIABLE_RELIABILITY_QOS
                                                           : fdds::BEST_EFFORT_RELIABILITY_QOS;
    result.max_blocking_time = ToDuration(policy.maxBlockingTime);
    return result;
}

fdds::DurabilityQosPolicy ToDurability(DurabilityKind kind) {
    fdds::DurabilityQosPolicy result;
    result.kind = kind == DurabilityKind::VOLATILE ? fdds::VOLATILE_DURABILITY_QOS : fdds::TRANSIENT_LOCAL_DURABILITY_QOS;
    return result;
}

fdds::HistoryQosPolicy ToHistory(const HistoryPolicy& policy) {
    fdds::HistoryQosPolicy result;
    result.kind = policy.kind == HistoryKind::KEEP_ALL ? fdds::KEEP_ALL_HISTORY_QOS : fdds::KEEP_LAST_HISTORY_QOS;
    // Copied for KEEP_ALL as well, where it has no meaning; BoundReaderHistory therefore checks
    // the kind before it uses the depth.
    result.depth = policy.depth;
    return result;
}

// Fast DDS 2.9 takes 0 for an unlimited resource; a negative limit (DDS's LENGTH_UNLIMITED) makes writes fail. It
// also insists that max_samples covers max_instances * max_samples_per_instance (unlimited when either is), which DDS
// does not ask; where a DDS-XML profile caps max_samples below that, the cap is raised to the product (or lifted).
fdds::ResourceLimitsQosPolicy ToResourceLimits(const ResourceLimitsPolicy& policy) {
    const auto limit = [](int32_t value) { return value < 0 ? 0 : value; };
    fdds::ResourceLimitsQosPolicy result;
    result.max_samples = limit(policy.maxSamples);
    result.max_instances = limit(policy.maxInstances);
    result.max_samples_per_instance = limit(policy.maxSamplesPerInstance);
    // A max_samples of 0 is already unlimited and covers any product, so only a finite cap needs
    // adjusting.
    if (result.max_samples > 0) {
        // One unlimited factor makes the product unlimited, so the cap is lifted: 100 samples with
        // 0 instances and 20 per instance becomes 0 samples.
        if (result.max_instances == 0 || result.max_samples_per_instance == 0) {
            result.max_samples = 0;
        } else {
            // Multiplied in 64 bits because two valid limits can overflow 32: 65536 instances of
            // 65536 samples give 4294967296, which ends as 0 (unlimited) below. With 10 instances
            // of 20 samples the product is 200, so a cap of 100 rises to 200 while a cap of 500
            // stays.
            const int64_t product = int64_t{result.max_instances} * result.max_samples_per_instance;
            if (product > result.max_samples) {
                result.max_samples = product > INT32_MAX ? 0 : static_cast<int32_t>(product);
            }
        }
    }
    return result;
}

fdds::LivelinessQosPolicy ToLiveliness(const LivelinessPolicy& policy) {
    fdds::LivelinessQosPolicy result;
    switch (policy.kind) {
    case LivelinessKind::AUTOMATIC: result.kind = fdds::AUTOMATIC_LIVELINESS_QOS; break;
    case LivelinessKind::MANUAL_BY_PARTICIPANT: result.kind = fdds::MANUAL_BY_PARTICIPANT_LIVELINESS_QOS; break;
    case LivelinessKind::MANUAL_BY_TOPIC: result.kind = fdds::MANUAL_BY_TOPIC_LIVELINESS_QOS; break;
    }
    result.lease_duration = ToDuration(policy.leaseDuration);
    // With an infinite lease, announcement_period keeps the value of the default-constructed
    // policy.
    if (!policy.leaseDuration.IsInfinite()) {
        // Fast DDS requires the assertion period below the lease; DDS leaves it to the implementation.
        const double lease = policy.leaseDuration.sec + policy.leaseDuration.nanosec * 1e-9;
        // Three quarters of the lease leaves a margin for a late assertion: a lease of 10 s is
        // asserted every 7.5 s.
        result.announcement_period = Duration_t(lease * 0.75);
    }
    return result;
}

fdds::DeadlineQosPolicy ToDeadline(const QosDuration& period) {
    fdds::DeadlineQosPolicy result;
    result.period = ToDuration(period);
    return result;
}

fdds::LatencyBudgetQosPolicy ToLatencyBudget(const QosDuration& duration) {
    fdds::LatencyBudgetQosPolicy result;
    result.duration = ToDuration(duration);
    return result;
}

fdds::LifespanQosPolicy ToLifespan(const QosDuration& duration) {
    fdds::LifespanQosPolicy result;
    result.duration = ToDuration(duration);
    return result;
}

fdds::OwnershipQosPolicy ToOwnership(OwnershipKind kind) {
    fdds::OwnershipQosPolicy result;
    result.kind = kind == OwnershipKind::EXCLUSIVE ? fdds::EXCLUSIVE_OWNERSHIP_QOS : fdds::SHARED_OWNERSHIP_QOS;
    return result;
}

fdds::DestinationOrderQosPolicy ToDestinationOrder(DestinationOrderKind kind) {
    fdds::DestinationOrderQosPolicy result;
    result.kind = kind == DestinationOrderKind::BY_SOURCE_TIMESTAMP ? fdds::BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS
                                                                    : fdds::BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
    return result;
}

fdds::PresentationQosPolicy ToPresentation(const PresentationPolicy& policy) {
    fdds::PresentationQosPolicy result;
    switch (policy.accessScope) {
    case PresentationAccessScope::INSTANCE: result.access_scope = fdds::INSTANCE_PRESENTATION_QOS; break;
    case PresentationAccessScope::TOPIC: result.access_scope = fdds::TOPIC_PRESENTATION_QOS; break;
    case PresentationAccessScope::GROUP: result.access_scope = fdds::GROUP_PRESENTATION_QOS; break;
    }
    result.coherent_access = policy.coherentAccess;
    result.ordered_access = policy.orderedAccess;
    return result;
}

fdds::PartitionQosPolicy ToPartition(const std::vector<std::string>& names) {
    fdds::PartitionQosPolicy result;
    // An empty list leaves the policy without names, which DDS treats as the default partition.
    for (const std::string& name : names) {
        result.push_back(name.c_str());
    }
    return result;
}

} // namespace

fdds::DomainParticipantQos ToParticipantQos(const QosPolicies& qos, const std::string& name,
                                            std::shared_ptr<const WriterRepresentations> writers) {
    // Starting from the factory's default lets a Fast DDS profiles file adjust what our record does not cover.
    fdds::DomainParticipantQos result = fdds::DomainParticipantFactory::get_instance()->get_default_participant_qos();
    result.name(name);
    result.user_data().data_vec(ToOctets(qos.userData));
    result.entity_factory().autoenable_created_entities = qos.autoenableCreatedEntities;
    result.transport().use_builtin_transports = false;
    // The copied defaults may already hold transports from a profile, and switching off the
    // built-in ones does not remove those. Clearing the list leaves the single transport pushed
    // below.
    result.transport().user_transports.clear();
    if (writers) {
        result.transport().user_transports.push_back(
            std::make_shared<RepresentationTransportDescriptor>(std::move(writers)));
    } else {
        result.transport().user_transports.push_back(
            std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
    }
    return result;
}

namespace {

// Publishers and subscribers carry the same policies.
template <class GroupQos>
GroupQos ToGroupQos(const QosPolicies& qos) {
    // Starts from a default-constructed QoS, unlike ToParticipantQos, so default publisher or
    // subscriber settings of a Fast DDS profiles file are not picked up here.
    GroupQos result;
    result.presentation(ToPresentation(qos.presentation));
    result.partition(ToPartition(qos.partition));
    result.group_data().data_vec(ToOctets(qos.groupData));
    result.entity_factory().autoenable_created_entities = qos.autoenableCreatedEntities;
    return result;
}

} // namespace

fdds::PublisherQos ToPublisherQos(const QosPolicies& qos) { return ToGroupQos<fdds::PublisherQos>(qos); }

fdds::SubscriberQos ToSubscriberQos(const QosPolicies& qos) { return ToGroupQos<fdds::SubscriberQos>(qos); }

namespace {

// The policies a topic, a writer and a reader all carry: a new one shared by the three is added here only.
template <class EntityQos>
void ApplySharedPolicies(EntityQos& result, const QosPolicies& qos) {
    // The template relies on setter names alone: each of the three QoS types must offer every
    // setter called here. A policy that one of them lacks belongs in the other entities' own
    // functions. Whatever the result held for these policies before is overwritten.
    result.durability(ToDurability(qos.durability));
    result.deadline(ToDeadline(qos.deadline));
    result.latency_budget(ToLatencyBudget(qos.latencyBudget));
    result.liveliness(ToLiveliness(qos.liveliness));
    result.reliability(ToReliability(qos.reliability));
    result.destination_order(ToDestinationOrder(qos.destinationOrder));
    result.history(ToHistory(qos.history));
    result.resource_limits(ToResourceLimits(qos.resourceLimits));
    result.lifespan(ToLifespan(qos.lifespan));
    result.ownership(ToOwnership(qos.ownership));
}

} // namespace

fdds::TopicQos ToTopicQos(const QosPolicies& qos) {
    fdds::TopicQos result;
    ApplySharedPolicies(result, qos);
    result.topic_data().data_vec(ToOctets(qos.topicData));
    // Set here and in ToDataWriterQos instead of in ApplySharedPolicies, because a reader has no
    // transport priority.
    result.transport_priority().value = static_cast<uint32_t>(qos.transportPriority);
    return result;
}

fdds::DataWriterQos ToDataWriterQos(const QosPolicies& qos) {
    fdds::DataWriterQos result;
    ApplySharedPolicies(result, qos);
    result.transport_priority().value = static_cast<uint32_t>(qos.transportPriority);
    result.user_data().data_vec(ToOctets(qos.userData));
    // Strength is copied whatever the ownership kind, but it decides between writers of an
    // instance only under EXCLUSIVE ownership.
    result.ownership_strength().value = static_cast<uint32_t>(qos.ownershipStrength);
    // When true, unregistering an instance also disposes it, so readers see it as disposed and not
    // merely as left without writers.
    result.writer_data_lifecycle().autodispose_unregistered_instances = qos.autodisposeUnregisteredInstances;
    result.representation().m_value = {fdds::XCDR_DATA_REPRESENTATION};
    return result;
}

fdds::DataReaderQos ToDataReaderQos(const QosPolicies& qos) {
    fdds::DataReaderQos result;
    ApplySharedPolicies(result, qos);
    result.user_data().data_vec(ToOctets(qos.userData));
    // Zero filters nothing. DDS wants the separation to be no longer than the deadline period set
    // by ApplySharedPolicies.
    result.time_based_filter().minimum_separation = ToDuration(qos.timeBasedFilter);
    // An infinite delay, passed through by ToDuration, means that such samples are not purged by
    // time; the same holds for disposed samples below.
    result.reader_data_lifecycle().autopurge_no_writer_samples_delay = ToDuration(qos.autopurgeNowriterSamplesDelay);
    result.reader_data_lifecycle().autopurge_disposed_samples_delay = ToDuration(qos.autopurgeDisposedSamplesDelay);
    result.type_consistency().representation.m_value = {fdds::XCDR_DATA_REPRESENTATION,
                                                        fdds::XCDR2_DATA_REPRESENTATION};
    return result;
}

void BoundReaderHistory(fdds::DataReaderQos& qos, bool keyed, int32_t maxSamples) {
    fdds::ResourceLimitsQosPolicy& limits = qos.resource_limits();
    // Fast DDS bounds a keyed history per instance, an unkeyed one (its one instance) by max_samples.
    if (keyed ? limits.max_samples_per_instance > 0 : limits.max_samples > 0) {
        return; // the profile's own bound
    }
    const bool keepLast = qos.history().kind == fdds::KEEP_LAST_HISTORY_QOS;
    // A bound below the keep-last depth would contradict the history policy, so the larger wins:
    // with maxSamples 256, a depth of 1000 gives 1000 and a depth of 10 gives 256. Under KEEP_ALL
    // the depth is ignored and the bound is 256.
    const int32_t bound = keepLast ? std::max(maxSamples, qos.history().depth) : maxSamples;
    // Fast DDS takes a finite max_samples only beside finite instances: a keyed reader's bound is per instance, an
    // unkeyed reader's history is its one instance.
    limits.max_samples_per_instance = bound;
    // A keyed reader gets here with no per-instance limit, for which ToResourceLimits has already
    // lifted max_samples, so no finite total conflicts with the new bound. For an unkeyed reader,
    // one instance times the bound equals max_samples, which meets the product rule exactly.
    if (!keyed) {
        limits.max_instances = 1;
        limits.max_samples = bound;
    }
    // The initial allocation must not exceed the new maximum: 100 preallocated samples with a
    // bound of 50 become 50.
    limits.allocated_samples = std::min(limits.allocated_samples, bound);
}

} // namespace platform
