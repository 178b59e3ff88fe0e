/*
 * Builds struct, union, enum and alias types that each stress one side of column layout, such as
 * nesting, inheritance, arrays, bounds or text. It also loads types from XML and makes the
 * configurations a processor needs. Row and Rows turn a processor's flattened columns into text
 * lines, so that a test can compare a whole layout at once. Many types put a plain Long after a
 * composite member, so a wrong size or offset for the composite shows in the next column.
 */
#include "support/dissection/LayoutTypes.h"

#include "platform/xml/QosProvider.h"

namespace layout_types {

using namespace platform;

namespace {
TypePtr Prim(TypeKind kind) { return MakePrimitive(kind); }
TypePtr Long() { return Prim(TypeKind::INT32); }
} // namespace

TypePtr Color() { return MakeEnum("layout::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}); }

TypePtr T() { return MakeStruct("layout::T", nullptr, {{"x", Prim(TypeKind::INT16)}}); }

TypePtr U() {
    // The second branch has two labels, so discriminators 2 and 3 both lead to q.
    return MakeUnion("layout::U", Long(), {{"p", Long(), {1}}, {"q", Prim(TypeKind::FLOAT64), {2, 3}}});
}

TypePtr S() {
    // Mixes a bounded sequence of structs, a union and a character array between two plain
    // integers.
    return MakeStruct("layout::S", nullptr,
                      {{"a", Long()},
                       {"s", MakeSequence(T(), 5)},
                       {"u", U()},
                       {"c", MakeArray(Prim(TypeKind::CHAR8), {4})},
                       {"z", Long()}});
}

TypePtr Inner() { return MakeStruct("layout::Inner", nullptr, {{"v", Long()}}); }

TypePtr Derived() {
    // The inheritance chain is Base0, Base1, Derived, giving the inherited members id and b1 ahead
    // of m. The key member sits in the root base, two levels above the type under test.
    const TypePtr middle = MakeStruct("layout::Middle", nullptr, {{"in", Inner()}, {"after_in", Long()}});
    const TypePtr base0 = MakeStruct("layout::Base0", nullptr, {{.name = "id", .type = Long(), .isKey = true}});
    const TypePtr base1 = MakeStruct("layout::Base1", base0, {{"b1", Prim(TypeKind::INT16)}});
    return MakeStruct("layout::Derived", base1,
                      {{"m", middle},
                       {"after_m", Long()},
                       {.name = "opt", .type = Inner(), .isOptional = true},
                       {"after_opt", Long()}});
}

TypePtr Arrays() {
    // The arrays hold 3, 2*2 = 4, 2*1*2 = 4 and 2 elements. The middle dimension of 1 in "three"
    // adds no elements but still counts as a dimension.
    return MakeStruct("layout::Arrays", nullptr,
                      {{"one", MakeArray(Long(), {3})},
                       {"after_one", Long()},
                       {"two", MakeArray(Long(), {2, 2})},
                       {"after_two", Long()},
                       {"three", MakeArray(Prim(TypeKind::INT16), {2, 1, 2})},
                       {"after_three", Long()},
                       {"structs", MakeArray(Inner(), {2})},
                       {"after_structs", Long()}});
}

TypePtr Sequences() {
    // The inner sequence is bounded to 2 and hidden behind an alias, while the outer one in ss is
    // given no bound.
    const TypePtr shorts = MakeAlias("layout::Shorts", MakeSequence(Prim(TypeKind::INT16), 2));
    return MakeStruct("layout::Sequences", nullptr,
                      {{"ss", MakeSequence(shorts)},
                       {"after_ss", Long()},
                       {"su", MakeSequence(U(), 3)},
                       {"after_su", Long()}});
}

TypePtr Paint() {
    // The discriminator is an enum: RED (0) and GREEN (1) select warm, BLUE (2) selects cool.
    return MakeUnion("layout::Paint", Color(), {{"warm", Long(), {0, 1}}, {"cool", MakeString(4), {2}}});
}

TypePtr Signed() {
    // Covers negative labels, two on one branch, along with a zero label. The branch "other" lists
    // no labels and is marked as the default, so a discriminator such as 5 falls to it.
    return MakeUnion("layout::Signed", Long(),
                     {{"neg", Prim(TypeKind::INT16), {-1, -7}}, {"zero", Long(), {0}}, {"other", Inner(), {}, true}});
}

TypePtr Unions() {
    return MakeStruct("layout::Unions", nullptr,
                      {{"paint", Paint()}, {"after_paint", Long()}, {"signed", Signed()}, {"after_signed", Long()}});
}

TypePtr Texts() {
    // Narrow and wide strings each appear once with a bound of 10 and once without, followed by an
    // enum.
    return MakeStruct("layout::Texts", nullptr,
                      {{"s10", MakeString(10)},
                       {"s", MakeString()},
                       {"w10", MakeWString(10)},
                       {"w", MakeWString()},
                       {"col", Color()},
                       {"after", Long()}});
}

TypePtr Bytes() {
    // The aliases check that an array of aliased characters or octets is seen as what it resolves
    // to, and LongB needs two alias steps to reach the integer.
    const TypePtr charT = MakeAlias("layout::CharT", Prim(TypeKind::CHAR8));
    const TypePtr octetT = MakeAlias("layout::OctetT", Prim(TypeKind::BYTE));
    const TypePtr longB = MakeAlias("layout::LongB", MakeAlias("layout::LongA", Long()));
    return MakeStruct("layout::Bytes", nullptr,
                      {{"name", MakeArray(Prim(TypeKind::CHAR8), {4})},
                       {"after_name", Long()},
                       {"data", MakeArray(Prim(TypeKind::BYTE), {3})},
                       {"after_data", Long()},
                       {"aname", MakeArray(charT, {2})},
                       {"adata", MakeArray(octetT, {2})},
                       {"grid", MakeArray(Prim(TypeKind::CHAR8), {1, 2})},
                       {"aliased", longB}});
}

TypePtr FromXml(const std::string& dataFile, const std::string& typeName) {
    QosProvider provider;
    // The provider is local to the call, so each call loads the file again and the returned type
    // pointer is what remains of it.
    provider.SetProviderParams({{}, {std::string(ZENDRIX_TEST_DATA_DIR) + "/" + dataFile}});
    return provider.Type(typeName);
}

std::shared_ptr<EngineDDSConfig> EmptyDDSConfig() {
    return std::make_shared<EngineDDSConfig>(Zendrix::EngineOperationMode::TYPE_INTROSPECTION,
                                             std::vector<std::filesystem::path>{}, -1, "", false);
}

std::shared_ptr<EngineConfig> Config(Zendrix::CharArrayFormat chars, Zendrix::ByteArrayFormat bytes) {
    // Starts from a default configuration and changes only the two array formats.
    auto config = std::make_shared<EngineConfig>();
    config->m_charArrayOutputFormat = chars;
    config->m_byteArrayOutputFormat = bytes;
    return config;
}

// For example, a key column x of kind K at level 1, with sizes 4 and 4, no bound, id 0, member
// index 2 and subtree end 3, gives "x K L1 4/4 id0 K #2 >3".
std::string Row(const Column& column) {
    std::string row = column.fullName;
    if (column.plainFullName != column.fullName) {
        row += " -> " + column.plainFullName;
    }
    row += " " + std::string(column.typeKindName) + " L" + std::to_string(column.level) + " " +
           std::to_string(column.memoryByteSize) + "/" + std::to_string(column.networkByteSize);
    // The bound is optional, so its field is left out rather than printed as 0 when there is none.
    if (column.bound) {
        row += " b" + std::to_string(*column.bound);
    }
    row += " id" + std::to_string(column.id);
    // The separating space is added only if a flag follows. The flags join without gaps in the
    // fixed order M, K, O, so an optional key gives "KO".
    if (column.isMetadata || column.isKey || column.isOptional) {
        row += " ";
        row += column.isMetadata ? "M" : "";
        row += column.isKey ? "K" : "";
        row += column.isOptional ? "O" : "";
    }
    row += " #" + std::to_string(column.memberIndex) + " >" + std::to_string(column.subtreeEnd);
    return row;
}

std::vector<std::string> Rows(const TypeProcessor& processor) {
    std::vector<std::string> rows;
    // Rows keep the processor's column order, which gives the memberIndex and subtreeEnd values
    // their context.
    for (const Column* column : processor.columns) {
        rows.push_back(Row(*column));
    }
    return rows;
}

} // namespace layout_types
