/*
 * Finds a child element by name and attribute value, and words a pugixml parse failure for error
 * messages.
 */
#include "config/PugiXMLUtils.h"

namespace PugiXMLUtils {

pugi::xml_node find_child_by_name_and_attribute(const pugi::xml_node& node, const std::string& childName,
                                                const std::string& attributeName,
                                                const std::string& attributeValue) {
    for (const pugi::xml_node& child : node.children(childName.c_str())) {
        // pugixml reads a missing attribute as empty text, so an empty attributeValue also matches
        // a child without it.
        if (attributeValue == child.attribute(attributeName.c_str()).value()) {
            return child;
        }
    }
    return pugi::xml_node();
}

std::string DescribeParseFailure(const pugi::xml_parse_result& result) {
    return std::string(result.description()) + " at byte offset " + std::to_string(result.offset);
}

} // namespace PugiXMLUtils
