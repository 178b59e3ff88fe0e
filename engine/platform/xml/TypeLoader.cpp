/*
 * Builds dynamic types from DDS-XML in two passes. Collect first walks all documents and registers
 * each declaration under its scoped name, so a type can refer to one that is declared later or in
 * another document. Build then turns declarations into types on demand: a member that names
 * another type builds that type first, and the state kept in each declaration both caches the
 * result and exposes cycles. Constants are evaluated the same way, when a bound, dimension,
 * enumerator or label names them. Errors are reported at the XML element concerned.
 */
#include "platform/xml/TypeLoader.h"

#include "platform/xml/PrimitiveTypeNames.h"
#include "platform/xml/XmlValues.h"

#include <array>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// Declarations built inside one another: each adds a level to the type being built, so the types' own nesting bound
// holds here too, before the recursion could exhaust the stack.
constexpr int MAX_DEPTH = static_cast<int>(DynamicType::MAX_NESTING);

// Two spellings lead to the same three values. The comparison is exact, so upper and lower case
// matter.
constexpr std::array<std::pair<std::string_view, Extensibility>, 6> EXTENSIBILITIES{{
    {"final", Extensibility::FINAL},
    {"appendable", Extensibility::APPENDABLE},
    {"mutable", Extensibility::MUTABLE},
    {"FINAL_EXTENSIBILITY", Extensibility::FINAL},
    {"EXTENSIBLE_EXTENSIBILITY", Extensibility::APPENDABLE},
    {"MUTABLE_EXTENSIBILITY", Extensibility::MUTABLE},
}};

// Attributes by which DDS-XML writers declare maps; this layer has no map type.
constexpr std::array<std::string_view, 3> MAP_ATTRIBUTES{"mapMaxLength", "mapKeyType", "keyType"};

// At the outermost level the name stays bare, without a leading "::", because the declarations are
// keyed that way.
std::string Scoped(std::string_view scope, std::string_view name) {
    if (scope.empty()) {
        return std::string(name);
    }
    std::string scoped(scope);
    scoped += "::";
    scoped += name;
    return scoped;
}

// Null text means the attribute is absent and counts as false; text that is present must parse as
// a boolean.
bool Flag(const XmlDocument& document, pugi::xml_node element, const char* text, const char* attribute) {
    if (text == nullptr) {
        return false;
    }
    const std::optional<bool> flag = ParseXmlBoolean(text);
    if (!flag) {
        document.Fail(element, std::string(attribute) + " '" + text + "' is not a boolean");
    }
    return *flag;
}

bool Flag(const XmlDocument& document, pugi::xml_node element, const char* attribute) {
    const pugi::xml_attribute value = element.attribute(attribute);
    // For a missing attribute pugixml's value() gives an empty string, not null, so absence has to
    // be tested on the attribute itself.
    return Flag(document, element, value ? value.value() : nullptr, attribute);
}

uint32_t MemberId(const XmlDocument& document, pugi::xml_node element, const char* text) {
    if (text == nullptr) {
        return AUTO_MEMBER_ID;
    }
    const std::optional<int64_t> value = ParseXmlInteger(text);
    // The check runs on the 64-bit value, so a number too large for the id is refused before the
    // cast could cut it down.
    if (!value || *value < 0 || *value > 0x0FFFFFFF) {
        document.Fail(element, std::string("member id '") + text + "' is not a number from 0 to 0x0FFFFFFF");
    }
    return static_cast<uint32_t>(*value);
}

// BuildUnion passes the resolved kind, so an alias of a listed kind is accepted too. Kinds not
// listed, strings and structs among them, are refused.
bool IsDiscriminatorKind(TypeKind kind) {
    switch (kind) {
    case TypeKind::BOOLEAN:
    case TypeKind::BYTE:
    case TypeKind::INT16:
    case TypeKind::UINT16:
    case TypeKind::INT32:
    case TypeKind::UINT32:
    case TypeKind::INT64:
    case TypeKind::UINT64:
    case TypeKind::CHAR8:
    case TypeKind::CHAR16:
    case TypeKind::ENUMERATION: return true;
    default: return false;
    }
}

// A missing extensibility means appendable, the XTypes default.
Extensibility ReadExtensibility(const XmlDocument& document, pugi::xml_node node) {
    const pugi::xml_attribute written = node.attribute("extensibility");
    if (!written) {
        return Extensibility::APPENDABLE;
    }
    const std::string_view text = TrimXmlSpace(written.value());
    for (const auto& [name, value] : EXTENSIBILITIES) {
        if (name == text) {
            return value;
        }
    }
    document.Fail(node, "unknown extensibility '" + std::string(text) + "'");
}

std::string_view StripParentheses(std::string_view text) {
    text = TrimXmlSpace(text);
    // Nested pairs are peeled one at a time, with the space inside them: "( (3) )" becomes "(3)"
    // and then "3".
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = TrimXmlSpace(text.substr(1, text.size() - 2));
    }
    return text;
}

} // namespace

TypeLibrary TypeLoader::Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents) {
    TypeLoader loader;
    for (const auto& document : documents) {
        const pugi::xml_node root = document->Root();
        // A document is either a <types> element itself or has such elements directly under its
        // root.
        if (std::string_view(root.name()) == "types") {
            loader.Collect(*document, root, {}, 0);
            continue;
        }
        for (const pugi::xml_node types : root.children("types")) loader.Collect(*document, types, {}, 0);
    }
    TypeLibrary library;
    // Nothing is built until every document has been collected, otherwise a reference to a later
    // declaration would look undefined. Following m_order gives the library its declaration order,
    // even where a reference caused a type to be built earlier.
    for (Declaration* declaration : loader.m_order) {
        // Constants yield no type. They are evaluated when something refers to them.
        if (declaration->kind == DeclarationKind::CONST) {
            continue;
        }
        TypePtr type = loader.Build(*declaration);
        // An absent topLevel must not make a struct nested, but Flag returns false for absence as
        // well as for "false", so presence is tested first.
        const bool nested =
            declaration->kind == DeclarationKind::STRUCT &&
            (Flag(*declaration->document, declaration->node, "nested") ||
             (declaration->node.attribute("topLevel") && !Flag(*declaration->document, declaration->node, "topLevel")));
        library.Add(declaration->scopedName, std::move(type), nested);
    }
    return library;
}

// Walks modules recursively and carries the scope along: struct T in module b inside module a is
// declared as "a::b::T". Modules are not registered themselves, so the same module may be opened
// several times, also in different documents, and its contents join under one scope.
void TypeLoader::Collect(const XmlDocument& document, pugi::xml_node container, const std::string& scope, int depth) {
    // Bounds the recursion, so that deeply nested modules end in an error and not in an exhausted
    // stack.
    if (depth > MAX_ELEMENT_NESTING) {
        document.Fail(container, "modules nest deeper than " + std::to_string(MAX_ELEMENT_NESTING) + " levels");
    }
    for (const pugi::xml_node child : container.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view name = child.name();
        if (name == "module") {
            const std::string moduleName = child.attribute("name").value();
            if (moduleName.empty()) {
                document.Fail(child, "module without a name");
            }
            Collect(document, child, Scoped(scope, moduleName), depth + 1);
        } else if (name == "struct") {
            Declare(DeclarationKind::STRUCT, document, child, scope);
        } else if (name == "union") {
            Declare(DeclarationKind::UNION, document, child, scope);
        } else if (name == "enum") {
            Declare(DeclarationKind::ENUM, document, child, scope);
        } else if (name == "typedef") {
            Declare(DeclarationKind::TYPEDEF, document, child, scope);
        } else if (name == "const") {
            Declare(DeclarationKind::CONST, document, child, scope);
        } else if (name == "include" || name == "directive" || name == "forward_dcl") {
            // Includes are followed by the document set; directives and forward declarations define nothing.
        } else if (name == "bitset" || name == "bitmask" || name == "map") {
            try {
                // The exception thrown here knows the construct but not its place in the XML, so
                // it is caught and raised again through Fail, which is given the element.
                ThrowUnsupportedConstruct(name, Scoped(scope, child.attribute("name").value()));
            } catch (const std::runtime_error& error) {
                document.Fail(child, error.what());
            }
        } else {
            document.Fail(child, "unexpected element in a type definition document");
        }
    }
}

void TypeLoader::Declare(DeclarationKind kind, const XmlDocument& document, pugi::xml_node node,
                         const std::string& scope) {
    const std::string_view name = node.attribute("name").value();
    if (name.empty()) {
        document.Fail(node, std::string(node.name()) + " without a name");
    }
    // "::" separates scopes in the keys, so a colon inside a name could make it pass for a name in
    // another module.
    if (name.find(':') != std::string_view::npos) {
        document.Fail(node, "a declared name cannot contain ':'");
    }
    std::string scopedName = Scoped(scope, name);
    // try_emplace leaves an existing entry alone, so on a clash `entry` is the first definition
    // and the message can point to it. Types and constants share this one map, so a constant and a
    // struct of the same scoped name clash too.
    const auto [entry, added] = m_declarations.try_emplace(
        scopedName, Declaration{kind, node, &document, scope, scopedName, State::PENDING, nullptr, 0});
    if (!added) {
        const Declaration& first = entry->second;
        document.Fail(node, "duplicate definition of " + scopedName + ", first defined at " +
                                first.document->Locate(first.node));
    }
    // m_order points into m_declarations, so that map has to keep its elements in place while it
    // grows.
    m_order.push_back(&entry->second);
}

// Looks a name up from the innermost scope outwards: "T" used in "a::b" is tried as "a::b::T",
// then "a::T", then "T". The first hit wins whatever its kind, so a nearer constant hides a type
// farther out, and callers must check the kind. A leading "::" skips the search and looks at the
// outermost level only.
TypeLoader::Declaration* TypeLoader::Find(std::string_view name, std::string_view scope) {
    if (name.starts_with("::")) {
        const auto found = m_declarations.find(name.substr(2));
        return found == m_declarations.end() ? nullptr : &found->second;
    }
    while (true) {
        if (scope.empty()) {
            const auto found = m_declarations.find(name);
            return found == m_declarations.end() ? nullptr : &found->second;
        }
        const auto found = m_declarations.find(Scoped(scope, name));
        if (found != m_declarations.end()) {
            return &found->second;
        }
        // Cuts the last module off the scope; without a separator the scope becomes empty, and the
        // next round is the last.
        const size_t separator = scope.rfind("::");
        scope = separator == std::string_view::npos ? std::string_view() : scope.substr(0, separator);
    }
}

// Moves a declaration from PENDING through BUILDING to DONE. A finished one returns its cached
// type, so all references to it get the same TypePtr. If building throws, the state and m_depth
// stay as they are; Load lets the exception through and the loader is discarded with it.
TypePtr TypeLoader::Build(Declaration& declaration) {
    if (declaration.state == State::DONE) {
        return declaration.type;
    }
    const XmlDocument& document = *declaration.document;
    // Coming back to a declaration still being built means that its own members, base or alias
    // target led here again. Without this test the recursion would only stop at the depth limit.
    if (declaration.state == State::BUILDING) {
        document.Fail(declaration.node,
                      declaration.scopedName + " refers to itself; recursive types are not supported");
    }
    // m_depth counts the Build calls now open, so it measures the chain of references and not the
    // number of types.
    if (m_depth >= MAX_DEPTH) {
        document.Fail(declaration.node, "type definitions nest deeper than " + std::to_string(MAX_DEPTH) + " levels");
    }
    declaration.state = State::BUILDING;
    ++m_depth;
    try {
        switch (declaration.kind) {
        case DeclarationKind::STRUCT: declaration.type = BuildStruct(declaration); break;
        case DeclarationKind::UNION: declaration.type = BuildUnion(declaration); break;
        case DeclarationKind::ENUM: declaration.type = BuildEnum(declaration); break;
        case DeclarationKind::TYPEDEF: declaration.type = BuildTypedef(declaration); break;
        // Load skips constants and ReferencedType refuses them, so this case only completes the
        // switch.
        case DeclarationKind::CONST: document.Fail(declaration.node, "a constant is not a type");
        }
    } catch (const XmlError&) {
        // An XmlError passes unchanged. Wrapping it would report the fault again at each enclosing
        // declaration and bury the place where it arose.
        throw;
    } catch (const std::runtime_error& error) {
        // Other runtime errors carry no XML position, so they are tied to this declaration.
        document.Fail(declaration.node, error.what());
    }
    --m_depth;
    declaration.state = State::DONE;
    return declaration.type;
}

TypePtr TypeLoader::BuildStruct(const Declaration& declaration) {
    const XmlDocument& document = *declaration.document;
    const Context context{document, declaration.scope};
    TypePtr base;
    if (const pugi::xml_attribute baseName = declaration.node.attribute("baseType")) {
        base = ReferencedType(context, declaration.node, baseName.value());
        // The base may be named through a typedef: the check looks at the resolved kind, and the
        // alias is then stripped so that MakeStruct receives the struct itself.
        if (base->ResolvedKind() != TypeKind::STRUCTURE) {
            document.Fail(declaration.node, std::string("base type ") + baseName.value() + " is not a struct");
        }
        base = base->Resolved().Pointer();
    }
    const Extensibility extensibility = ReadExtensibility(document, declaration.node);
    std::vector<StructMember> members;
    // The count includes comments and other nodes that are not members, so it is an upper bound
    // that spares reallocations.
    members.reserve(
        static_cast<size_t>(std::distance(declaration.node.children().begin(), declaration.node.children().end())));
    for (const pugi::xml_node child : declaration.node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view element = child.name();
        if (element == "directive") {
            continue;
        }
        if (element != "member") {
            document.Fail(child, "unexpected element in a struct");
        }
        const TypeAttributes attributes = TypeAttributes::Read(child);
        StructMember member;
        if (attributes.name == nullptr || *attributes.name == '\0') {
            document.Fail(child, "member without a name");
        }
        member.name = attributes.name;
        member.type = ElementType(context, child, attributes, declaration.scopedName, member.name);
        // The texts come from the attributes already read; null, for an absent attribute, gives
        // false here and AUTO_MEMBER_ID for the id below.
        member.isKey = Flag(document, child, attributes.key, "key");
        member.isOptional = Flag(document, child, attributes.optional, "optional");
        if (member.isKey && member.isOptional) {
            document.Fail(child, "a member cannot be both key and optional");
        }
        member.id = MemberId(document, child, attributes.id);
        members.push_back(std::move(member));
    }
    return MakeStruct(declaration.scopedName, std::move(base), std::move(members), extensibility);
}

TypePtr TypeLoader::BuildUnion(const Declaration& declaration) {
    const XmlDocument& document = *declaration.document;
    const Context context{document, declaration.scope};
    // The discriminator is fetched by name before the cases are read, wherever it stands in the
    // union, because the labels can only be interpreted once its type is known.
    const pugi::xml_node discriminatorElement = declaration.node.child("discriminator");
    if (!discriminatorElement) {
        document.Fail(declaration.node, "union without a discriminator");
    }
    TypePtr discriminator = ElementType(context, discriminatorElement, TypeAttributes::Read(discriminatorElement),
                                        declaration.scopedName, "discriminator");
    if (!IsDiscriminatorKind(discriminator->ResolvedKind())) {
        document.Fail(discriminatorElement, "a union discriminator must be an integer, character, boolean or "
                                            "enumeration type, not " +
                                                discriminator->Name());
    }
    const Extensibility extensibility = ReadExtensibility(document, declaration.node);
    std::vector<UnionMember> members;
    for (const pugi::xml_node child : declaration.node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view element = child.name();
        if (element == "discriminator" || element == "directive") {
            continue;
        }
        if (element != "case") {
            document.Fail(child, "unexpected element in a union");
        }
        UnionMember member;
        const pugi::xml_node memberElement = child.child("member");
        if (!memberElement) {
            document.Fail(child, "case without a member");
        }
        for (const pugi::xml_node label : child.children("caseDiscriminator")) {
            const std::string_view text = TrimXmlSpace(label.attribute("value").value());
            // "default" sets a flag and adds no label, so one case can be the default and have
            // explicit labels as well.
            if (text == "default") {
                member.isDefault = true;
            } else {
                // The label is read against the resolved discriminator, so an enumeration behind
                // an alias still offers its enumerators.
                member.labels.push_back(CaseLabel(context, label, text, discriminator->Resolved()));
            }
        }
        // A case needs at least one label or the default mark, otherwise no discriminator value
        // could select it.
        if (member.labels.empty() && !member.isDefault) {
            document.Fail(child, "case without a caseDiscriminator");
        }
        const TypeAttributes attributes = TypeAttributes::Read(memberElement);
        if (attributes.name == nullptr || *attributes.name == '\0') {
            document.Fail(memberElement, "member without a name");
        }
        member.name = attributes.name;
        member.type = ElementType(context, memberElement, attributes, declaration.scopedName, member.name);
        member.id = MemberId(document, memberElement, attributes.id);
        members.push_back(std::move(member));
    }
    return MakeUnion(declaration.scopedName, std::move(discriminator), std::move(members), extensibility);
}

TypePtr TypeLoader::BuildEnum(const Declaration& declaration) {
    const XmlDocument& document = *declaration.document;
    const Context context{document, declaration.scope};
    std::vector<EnumMember> enumerators;
    // Holds the value for the next enumerator without one of its own: A, B with value 5, C become
    // 0, 5 and 6. It has 64 bits so that counting past the largest 32-bit value does not overflow.
    int64_t next = 0;
    for (const pugi::xml_node child : declaration.node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(child.name()) == "directive") {
            continue;
        }
        if (std::string_view(child.name()) != "enumerator") {
            document.Fail(child, "unexpected element in an enum");
        }
        EnumMember enumerator;
        enumerator.name = child.attribute("name").value();
        if (enumerator.name.empty()) {
            document.Fail(child, "enumerator without a name");
        }
        if (const pugi::xml_attribute value = child.attribute("value")) {
            next = IntegerOrConstant(context, child, value.value(), "enumerator value");
        }
        // Checked for each enumerator, not after the increment: 2147483647 is fine on the last
        // one, and only a further enumerator without a value would reach 2147483648 and fail.
        if (next < std::numeric_limits<int32_t>::min() || next > std::numeric_limits<int32_t>::max()) {
            document.Fail(child, "enumerator value " + std::to_string(next) + " does not fit 32 bits");
        }
        enumerator.ordinal = static_cast<int32_t>(next++);
        enumerators.push_back(std::move(enumerator));
    }
    uint32_t bitBound = 32;
    if (const pugi::xml_attribute written = declaration.node.attribute("bitBound")) {
        // Unlike enumerator values, bitBound must be a literal number; names of constants are not
        // looked up.
        const std::optional<int64_t> value = ParseXmlInteger(written.value());
        if (!value || *value < 1 || *value > 32) {
            document.Fail(declaration.node, std::string("bitBound '") + written.value() + "' is not from 1 to 32");
        }
        bitBound = static_cast<uint32_t>(*value);
    }
    return MakeEnum(declaration.scopedName, std::move(enumerators), bitBound);
}

// A typedef carries its type attributes on its own element, just as a member does, so ElementType
// reads both. The empty member name makes messages name the typedef alone.
TypePtr TypeLoader::BuildTypedef(const Declaration& declaration) {
    const Context context{*declaration.document, declaration.scope};
    return MakeAlias(
        declaration.scopedName,
        ElementType(context, declaration.node, TypeAttributes::Read(declaration.node), declaration.scopedName, {}));
}

// Evaluates a constant on first use and caches the value. The value is a number or the name of
// another constant, followed recursively: with A given as "B" and B as "8", asking for A stores 8
// in both.
int64_t TypeLoader::ConstValue(Declaration& declaration, int depth) {
    const XmlDocument& document = *declaration.document;
    if (declaration.state == State::DONE) {
        return declaration.constValue;
    }
    // Reached when a chain of constants returns to its start, such as A given as "B" and B as "A".
    if (declaration.state == State::BUILDING) {
        document.Fail(declaration.node, "constant " + declaration.scopedName + " is defined through itself");
    }
    if (depth >= MAX_DEPTH) {
        document.Fail(declaration.node, "constant " + declaration.scopedName + " is defined through a chain of more "
                                        "than " + std::to_string(MAX_DEPTH) + " constants");
    }
    declaration.state = State::BUILDING;
    const std::string_view value = declaration.node.attribute("value").value();
    if (const std::optional<int64_t> number = ParseXmlInteger(value)) {
        declaration.constValue = *number;
    } else {
        // The name is looked up from the scope in which this constant was declared, not from where
        // it is being used.
        Declaration* other = Find(TrimXmlSpace(value), declaration.scope);
        if (other == nullptr || other->kind != DeclarationKind::CONST) {
            document.Fail(declaration.node, "constant " + declaration.scopedName + " has no integer value");
        }
        declaration.constValue = ConstValue(*other, depth + 1);
    }
    declaration.state = State::DONE;
    return declaration.constValue;
}

// Collects the attributes in one pass over the element. A field that stays null means that the
// attribute is absent, which callers tell apart from an empty one. The pointers refer to text
// owned by the document and are valid only as long as it is.
TypeLoader::TypeAttributes TypeLoader::TypeAttributes::Read(pugi::xml_node element) {
    static constexpr std::array<std::pair<std::string_view, const char * TypeAttributes::*>, 9> FIELDS{{
        {"name", &TypeAttributes::name},
        {"type", &TypeAttributes::type},
        {"nonBasicTypeName", &TypeAttributes::nonBasicTypeName},
        {"stringMaxLength", &TypeAttributes::stringMaxLength},
        {"sequenceMaxLength", &TypeAttributes::sequenceMaxLength},
        {"arrayDimensions", &TypeAttributes::arrayDimensions},
        {"key", &TypeAttributes::key},
        {"optional", &TypeAttributes::optional},
        {"id", &TypeAttributes::id},
    }};
    TypeAttributes attributes;
    for (const pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        for (const auto& [fieldName, field] : FIELDS) {
            if (fieldName == name) {
                attributes.*field = attribute.value();
                break;
            }
        }
        for (const std::string_view map : MAP_ATTRIBUTES) {
            if (map == name && attributes.mapAttribute == nullptr) {
                attributes.mapAttribute = attribute.name();
            }
        }
    }
    return attributes;
}

// operator[] inserts a null entry the first time a kind is asked for; later requests share the
// type made then.
TypePtr TypeLoader::Primitive(TypeKind kind) {
    TypePtr& type = m_primitives[static_cast<uint32_t>(kind)];
    if (type == nullptr) {
        type = MakePrimitive(kind);
    }
    return type;
}

TypePtr TypeLoader::String(TypeKind kind, uint32_t bound) {
    // The key has the kind in the upper 32 bits and the bound in the lower 32, so a string and a
    // wstring with the same bound get separate entries.
    TypePtr& type = m_strings[(static_cast<uint64_t>(kind) << 32) | bound];
    if (type == nullptr) {
        type = kind == TypeKind::STRING ? MakeString(bound) : MakeWString(bound);
    }
    return type;
}

// Works from the inside out: first the named type, then a sequence of it, then an array of that. A
// string with stringMaxLength 8, sequenceMaxLength 4 and arrayDimensions "2,3" becomes a 2 by 3
// array of sequences of up to 4 strings of up to 8 characters. `owner` and `member` serve only the
// messages.
TypePtr TypeLoader::ElementType(const Context& context, pugi::xml_node element, const TypeAttributes& attributes,
                                std::string_view owner, std::string_view member) {
    const auto where = [&] {
        return member.empty() ? std::string(owner) : std::string(owner) + "." + std::string(member);
    };
    // Map attributes are refused before the type is read; otherwise the element would pass as a
    // plain value of its type.
    if (attributes.mapAttribute != nullptr) {
        try {
            ThrowUnsupportedConstruct("map", where());
        } catch (const std::runtime_error& error) {
            context.document.Fail(element, error.what());
        }
    }
    // A string_view must not be built from a null pointer, hence the test. The missing type is
    // reported further down.
    const std::string_view typeName = attributes.type == nullptr ? std::string_view() : attributes.type;
    TypePtr type;
    if (typeName == "nonBasic") {
        const std::string_view referenced =
            TrimXmlSpace(attributes.nonBasicTypeName == nullptr ? "" : attributes.nonBasicTypeName);
        if (referenced.empty()) {
            context.document.Fail(element, "type nonBasic without a nonBasicTypeName");
        }
        type = ReferencedType(context, element, referenced);
    } else {
        // Without this check the referenced name would be dropped silently and the member would
        // get the primitive type.
        if (attributes.nonBasicTypeName != nullptr) {
            context.document.Fail(element, "nonBasicTypeName given with type '" + std::string(typeName) +
                                               "'; it needs type=\"nonBasic\"");
        }
        if (typeName == "string") {
            type = String(TypeKind::STRING, Bound(context, element, attributes.stringMaxLength, "stringMaxLength"));
        } else if (typeName == "wstring") {
            type = String(TypeKind::WSTRING, Bound(context, element, attributes.stringMaxLength, "stringMaxLength"));
        } else if (const std::optional<TypeKind> kind = PrimitiveKindByName(typeName)) {
            type = Primitive(*kind);
        } else if (typeName.empty()) {
            context.document.Fail(element, "no type attribute");
        } else if (typeName == "map" || typeName == "bitset" || typeName == "bitmask") {
            try {
                ThrowUnsupportedConstruct(typeName, where());
            } catch (const std::runtime_error& error) {
                context.document.Fail(element, error.what());
            }
        } else {
            context.document.Fail(element, "unknown primitive type name '" + std::string(typeName) + "'");
        }
    }
    // The sequence has to be wrapped before the array; the reverse order would give a sequence of
    // arrays.
    if (attributes.sequenceMaxLength != nullptr) {
        type =
            MakeSequence(std::move(type), Bound(context, element, attributes.sequenceMaxLength, "sequenceMaxLength"));
    }
    if (attributes.arrayDimensions != nullptr) {
        type = MakeArray(std::move(type), Dimensions(context, element, attributes.arrayDimensions));
    }
    return type;
}

TypePtr TypeLoader::ReferencedType(const Context& context, pugi::xml_node element, std::string_view name) {
    Declaration* declaration = Find(name, context.scope);
    if (declaration == nullptr) {
        context.document.Fail(element, "undefined type " + std::string(name) +
                                           (context.scope.empty() ? "" : " (looked up from " + context.scope + ")"));
    }
    if (declaration->kind == DeclarationKind::CONST) {
        context.document.Fail(element, declaration->scopedName + " is a constant, not a type");
    }
    // Building here, in the middle of another declaration, is what makes declaration order
    // irrelevant, and also what lets a cycle return to a declaration in state BUILDING.
    return Build(*declaration);
}

// An absent attribute, -1 and the value UNBOUNDED itself all mean unbounded. Zero and other
// negative numbers are refused, and the text may name a constant.
uint32_t TypeLoader::Bound(const Context& context, pugi::xml_node element, const char* text, const char* attribute) {
    if (text == nullptr) {
        return UNBOUNDED;
    }
    const int64_t value = IntegerOrConstant(context, element, text, attribute);
    if (value == -1 || value == UNBOUNDED) {
        return UNBOUNDED;
    }
    // Tested in 64 bits before the cast, so an oversized bound fails and does not wrap to a small
    // one.
    if (value <= 0 || value > UNBOUNDED) {
        context.document.Fail(element, std::string(attribute) + " " + std::to_string(value) +
                                           " is neither -1 (unbounded) nor a positive 32-bit bound");
    }
    return static_cast<uint32_t>(value);
}

// Splits at commas, outermost dimension first as written: "2,N" with a constant N of 3 gives {2,
// 3}. There is no unbounded form here, so -1 is an error.
std::vector<uint32_t> TypeLoader::Dimensions(const Context& context, pugi::xml_node element, std::string_view text) {
    std::vector<uint32_t> dimensions;
    while (true) {
        const size_t comma = text.find(',');
        // Without a comma the position is npos and substr takes all the remaining text, which is
        // then the last item.
        const std::string_view item = text.substr(0, comma);
        const int64_t value = IntegerOrConstant(context, element, item, "arrayDimensions");
        if (value <= 0 || value > UNBOUNDED) {
            context.document.Fail(element,
                                  "array dimension " + std::to_string(value) + " is not a positive 32-bit size");
        }
        dimensions.push_back(static_cast<uint32_t>(value));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return dimensions;
}

// Tries a literal first and then a constant visible from the scope of the declaration in hand. A
// name that belongs to a type is refused like an undefined one.
int64_t TypeLoader::IntegerOrConstant(const Context& context, pugi::xml_node element, std::string_view text,
                                      std::string_view what) {
    if (const std::optional<int64_t> number = ParseXmlInteger(text)) {
        return *number;
    }
    const std::string_view name = TrimXmlSpace(text);
    Declaration* declaration = name.empty() ? nullptr : Find(name, context.scope);
    if (declaration == nullptr || declaration->kind != DeclarationKind::CONST) {
        context.document.Fail(element, std::string(what) + " '" + std::string(text) +
                                           "' is neither a number nor a defined constant");
    }
    return ConstValue(*declaration);
}

// The forms are tried in a fixed order, and the first that applies wins: number, quoted character,
// bare character, boolean word, enumerator, constant. So for a character discriminator an unquoted
// 7 is the value 7, while '7' in quotes is the character code 55.
int32_t TypeLoader::CaseLabel(const Context& context, pugi::xml_node element, std::string_view text,
                              const DynamicType& discriminator) {
    const std::string_view label = StripParentheses(text);
    const auto fits = [&](int64_t value) {
        // Unsigned 32-bit discriminators keep their bit pattern in the 32-bit label.
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max()) {
            context.document.Fail(element, "case label " + std::string(label) + " does not fit 32 bits");
        }
        // Going through uint32_t keeps the low 32 bits: 4294967295 becomes -1, the same label as a
        // written -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    };
    if (const std::optional<int64_t> number = ParseXmlInteger(label)) {
        return fits(*number);
    }
    if (label.size() == 3 && label.front() == '\'' && label.back() == '\'') {
        // The cast to unsigned char keeps codes above 127 positive where char is signed.
        return static_cast<unsigned char>(label[1]);
    }
    const TypeKind kind = discriminator.Kind();
    // A bare character counts only for character discriminators; for others a single letter may be
    // an enumerator or a constant.
    if ((kind == TypeKind::CHAR8 || kind == TypeKind::CHAR16) && label.size() == 1) {
        return static_cast<unsigned char>(label[0]);
    }
    if (kind == TypeKind::BOOLEAN) {
        if (const std::optional<bool> flag = ParseXmlBoolean(label)) {
            return *flag ? 1 : 0;
        }
    }
    if (kind == TypeKind::ENUMERATION) {
        const size_t separator = label.rfind("::");
        // Only the part after the last "::" is compared, so "Color::RED" and "RED" both find the
        // enumerator RED.
        const std::string_view enumerator = separator == std::string_view::npos ? label : label.substr(separator + 2);
        for (const EnumMember& member : discriminator.Enumerators()) {
            if (member.name == enumerator) {
                return member.ordinal;
            }
        }
    }
    // Constants come last, so an enumerator of the discriminator takes precedence over a constant
    // of the same name.
    Declaration* declaration = label.empty() ? nullptr : Find(label, context.scope);
    if (declaration != nullptr && declaration->kind == DeclarationKind::CONST) {
        return fits(ConstValue(*declaration));
    }
    context.document.Fail(element, "case label '" + std::string(text) + "' is neither a number, a character, " +
                                       "an enumerator of " + discriminator.Name() + " nor a defined constant");
}

} // namespace platform
