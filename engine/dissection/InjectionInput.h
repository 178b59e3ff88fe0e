#pragma once
// The user input of one injection: values are found by their dotted member path (SampleData.points[2].x), and,
// when unused input is an error, every leaf the walk consumes is ticked off a flattened copy so that what is left
// over can be reported.
#include <string>
#include <vector>

#include "dissection/OrderedJson.h"
#include "platform/types/DynamicType.h"

class InjectionInput {
public:
    // trackUnused: keep the flattened copy (JSON pointer of every leaf -> value; an empty object or array is a
    // leaf). A null input, an empty object and an empty array have no leaves.
    InjectionInput(const OrderedJson& input, bool trackUnused);

    // Parses the JSON text of an injection. Text that nests deeper than MAX_DEPTH levels below its top level is
    // refused while it is read: no type nests that deep, and the copies and walks of a parsed document recurse once
    // per level. Other faults throw the JSON library's parse error.
    static OrderedJson Parse(const std::string& text);
    static constexpr uint32_t MAX_DEPTH = platform::DynamicType::MAX_NESTING;

    // The value at the path, or null when the input has none there. Array positions are decimal indexes.
    const OrderedJson* Find(const std::string& path) const;

    // The leaf at the path counts as used.
    void Consume(const std::string& path);

    // JSON pointers of the leaves nothing consumed, in input order; empty when not tracking.
    std::vector<std::string> Unused() const;

private:
    OrderedJson m_input;
    OrderedJson m_flattenedInput;
};
