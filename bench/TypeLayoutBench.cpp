// Flattening of types with big arrays, against default-constructing one sample of the same type (which touches
// every element once). Reports the time of each and their ratio; flattening runs once per type, off the sample path.
// Also the cost of refusing a type beyond the column limit, against flattening one at the limit.
#include <benchmark/benchmark.h>
#include <boost/log/core.hpp>

#include <malloc.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "dissection/DynamicTypeDissector.h"
#include "dissection/TypeProcessor.h"
#include "platform/data/DynamicData.h"

namespace {

using platform::MakeArray;
using platform::MakePrimitive;
using platform::MakeStruct;
using platform::TypeKind;
using platform::TypePtr;

// One array of 65536 primitive elements with a scalar behind it, 65537 values in a sample, so the
// cost measured is almost wholly that of repeating a plain element.
TypePtr OctetArrayType() {
    return MakeStruct("bench::Octets", nullptr,
                      {{"data", MakeArray(MakePrimitive(TypeKind::BYTE), {65536})},
                       {"after", MakePrimitive(TypeKind::INT32)}});
}

// Each of the 10000 elements is a structure of three members, so a sample holds 10000 * 3 + 1 =
// 30001 values and the flattening has to descend into a structure for every element.
TypePtr StructArrayType() {
    const TypePtr point = MakeStruct("bench::Point", nullptr,
                                     {{"x", MakePrimitive(TypeKind::INT32)},
                                      {"y", MakePrimitive(TypeKind::FLOAT64)},
                                      {"label", platform::MakeString(16)}});
    return MakeStruct("bench::Points", nullptr,
                      {{"points", MakeArray(point, {10000})}, {"after", MakePrimitive(TypeKind::INT32)}});
}

// Metadata for every structure and member, so that the log stays quiet.
std::shared_ptr<EngineConfig> QuietConfig() {
    auto config = std::make_shared<EngineConfig>();
    config->m_engineDDSConfig = std::make_shared<EngineDDSConfig>(
        Zendrix::EngineOperationMode::TYPE_INTROSPECTION, std::vector<std::filesystem::path>{}, -1, "", false);
    for (const char* key : {"bench::Octets", "bench::Octets.data", "bench::Octets.after", "bench::Point",
                            "bench::Point.x", "bench::Point.y", "bench::Point.label", "bench::Points",
                            "bench::Points.points", "bench::Points.after"}) {
        // Keys are the type name for a structure and "type.member" for a member, so a member added
        // to the types above needs its key in this list too.
        config->m_engineDDSConfig->TypeFilesMetadataMap[key] = DDSXmlMetadata();
    }
    return config;
}

// The type and the configuration are built once, before the loop, so neither is part of a measured
// time. The two durations are summed over the iterations, while the column count and the heap
// figure are overwritten and come from the last one.
void FlattenAgainstSample(benchmark::State& state, TypePtr (*makeType)()) {
    const TypePtr type = makeType();
    const auto config = QuietConfig();
    double flattenSeconds = 0;
    double sampleSeconds = 0;
    size_t columns = 0;
    double heapPerColumn = 0;
    for (auto _ : state) {
        const size_t heapBefore = mallinfo2().uordblks;
        const auto start = std::chrono::steady_clock::now();
        const TypeProcessor processor(type->Name(), type, config);
        // This reading ends the flattening and starts the sample, so nothing else may go between
        // the two constructions. Both objects are destroyed at the end of the loop body, after the
        // last reading, which keeps their destruction out of the figures.
        const auto flattened = std::chrono::steady_clock::now();
        const platform::DynamicData sample(type);
        const auto sampled = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(processor.columns.data());
        benchmark::DoNotOptimize(&sample);
        columns = processor.columns.size();
        heapPerColumn = static_cast<double>(mallinfo2().uordblks - heapBefore) / static_cast<double>(columns);
        flattenSeconds += std::chrono::duration<double>(flattened - start).count();
        sampleSeconds += std::chrono::duration<double>(sampled - flattened).count();
        // Only the flattening becomes the benchmark's own time; the sample's time appears just in
        // the counters.
        state.SetIterationTime(std::chrono::duration<double>(flattened - start).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["columns"] = static_cast<double>(columns);
    state.counters["heap_bytes_per_column"] = heapPerColumn; // the processor's maps included
    state.counters["flatten_ms"] = 1000 * flattenSeconds / iterations;
    state.counters["sample_ms"] = 1000 * sampleSeconds / iterations;
    // A ratio of sums, in which the iteration count cancels out: 0.3 s of flattening against 0.1 s
    // of samples gives 3.
    state.counters["flatten_per_sample"] = flattenSeconds / sampleSeconds;
}

// A type at the column limit, against the refusal of a type whose octet array has 2^31 - 1 elements: the refusal
// costs what flattening one element costs, whatever the bound, and the limit bounds the heap a type file can ask for.
void RefusalAgainstLimit(benchmark::State& state) {
    // The array stays three elements below the limit so that the whole type still flattens. This
    // type is flattened outside the try block, so a bound that made it be refused would end the
    // program with an uncaught exception.
    const TypePtr atLimit = MakeStruct(
        "bench::AtLimit", nullptr,
        {{"data", MakeArray(MakePrimitive(TypeKind::INT32), {DynamicTypeDissector::MAX_COLUMNS - 3})}});
    const TypePtr refused = MakeStruct(
        "bench::Refused", nullptr, {{"data", MakeArray(MakePrimitive(TypeKind::BYTE), {2147483647})}});
    const auto config = QuietConfig();
    double limitSeconds = 0;
    double refusalSeconds = 0;
    double heapAtLimit = 0;
    for (auto _ : state) {
        const size_t heapBefore = mallinfo2().uordblks;
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner block destroys this processor before the refusal is timed. Its destruction
            // therefore counts towards the limit's time, and the heap has to be read inside the
            // block, while the columns still exist.
            const TypeProcessor processor(atLimit->Name(), atLimit, config);
            benchmark::DoNotOptimize(processor.columns.data());
            heapAtLimit = static_cast<double>(mallinfo2().uordblks - heapBefore);
        }
        const auto flattened = std::chrono::steady_clock::now();
        try {
            // The constructor is expected to throw std::runtime_error; if it returns, the
            // benchmark is reported as failed.
            const TypeProcessor processor(refused->Name(), refused, config);
            state.SkipWithError("a type beyond the column limit was flattened");
        } catch (const std::runtime_error&) {
        }
        const auto refusedAt = std::chrono::steady_clock::now();
        limitSeconds += std::chrono::duration<double>(flattened - start).count();
        refusalSeconds += std::chrono::duration<double>(refusedAt - flattened).count();
        // The benchmark's own time covers both halves, for example 40 ms at the limit plus 0.1 ms
        // of refusal gives 40.1 ms; the counters give them apart.
        state.SetIterationTime(std::chrono::duration<double>(refusedAt - start).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["columns_at_limit"] = static_cast<double>(DynamicTypeDissector::MAX_COLUMNS);
    state.counters["heap_MiB_at_limit"] = heapAtLimit / (1024.0 * 1024.0);
    state.counters["limit_ms"] = 1000 * limitSeconds / iterations;
    state.counters["refusal_ms"] = 1000 * refusalSeconds / iterations;
    // Stays far below 1 while a refusal is cheap: 0.002 s against 0.5 s gives 0.004.
    state.counters["refusal_per_limit"] = refusalSeconds / limitSeconds;
}

// Manual time makes the library use the value passed to SetIterationTime, also when it chooses the
// number of iterations.
BENCHMARK_CAPTURE(FlattenAgainstSample, octet_array_64KiB, OctetArrayType)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FlattenAgainstSample, struct_array_10000, StructArrayType)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RefusalAgainstLimit)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before the benchmarks run, since log records made during a flattening would add
    // to its time.
    boost::log::core::get()->set_logging_enabled(false); // the flattening's trace lines are not measured here
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
