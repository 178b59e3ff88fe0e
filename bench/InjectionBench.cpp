// Message injection of JSON text into a sample: a sequence of n structures {long x; long y; string name} and a
// structure of n long members, with and without the unused-field check. The reference, measured in the same run,
// is parsing the same text into the JSON document the injector reads from; injection reports its time per member
// and should stay linear in the number of members (compare the ratios across n).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "config/EngineConfig.h"
#include "dissection/DynamicDataInjector.h"
#include "dissection/TypeProcessor.h"
#include "platform/data/DynamicData.h"
#include "platform/types/DynamicType.h"

using namespace platform;

namespace {

struct Case {
    TypePtr type;
    std::string text;
};

Case SequenceOfStructures(int64_t n) {
    const TypePtr longType = MakePrimitive(TypeKind::INT32);
    const TypePtr element =
        MakeStruct("bench::Point", nullptr, {{"x", longType}, {"y", longType}, {"name", MakeString()}});
    Case c{MakeStruct("bench::Path", nullptr, {{"points", MakeSequence(element)}, {"after", longType}}), {}};
    c.text = R"({"SampleData":{"points":[)";
    for (int64_t i = 0; i < n; ++i) {
        c.text += (i ? "," : "") + std::string(R"({"x":)") + std::to_string(i) + R"(,"y":)" + std::to_string(-i) +
                  R"(,"name":"point )" + std::to_string(i) + "\"}";
    }
    c.text += R"(],"after":1}})";
    return c;
}

Case WideStructure(int64_t n) {
    std::vector<StructMember> members;
    Case c{nullptr, R"({"SampleData":{)"};
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = "member_" + std::to_string(i);
        members.push_back({name, MakePrimitive(TypeKind::INT32)});
        c.text += (i ? "," : "") + ("\"" + name + "\":") + std::to_string(i);
    }
    c.text += "}}";
    c.type = MakeStruct("bench::Wide", nullptr, std::move(members));
    return c;
}

void Inject(benchmark::State& state, const Case& c, bool validate) {
    const auto config = std::make_shared<EngineConfig>();
    const TypeProcessor processor(c.type->Name(), c.type, config);
    for (auto _ : state) {
        const OrderedJson input = OrderedJson::parse(c.text);
        DynamicData sample(c.type);
        DynamicDataInjector(sample, input, &processor.columns, config, validate);
        benchmark::DoNotOptimize(sample);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ParseReference(benchmark::State& state, const Case& c) {
    for (auto _ : state) {
        OrderedJson input = OrderedJson::parse(c.text);
        benchmark::DoNotOptimize(input);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void InjectSequence(benchmark::State& state) { Inject(state, SequenceOfStructures(state.range(0)), false); }
void InjectSequenceValidated(benchmark::State& state) { Inject(state, SequenceOfStructures(state.range(0)), true); }
void ParseSequenceReference(benchmark::State& state) { ParseReference(state, SequenceOfStructures(state.range(0))); }
void InjectWide(benchmark::State& state) { Inject(state, WideStructure(state.range(0)), false); }
void InjectWideValidated(benchmark::State& state) { Inject(state, WideStructure(state.range(0)), true); }
void ParseWideReference(benchmark::State& state) { ParseReference(state, WideStructure(state.range(0))); }

BENCHMARK(InjectSequence)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(InjectSequenceValidated)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(ParseSequenceReference)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(InjectWide)->RangeMultiplier(10)->Range(10, 1000);
BENCHMARK(InjectWideValidated)->RangeMultiplier(10)->Range(10, 1000);
BENCHMARK(ParseWideReference)->RangeMultiplier(10)->Range(10, 1000);

} // namespace

BENCHMARK_MAIN();
