#pragma once
// The standard DDS QoS policies of one entity, as a DDS-XML QoS element and its bases resolve them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class QosEntityKind : uint8_t { PARTICIPANT, PUBLISHER, SUBSCRIBER, TOPIC, DATAWRITER, DATAREADER };

// "participant_qos", "publisher_qos", ..., "datareader_qos": the element that carries the kind's QoS.
std::string_view QosElementName(QosEntityKind kind);

inline constexpr int32_t LENGTH_UNLIMITED = -1;

struct QosDuration {
    static constexpr int32_t INFINITE_SEC = 0x7FFFFFFF;
    static constexpr uint32_t INFINITE_NSEC = 0x7FFFFFFFu;
    int32_t sec = 0;
    uint32_t nanosec = 0;

    static constexpr QosDuration Infinite() { return {INFINITE_SEC, INFINITE_NSEC}; }
    bool IsInfinite() const { return sec == INFINITE_SEC && nanosec == INFINITE_NSEC; }
    bool operator==(const QosDuration&) const = default;
};

enum class ReliabilityKind : uint8_t { BEST_EFFORT, RELIABLE };
enum class DurabilityKind : uint8_t { VOLATILE, TRANSIENT_LOCAL, TRANSIENT, PERSISTENT };
enum class HistoryKind : uint8_t { KEEP_LAST, KEEP_ALL };
enum class LivelinessKind : uint8_t { AUTOMATIC, MANUAL_BY_PARTICIPANT, MANUAL_BY_TOPIC };
enum class OwnershipKind : uint8_t { SHARED, EXCLUSIVE };
enum class DestinationOrderKind : uint8_t { BY_RECEPTION_TIMESTAMP, BY_SOURCE_TIMESTAMP };
enum class PresentationAccessScope : uint8_t { INSTANCE, TOPIC, GROUP };

struct ReliabilityPolicy {
    ReliabilityKind kind = ReliabilityKind::BEST_EFFORT;
    QosDuration maxBlockingTime{0, 100000000};
};
struct HistoryPolicy {
    HistoryKind kind = HistoryKind::KEEP_LAST;
    int32_t depth = 1;
};
struct ResourceLimitsPolicy {
    int32_t maxSamples = LENGTH_UNLIMITED;
    int32_t maxInstances = LENGTH_UNLIMITED;
    int32_t maxSamplesPerInstance = LENGTH_UNLIMITED;
};
struct LivelinessPolicy {
    LivelinessKind kind = LivelinessKind::AUTOMATIC;
    QosDuration leaseDuration = QosDuration::Infinite();
};
struct PresentationPolicy {
    PresentationAccessScope accessScope = PresentationAccessScope::INSTANCE;
    bool coherentAccess = false;
    bool orderedAccess = false;
};

// An element of a QoS setting that this record does not model (platform-specific settings); kept so that it can
// be reported, never an error.
struct UnknownQosElement {
    std::string path;     // "publish_mode/kind"
    std::string location; // "file:line"
};

struct QosPolicies {
    ReliabilityPolicy reliability;
    DurabilityKind durability = DurabilityKind::VOLATILE;
    HistoryPolicy history;
    ResourceLimitsPolicy resourceLimits;
    QosDuration deadline = QosDuration::Infinite();
    QosDuration latencyBudget;
    LivelinessPolicy liveliness;
    OwnershipKind ownership = OwnershipKind::SHARED;
    int32_t ownershipStrength = 0;
    DestinationOrderKind destinationOrder = DestinationOrderKind::BY_RECEPTION_TIMESTAMP;
    QosDuration lifespan = QosDuration::Infinite();
    QosDuration timeBasedFilter;
    int32_t transportPriority = 0;
    PresentationPolicy presentation;
    std::vector<std::string> partition;
    std::string userData;
    std::string topicData;
    std::string groupData;
    bool autoenableCreatedEntities = true;
    bool autodisposeUnregisteredInstances = true;
    QosDuration autopurgeNowriterSamplesDelay = QosDuration::Infinite();
    QosDuration autopurgeDisposedSamplesDelay = QosDuration::Infinite();
    // participant_name, publication_name or subscription_name.
    std::string entityName;
    std::vector<UnknownQosElement> unknown;

    // The DDS defaults of an entity kind: data writers are reliable, everything else best effort.
    static QosPolicies Defaults(QosEntityKind kind);
};

} // namespace platform
