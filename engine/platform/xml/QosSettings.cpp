/*
 * Turns the element tree under a QoS element into a flat map from path to setting, which makes
 * inheritance a plain overwrite by key. FromElement fills the map by recursion, and Overlay copies
 * a derived map over a base one. Base names are kept out of the map and read separately by
 * WrittenQosBases.
 */
#include "platform/xml/QosSettings.h"

#include "platform/xml/XmlValues.h"

#include <string_view>

namespace platform {
namespace {

// One child with another name makes the element an ordinary group, and an element without child
// elements is no list either.
bool IsList(pugi::xml_node element) {
    bool any = false;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(child.name()) != "element") {
            return false;
        }
        any = true;
    }
    return any;
}

bool HasElementChildren(pugi::xml_node element) {
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element) {
            return true;
        }
    }
    return false;
}

} // namespace

QosSettings QosSettings::FromElement(const XmlDocument& document, pugi::xml_node qosElement) {
    QosSettings settings;
    settings.Flatten(document, qosElement, {}, 0);
    return settings;
}

void QosSettings::Flatten(const XmlDocument& document, pugi::xml_node element, const std::string& prefix, int depth) {
    if (depth > MAX_ELEMENT_NESTING) {
        document.Fail(element, "QoS settings nest deeper than " + std::to_string(MAX_ELEMENT_NESTING) + " levels");
    }
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        // The prefix is empty only directly under the QoS element, so a deeper element called
        // base_name is still a setting.
        if (prefix.empty() && std::string_view(child.name()) == "base_name") {
            continue;
        }
        const std::string path = prefix + child.name();
        if (IsList(child)) {
            // Assigning a fresh QosSetting drops the values of an earlier element with the same
            // path, so the last one written wins.
            QosSetting& setting = m_entries[path] = QosSetting{{}, &document, child};
            for (const pugi::xml_node item : child.children("element")) setting.values.emplace_back(item.child_value());
        } else if (HasElementChildren(child)) {
            Flatten(document, child, path + "/", depth + 1);
        } else {
            // An empty element still records one empty string, so it overrides the value of a
            // base.
            m_entries[path] = QosSetting{{child.child_value()}, &document, child};
        }
    }
}

std::vector<std::string> WrittenQosBases(pugi::xml_node element) {
    std::vector<std::string> bases;
    if (const std::string_view attribute = TrimXmlSpace(element.attribute("base_name").value()); !attribute.empty()) {
        bases.emplace_back(attribute);
    }
    for (const pugi::xml_node baseName : element.children("base_name")) {
        for (const pugi::xml_node item : baseName.children("element")) {
            if (const std::string_view text = TrimXmlSpace(item.child_value()); !text.empty()) {
                bases.emplace_back(text);
            }
        }
    }
    return bases;
}

void QosSettings::Overlay(const QosSettings& derived) {
    // A setting is replaced whole: a derived list takes the place of the base list and is not
    // appended to it.
    for (const auto& [path, setting] : derived.m_entries)
        m_entries[path] = setting;
}

} // namespace platform
