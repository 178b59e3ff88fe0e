#pragma once
// Builds the dynamic types that the <types> elements of a document set define.
//
// Loading runs in two passes so that a type may refer to a type declared later or in another document: the first
// pass records every declaration (struct, union, enum, typedef, const) under its module-scoped name in a hash map,
// the second builds each declaration once, building what it refers to first. A name used inside module a::b is
// looked up as a::b::N, then a::N, then N; a leading "::" makes it absolute. Every fault is an XmlError naming the
// file, line and element.
#include "platform/xml/TypeLibrary.h"
#include "platform/xml/XmlDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class TypeLoader {
public:
    static TypeLibrary Load(const std::vector<std::shared_ptr<const XmlDocument>>& documents);

private:
    enum class DeclarationKind { STRUCT, UNION, ENUM, TYPEDEF, CONST };
    enum class State { PENDING, BUILDING, DONE };
    struct Declaration {
        DeclarationKind kind;
        pugi::xml_node node;
        const XmlDocument* document;
        std::string scope;      // enclosing modules, "a::b", empty at global scope
        std::string scopedName; // scope + "::" + name
        State state = State::PENDING;
        TypePtr type;
        int64_t constValue = 0;
    };
    // What a member, typedef or discriminator is read in: its document and scope.
    struct Context {
        const XmlDocument& document;
        const std::string& scope;
    };
    // The attributes of a member, typedef or discriminator, read in one pass (null when absent).
    struct TypeAttributes {
        const char* name = nullptr;
        const char* type = nullptr;
        const char* nonBasicTypeName = nullptr;
        const char* stringMaxLength = nullptr;
        const char* sequenceMaxLength = nullptr;
        const char* arrayDimensions = nullptr;
        const char* key = nullptr;
        const char* optional = nullptr;
        const char* id = nullptr;
        const char* mapAttribute = nullptr; // the name of the first attribute that declares a map
        static TypeAttributes Read(pugi::xml_node element);
    };

    void Collect(const XmlDocument& document, pugi::xml_node container, const std::string& scope, int depth);
    void Declare(DeclarationKind kind, const XmlDocument& document, pugi::xml_node node, const std::string& scope);
    Declaration* Find(std::string_view name, std::string_view scope);

    TypePtr Build(Declaration& declaration);
    TypePtr BuildStruct(const Declaration& declaration);
    TypePtr BuildUnion(const Declaration& declaration);
    TypePtr BuildEnum(const Declaration& declaration);
    TypePtr BuildTypedef(const Declaration& declaration);
    int64_t ConstValue(Declaration& declaration, int depth = 0);

    // `owner` and `member` name the element in messages ("a::S" and "x" for a::S.x; a typedef has no member).
    TypePtr ElementType(const Context& context, pugi::xml_node element, const TypeAttributes& attributes,
                        std::string_view owner, std::string_view member);
    TypePtr ReferencedType(const Context& context, pugi::xml_node element, std::string_view name);
    uint32_t Bound(const Context& context, pugi::xml_node element, const char* text, const char* attribute);
    std::vector<uint32_t> Dimensions(const Context& context, pugi::xml_node element, std::string_view text);
    // Primitive and string types are shared by every member that uses them.
    TypePtr Primitive(TypeKind kind);
    TypePtr String(TypeKind kind, uint32_t bound);
    int64_t IntegerOrConstant(const Context& context, pugi::xml_node element, std::string_view text,
                              std::string_view what);
    int32_t CaseLabel(const Context& context, pugi::xml_node element, std::string_view text,
                      const DynamicType& discriminator);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, Declaration, NameHash, std::equal_to<>> m_declarations;
    std::vector<Declaration*> m_order;
    std::unordered_map<uint32_t, TypePtr> m_primitives;
    std::unordered_map<uint64_t, TypePtr> m_strings;
    int m_depth = 0;
};

} // namespace platform
