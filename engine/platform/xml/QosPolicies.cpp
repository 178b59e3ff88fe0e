/*
 * Maps entity kinds to their XML element names and supplies the policy values an entity starts
 * from.
 */
#include "platform/xml/QosPolicies.h"

namespace platform {

std::string_view QosElementName(QosEntityKind kind) {
    switch (kind) {
    case QosEntityKind::PARTICIPANT: return "participant_qos";
    case QosEntityKind::PUBLISHER: return "publisher_qos";
    case QosEntityKind::SUBSCRIBER: return "subscriber_qos";
    case QosEntityKind::TOPIC: return "topic_qos";
    case QosEntityKind::DATAWRITER: return "datawriter_qos";
    case QosEntityKind::DATAREADER: return "datareader_qos";
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets compilers
    // warn about an unhandled kind.
    return "unknown_qos";
}

QosPolicies QosPolicies::Defaults(QosEntityKind kind) {
    QosPolicies policies;
    if (kind == QosEntityKind::DATAWRITER) {
        policies.reliability.kind = ReliabilityKind::RELIABLE;
    }
    return policies;
}

} // namespace platform
