#pragma once
// Turns flattened DDS-XML QoS settings into the typed policy record, one table row per standard setting.
#include "platform/xml/QosPolicies.h"
#include "platform/xml/QosSettings.h"

namespace platform {

// Applies every setting onto `policies`. A setting no row knows is added to `policies.unknown`; a known setting
// with a bad value throws an XmlError naming its file, line and element.
void ApplyQosSettings(const QosSettings& settings, QosPolicies& policies);

} // namespace platform
