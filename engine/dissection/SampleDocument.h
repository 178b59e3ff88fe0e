#pragma once
// A sample's JSON document. The walks that render a sample write its top-level members ("SampleData",
// "SampleMetaData") directly as JSON text; such members stand first, in the order they were set, ahead of the members
// the tree holds, and dump() joins them with the tree's own dump, so the common path builds no tree at all. Member
// text is parsed into the tree only when something reads or changes that member, or the whole document, as a value.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "dissection/OrderedJson.h"

class SampleDocument {
public:
    // Offsets in a member's text of the nulls that stand for numbers that are not finite, with those numbers: the
    // tree gets the numbers back (as it would hold them had it been built directly).
    using NonFiniteNumbers = std::vector<std::pair<size_t, double>>;

    // Sets the member key to text: one JSON value, strings escaped as the replacing dump writes them. strictError,
    // when set, is what a strict dump throws (a string of the value that is not UTF-8). When the tree already has
    // members the text is parsed into it at once, so that the members keep their insertion order.
    void SetMemberText(const std::string& key, std::string text, std::exception_ptr strictError,
                       NonFiniteNumbers nonFinite = {});

    // The document's text, as the JSON library's dump() of the whole tree writes it.
    std::string dump(int indent = -1, char indentChar = ' ', bool ensureAscii = false,
                     OrderedJson::error_handler_t handler = OrderedJson::error_handler_t::strict) const;

    // Tree access. A member held as text becomes a tree value when it, or the whole document, is reached.
    OrderedJson& operator[](const std::string& key);
    OrderedJson& at(const std::string& key);
    const OrderedJson& at(const std::string& key) const;
    bool contains(const std::string& key) const;
    bool is_null() const;
    SampleDocument& operator=(OrderedJson value);
    const OrderedJson& Tree() const;
    operator const OrderedJson&() const { return Tree(); }

private:
    struct TextMember {
        std::string key;
        std::string text;
        NonFiniteNumbers nonFinite;
    };
    static OrderedJson Parse(const TextMember& member);
    bool HoldsText(const std::string& key) const;
    // Parses every member held as text into the tree, ahead of the tree's own members.
    void Materialize() const;

    // Filled by the one thread that renders the sample; Materialize (const) is only reached from readers that run
    // after that, one at a time (the listener call, or tests).
    mutable OrderedJson m_tree;
    mutable std::vector<TextMember> m_textMembers;
    std::exception_ptr m_strictError;
};
