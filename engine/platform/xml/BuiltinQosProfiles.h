#pragma once
// The platform's built-in QoS profiles ("BuiltinQosLib::Generic.StrictReliable", ...), which user profiles may name
// as bases. Each sets the standard policies its name promises; settings particular to the commercial platform
// (flow controllers, transports) have no standard counterpart and are not modelled.
#include "platform/xml/XmlDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view BUILTIN_QOS_LIBRARY = "BuiltinQosLib";
// Newer platform versions moved some built-in profiles to this library; both prefixes name the same profiles.
inline constexpr std::string_view BUILTIN_QOS_LIBRARY_EXPERIMENTAL = "BuiltinQosLibExp";

// The 42 built-in profile names, "BuiltinQosLib::" + profile, in the order of the platform's name functions.
const std::vector<std::string>& BuiltinQosProfileNames();

// The built-in profiles as a DDS-XML <dds> document with one <qos_library name="BuiltinQosLib">.
std::shared_ptr<const XmlDocument> BuiltinQosDocument();

} // namespace platform
