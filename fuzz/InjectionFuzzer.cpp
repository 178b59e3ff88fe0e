// Feeds arbitrary bytes as message-injection input: JSON text injected into a sample of a type with every kind of
// member (nested and default-case unions, multi-dimensional arrays, bounded and nested sequences, optional
// members, wide strings). The first byte chooses the unused-field check and the flat-map form. Every outcome must
// be a filled sample or a std::exception, never a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "config/EngineConfig.h"
#include "dissection/CommonHelperFunctions.h"
#include "dissection/DynamicDataInjector.h"
#include "dissection/InjectionInput.h"
#include "dissection/TypeProcessor.h"
#include "platform/data/DynamicData.h"
#include "platform/types/DynamicType.h"

using namespace platform;

namespace {

TypePtr FuzzedType() {
    const TypePtr longType = MakePrimitive(TypeKind::INT32);
    const TypePtr color = MakeEnum("fz::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}});
    const TypePtr point = MakeStruct("fz::Point", nullptr, {{"x", longType}, {"y", longType}});
    const TypePtr shape = MakeUnion("fz::Shape", longType,
                                    {{"p", longType, {1}},
                                     {"q", MakePrimitive(TypeKind::FLOAT64), {2, 3}},
                                     {"label", MakeString(8), {-4}},
                                     {"where", point, {}, true}});
    const TypePtr holder = MakeStruct("fz::Holder", nullptr, {{"inner", shape}, {"after_inner", longType}});
    const TypePtr outer = MakeUnion("fz::Outer", color, {{"h", holder, {0}}, {"s", shape, {1}}, {"c", color, {2}}});
    const TypePtr base = MakeStruct("fz::Base", nullptr, {{.name = "id", .type = longType, .isKey = true}});
    return MakeStruct(
        "fz::All", base,
        {{"b", MakePrimitive(TypeKind::BOOLEAN)},
         {"o", MakePrimitive(TypeKind::BYTE)},
         {"s", MakePrimitive(TypeKind::INT16)},
         {"ull", MakePrimitive(TypeKind::UINT64)},
         {"f", MakePrimitive(TypeKind::FLOAT32)},
         {"c", MakePrimitive(TypeKind::CHAR8)},
         {"w", MakePrimitive(TypeKind::CHAR16)},
         {"ld", MakePrimitive(TypeKind::FLOAT128)},
         {"e", color},
         {"str", MakeString(5)},
         {"wstr", MakeWString(4)},
         {"chars", MakeArray(MakePrimitive(TypeKind::CHAR8), {4})},
         {"grid", MakeArray(point, {2, 2})},
         {"cube", MakeArray(MakePrimitive(TypeKind::INT16), {2, 1, 2})},
         {"seq", MakeSequence(point, 3)},
         {"octets", MakeSequence(MakePrimitive(TypeKind::BYTE))},
         {"nested", MakeSequence(MakeSequence(MakeString(), 2))},
         {"shapes", MakeSequence(shape)},
         {"lds", MakeSequence(MakePrimitive(TypeKind::FLOAT128), 2)},
         {"o1", outer},
         {.name = "opt_pt", .type = point, .isOptional = true},
         {.name = "opt_seq", .type = MakeSequence(color), .isOptional = true},
         {"after", longType}});
}

struct Target {
    std::shared_ptr<EngineConfig> config = std::make_shared<EngineConfig>();
    TypeProcessor processor{"fz::All", FuzzedType(), config};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Target target;
    if (size == 0) {
        return 0;
    }
    const bool validate = (data[0] & 1) != 0;
    const bool mapForm = (data[0] & 2) != 0;
    DynamicData sample(target.processor.dynamicType);
    try {
        OrderedJson input = InjectionInput::Parse(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
        if (mapForm) {
            std::map<std::string, std::string> map;
            CommonHelperFunctions::JsonToMap(input, map, "");
            input = CommonHelperFunctions::MapToJson(map);
        }
        DynamicDataInjector(sample, input, &target.processor.columns, target.config, validate);
    } catch (const std::exception&) {
        // Refused input is the expected outcome for most mutations.
    }
    return 0;
}
