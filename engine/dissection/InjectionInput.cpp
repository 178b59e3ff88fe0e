#include "dissection/InjectionInput.h"

#include <stdexcept>
#include <string_view>

#include "dissection/CommonHelperFunctions.h"

namespace {

// A decimal array index without sign or leading zero, below the array's size.
bool ArrayIndex(std::string_view token, size_t size, size_t& index) {
    if (token.empty() || token.size() > 19 || (token.size() > 1 && token.front() == '0')) {
        return false;
    }
    size_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    if (value >= size) {
        return false;
    }
    index = value;
    return true;
}

// The library's document builder, counting the containers open on the way down.
class DepthBoundedBuilder : public nlohmann::detail::json_sax_dom_parser<OrderedJson> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<OrderedJson>;
    using Base::Base;

    bool start_object(std::size_t length) {
        Open();
        return Base::start_object(length);
    }
    bool start_array(std::size_t length) {
        Open();
        return Base::start_array(length);
    }
    bool end_object() {
        --m_open;
        return Base::end_object();
    }
    bool end_array() {
        --m_open;
        return Base::end_array();
    }

private:
    void Open() {
        // The top-level container is level 0.
        if (++m_open > InjectionInput::MAX_DEPTH + 1) {
            throw std::runtime_error("the JSON text nests deeper than " + std::to_string(InjectionInput::MAX_DEPTH) +
                                     " levels below its top level, deeper than any type");
        }
    }

    uint32_t m_open = 0;
};

} // namespace

OrderedJson InjectionInput::Parse(const std::string& text) {
    OrderedJson document;
    DepthBoundedBuilder builder(document);
    OrderedJson::sax_parse(text, &builder);
    return document;
}

InjectionInput::InjectionInput(const OrderedJson& input, bool trackUnused)
    : m_input(input), m_flattenedInput(OrderedJson::object()) {
    const bool hasLeaves = input.is_structured() ? !input.empty() : !input.is_null();
    if (trackUnused && hasLeaves) {
        m_flattenedInput = input.flatten();
    }
}

const OrderedJson* InjectionInput::Find(const std::string& path) const {
    // The tokens of the path's JSON pointer, resolved without exceptions: member names are not escaped, as the
    // flat keys of the map form are not either.
    const std::string pointer = CommonHelperFunctions::ConvertStringToJsonPointer(path);
    const OrderedJson* node = &m_input;
    size_t start = 1;
    while (start <= pointer.size()) {
        size_t end = pointer.find('/', start);
        if (end == std::string::npos) {
            end = pointer.size();
        }
        const std::string token = pointer.substr(start, end - start);
        if (node->is_object()) {
            const auto found = node->find(token);
            if (found == node->end()) {
                return nullptr;
            }
            node = &*found;
        } else if (node->is_array()) {
            size_t index = 0;
            if (!ArrayIndex(token, node->size(), index)) {
                return nullptr;
            }
            node = &(*node)[index];
        } else {
            return nullptr;
        }
        start = end + 1;
    }
    return node;
}

void InjectionInput::Consume(const std::string& path) {
    if (!m_flattenedInput.empty()) {
        m_flattenedInput.erase(CommonHelperFunctions::ConvertStringToJsonPointer(path));
    }
}

std::vector<std::string> InjectionInput::Unused() const {
    std::vector<std::string> keys;
    keys.reserve(m_flattenedInput.size());
    for (auto it = m_flattenedInput.begin(); it != m_flattenedInput.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}
