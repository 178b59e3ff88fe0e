// Building and reading one JSON object of n members: the engine's insertion-ordered JSON against the JSON
// library's key-sorted object (the reference) and against the library's own insertion-ordered object, which
// searches its members one by one. Members of one object are the members of one structure level.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dissection/OrderedJson.h"

namespace {

std::vector<std::string> MemberNames(int64_t n) {
    std::vector<std::string> names;
    for (int64_t i = 0; i < n; ++i) {
        names.push_back("member_" + std::to_string((i * 7919) % n));
    }
    return names;
}

template <typename Json>
void BuildAndReadObject(benchmark::State& state) {
    const std::vector<std::string> names = MemberNames(state.range(0));
    for (auto _ : state) {
        Json object = Json::object();
        for (const std::string& name : names) {
            object[name] = 1.5;
        }
        double sum = 0;
        for (const std::string& name : names) {
            sum += object[name].template get<double>();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void OrderedObject(benchmark::State& state) {
    BuildAndReadObject<OrderedJson>(state);
}
void SortedObjectReference(benchmark::State& state) {
    BuildAndReadObject<nlohmann::json>(state);
}
void LinearOrderedObjectReference(benchmark::State& state) {
    BuildAndReadObject<nlohmann::ordered_json>(state);
}
BENCHMARK(OrderedObject)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(SortedObjectReference)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(LinearOrderedObjectReference)->RangeMultiplier(8)->Range(8, 4096);

} // namespace

BENCHMARK_MAIN();
