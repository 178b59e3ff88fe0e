/*
 * Keeps a JSON document in two parts, ready-made texts of top-level members followed by a tree of
 * parsed values, and joins them on output. A compact dump copies the texts without parsing them;
 * access to a member held as text, or to the whole tree, first moves all texts into the tree
 * through Materialize. That happens in const methods too, so even readers change the shared state.
 * The first strict error is kept apart from both parts and lasts until a whole new value is
 * assigned.
 */
#include "dissection/SampleDocument.h"

#include <utility>

void SampleDocument::SetMemberText(const std::string& key, std::string text, std::exception_ptr strictError,
                                   NonFiniteNumbers nonFinite) {
    if (!m_strictError) {
        m_strictError = std::move(strictError); // a strict dump stops at the first member's error
    }
    TextMember added{key, std::move(text), std::move(nonFinite)};
    // A key already held as text is replaced where it stands, so setting it again does not change
    // the order of the members.
    for (TextMember& member : m_textMembers) {
        if (member.key == key) {
            member = std::move(added);
            return;
        }
    }
    // Texts are dumped ahead of the tree, so a new one may be added only while the tree has no
    // members. With "Other" already in the tree, a new "SampleData" is parsed and placed behind
    // it.
    if (m_tree.is_null() || (m_tree.is_object() && m_tree.empty())) {
        m_textMembers.push_back(std::move(added));
        return;
    }
    m_tree[key] = Parse(added);
}

std::string SampleDocument::dump(int indent, char indentChar, bool ensureAscii,
                                 OrderedJson::error_handler_t handler) const {
    if (handler == OrderedJson::error_handler_t::strict && m_strictError) {
        std::rethrow_exception(m_strictError);
    }
    if (m_textMembers.empty()) {
        return m_tree.dump(indent, indentChar, ensureAscii, handler);
    }
    // The stored texts are compact and not escaped to ASCII, so any other layout has to be
    // rendered from the tree.
    if (indent >= 0 || ensureAscii) {
        return Tree().dump(indent, indentChar, ensureAscii, handler);
    }
    const std::string rest = m_tree.is_object() && !m_tree.empty() ? m_tree.dump(-1, indentChar, false, handler) : "";
    size_t size = rest.size() + 1;
    for (const TextMember& member : m_textMembers) {
        // The 4 covers the brace or comma, the two quotes around the key and the colon.
        size += member.key.size() + member.text.size() + 4;
    }
    std::string text;
    text.reserve(size);
    for (const TextMember& member : m_textMembers) {
        text += text.empty() ? "{\"" : ",\"";
        // Keys are copied without escaping, so they must not contain characters that JSON has to
        // escape.
        text.append(member.key).append("\":").append(member.text);
    }
    if (rest.empty()) {
        text += '}';
    } else {
        text += ',';
        // With the text member "A" as 1 and the tree {"B":2}, text is {"A":1 and then a comma;
        // appending from index 1 gives {"A":1,"B":2}.
        text.append(rest, 1); // the tree's members after its '{'
    }
    return text;
}

// Reaching a key that is not held as text leaves the texts alone and creates a missing member as
// null. References handed out earlier do not survive a later Materialize, which replaces the tree.
OrderedJson& SampleDocument::operator[](const std::string& key) {
    if (HoldsText(key)) {
        Materialize();
    }
    return m_tree[key];
}

OrderedJson& SampleDocument::at(const std::string& key) {
    if (HoldsText(key)) {
        Materialize();
    }
    return m_tree.at(key);
}

const OrderedJson& SampleDocument::at(const std::string& key) const {
    if (HoldsText(key)) {
        Materialize();
    }
    return m_tree.at(key);
}

bool SampleDocument::contains(const std::string& key) const { return HoldsText(key) || m_tree.contains(key); }

bool SampleDocument::is_null() const { return m_textMembers.empty() && m_tree.is_null(); }

SampleDocument& SampleDocument::operator=(OrderedJson value) {
    m_tree = std::move(value);
    m_textMembers.clear();
    m_strictError = nullptr;
    return *this;
}

const OrderedJson& SampleDocument::Tree() const {
    Materialize();
    return m_tree;
}

bool SampleDocument::HoldsText(const std::string& key) const {
    for (const TextMember& member : m_textMembers) {
        if (member.key == key) {
            return true;
        }
    }
    return false;
}

void SampleDocument::Materialize() const {
    if (m_textMembers.empty()) {
        return;
    }
    // A new object is built because the texts must come before the members the tree already has.
    OrderedJson tree = OrderedJson::object();
    for (const TextMember& member : m_textMembers) {
        tree.emplace(member.key, Parse(member));
    }
    if (m_tree.is_object()) {
        for (auto member = m_tree.begin(); member != m_tree.end(); ++member) {
            tree.emplace(member.key(), std::move(member.value()));
        }
    }
    m_tree = std::move(tree);
    // m_strictError stays set: the parsed strings no longer show the invalid UTF-8, yet a strict
    // dump must still throw.
    m_textMembers.clear();
}

// Works in two passes, because the parser's callback is given no text offsets: the scan turns each
// offset into the ordinal of its null, and the callback counts nulls to find them again. In
// {"a":null,"b":null} with offset 14 listed, the ordinal is 1, so only "b" gets its number back.
OrderedJson SampleDocument::Parse(const TextMember& member) {
    if (member.nonFinite.empty()) {
        return OrderedJson::parse(member.text);
    }
    // Which nulls of the text, counted in document order outside strings, stand for the numbers.
    std::vector<std::pair<size_t, double>> ordinals;
    const std::string& text = member.text;
    size_t count = 0;
    auto next = member.nonFinite.begin();
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // Steps over the character after a backslash, so that an escaped quote does not
                // end the string.
                i += text[i] == '\\' ? 1 : 0;
            }
            ++i;
        } else if (text.compare(i, 4, "null") == 0) {
            // next only moves forward, so the offsets must be in ascending order.
            if (next != member.nonFinite.end() && next->first == i) {
                ordinals.emplace_back(count, next->second);
                ++next;
            }
            ++count;
            i += 4;
        } else {
            ++i;
        }
    }
    size_t seen = 0;
    auto restore = ordinals.begin();
    const auto callback = [&](int /*depth*/, OrderedJson::parse_event_t event, OrderedJson& parsed) {
        if (event == OrderedJson::parse_event_t::value && parsed.is_null()) {
            if (restore != ordinals.end() && restore->first == seen) {
                parsed = restore->second;
                ++restore;
            }
            ++seen;
        }
        return true;
    };
    return OrderedJson::parse(text, callback);
}
