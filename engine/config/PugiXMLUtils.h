#pragma once
#include <pugixml.hpp>

#include <string>

namespace PugiXMLUtils {

// The first child element named childName whose attribute attributeName is exactly attributeValue; an empty node
// when there is none.
pugi::xml_node find_child_by_name_and_attribute(const pugi::xml_node& node, const std::string& childName,
                                                const std::string& attributeName,
                                                const std::string& attributeValue);

// The parser's reason for a failed parse and where it stopped, e.g. "No document element found at byte offset 0".
std::string DescribeParseFailure(const pugi::xml_parse_result& result);

} // namespace PugiXMLUtils
