#pragma once
// The settings one DDS-XML QoS element writes, flattened to element paths, so that a derived QoS can replace
// exactly the settings it writes and keep the rest from its bases.
#include "platform/xml/XmlDocument.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

struct QosSetting {
    std::vector<std::string> values; // the element's text, or the texts of its <element> items
    const XmlDocument* document = nullptr;
    pugi::xml_node node;
};

class QosSettings {
public:
    // "reliability/kind" -> {"RELIABLE_RELIABILITY_QOS"}; <base_name> children are inheritance, not settings.
    static QosSettings FromElement(const XmlDocument& document, pugi::xml_node qosElement);

    // Settings of `derived` replace those of the same path.
    void Overlay(const QosSettings& derived);
    const std::map<std::string, QosSetting>& Entries() const { return m_entries; }

private:
    void Flatten(const XmlDocument& document, pugi::xml_node element, const std::string& prefix, int depth);

    std::map<std::string, QosSetting> m_entries;
};

// The base profile names a QoS element or profile writes: its base_name attribute, then the <element> items of its
// <base_name> children, as written.
std::vector<std::string> WrittenQosBases(pugi::xml_node element);

} // namespace platform
