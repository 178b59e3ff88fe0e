/*
 * Fills fresh dynamic samples from JSON, JSON text or a flat map, and builds the struct and union
 * types used for it. The text and map forms are both turned into OrderedJson and end in FromJson,
 * so one path does the injection. The object keeps one processor for its type, whose columns guide
 * each injection.
 */
#include "support/dissection/Injection.h"

#include <stdexcept>

#include "dissection/CommonHelperFunctions.h"
#include "dissection/DynamicDataInjector.h"
#include "support/platform/SampleTypes.h"

namespace injection_types {

using namespace platform;

namespace {
TypePtr Long() { return MakePrimitive(TypeKind::INT32); }
} // namespace

TypePtr U() {
    // Discriminator 1 selects p, while 2 and 3 both select q; no default branch is given.
    return MakeUnion("Demo::U", Long(), {{"p", Long(), {1}}, {"q", MakePrimitive(TypeKind::FLOAT64), {2, 3}}});
}

TypePtr S() {
    return MakeStruct("Demo::S", nullptr,
                      {{"a", Long()},
                       {"f", MakePrimitive(TypeKind::BOOLEAN)},
                       {"pt", test_types::Point()},
                       {"arr", MakeArray(Long(), {3})},
                       {"path", MakeSequence(test_types::Point())},
                       {"u", U()},
                       {"col", test_types::Color()},
                       {.name = "opt", .type = Long(), .isOptional = true},
                       {"name", MakeString()},
                       {"c", MakeArray(MakePrimitive(TypeKind::CHAR8), {4})},
                       {"b", MakeArray(MakePrimitive(TypeKind::BYTE), {3})},
                       {"z", Long()}});
}

TypePtr NestedUnions() {
    // A union inside a struct that is itself a branch of a union: the members named after_ follow
    // a union directly, so a wrong step past the union shows up in them.
    const TypePtr holder = MakeStruct("Demo::Holder", nullptr, {{"inner", U()}, {"after_inner", Long()}});
    const TypePtr outer = MakeUnion("Demo::Outer", MakePrimitive(TypeKind::INT16),
                                    {{"h", holder, {1}}, {"direct", U(), {2}}, {"tail", Long(), {3}}});
    return MakeStruct("Demo::Top", nullptr, {{"o", outer}, {"after_o", Long()}});
}

} // namespace injection_types

// The processor takes m_config, not config, which has been moved from by then. This relies on
// m_config being declared before m_processor.
Injection::Injection(const platform::TypePtr& type, std::shared_ptr<EngineConfig> config)
    : m_config(std::move(config)), m_processor(type->Name(), type, m_config) {}

platform::DynamicData Injection::FromJson(const OrderedJson& input, bool validateUnusedFields) const {
    platform::DynamicData sample(m_processor.dynamicType);
    // Constructing the temporary injector does the whole job: it writes into sample, which is then
    // returned. An exception from it leaves the caller without a sample.
    DynamicDataInjector(sample, input, &m_processor.columns, m_config, validateUnusedFields);
    return sample;
}

platform::DynamicData Injection::FromJsonText(const std::string& text, bool validateUnusedFields) const {
    return FromJson(OrderedJson::parse(text), validateUnusedFields);
}

platform::DynamicData Injection::FromMap(const std::map<std::string, std::string>& map,
                                         bool validateUnusedFields) const {
    return FromJson(CommonHelperFunctions::MapToJson(map), validateUnusedFields);
}

std::string Injection::ErrorOf(const std::string& jsonText, bool validateUnusedFields) const {
    try {
        // The filled sample is dropped, as only the error text matters here.
        FromJsonText(jsonText, validateUnusedFields);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}
