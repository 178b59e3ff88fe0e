// Full dissection of one sample (its data, its metadata, to JSON and to the flat map, as a processor does it before
// the sample sink) against the reference: the JSON library's dump() alone of the document that dissection
// produced, measured in the same run. After the benchmarks a table gives samples per second on one core and the
// ratio dissection / dump for every shape, with both outputs and with the JSON output only; the wide flat
// structures show whether the cost grows linearly with the number of members.
//
// Shapes: ddsperf's KeyedSeq with a 12-byte baggage; a structure of 10 nested structures of 5 members each (50
// leaves); a sequence of 1,000 structures; flat structures of 50, 500 and 5,000 members.
//
// A second table renders the data alone (JSON output only) of a sequence of 10,000 primitives (octets, longs,
// doubles) against the reference of std::to_chars writing the same numbers, comma separated, into one buffer.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/EngineConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/DynamicDataDissector.h"
#include "dissection/SampleMetadata.h"
#include "dissection/SampleMetadataDissector.h"
#include "dissection/TypeProcessor.h"
#include "platform/data/DynamicData.h"

using namespace platform;

namespace {

std::filesystem::path s_scratch;

// Log at info in a scratch directory, so that the per-sample trace and debug lines cost only their level test.
void SetUpLog() {
    std::string dir = (std::filesystem::temp_directory_path() / "zendrix-dissectionbench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::abort();
    }
    s_scratch = dir;
    std::filesystem::current_path(s_scratch);
    Zendrix::LoggerConfiguration config;
    config.verbosity = Zendrix::info;
    Logger::Init(config);
}

void TearDownLog() {
    Zendrix::LoggerConfiguration parked;
    parked.verbosity = static_cast<Zendrix::LogSeverityLevel>(Zendrix::fatal + 1);
    parked.path = std::filesystem::temp_directory_path().string();
    Logger::Init(parked);
    std::filesystem::current_path(parked.path);
    std::filesystem::remove_all(s_scratch);
}

// Both outputs on; the JSON-only runs (s_mapOutput false) show what the flat map costs.
bool s_mapOutput = true;

std::shared_ptr<EngineConfig> Config() {
    auto config = std::make_shared<EngineConfig>();
    config->m_enableJsonOutput = true;
    config->m_enableMapOutput = s_mapOutput;
    config->m_dissectionBitMap = DissectionBitMap(DissectionBitMap::JSON_OBJECT |
                                                  (s_mapOutput ? uint64_t{DissectionBitMap::FLAT_MAP} : uint64_t{0}));
    return config;
}

TypePtr Prim(TypeKind kind) { return MakePrimitive(kind); }

SampleInfo Info() {
    SampleInfo info = SampleInfo::Default();
    info.sampleState = NOT_READ_SAMPLE_STATE;
    info.viewState = NEW_VIEW_STATE;
    info.instanceState = ALIVE_INSTANCE_STATE;
    info.validData = true;
    info.sourceTimestamp = {1700000000, 123456789};
    info.receptionTimestamp = {1700000000, 223456789};
    info.publicationSequenceNumber = {0, 42};
    return info;
}

// One shape: its type's layout and a filled sample of it.
struct Shape {
    Shape(const TypePtr& type, const std::shared_ptr<EngineConfig>& config)
        : config(config), processor(type->Name(), type, config), data(type) {}

    std::shared_ptr<DDSSample> Dissect() const {
        auto metadata = std::make_shared<SampleMetadata>(std::make_shared<SampleInfo>(Info()), "Topic", 0, nullptr);
        auto sample = std::make_shared<DDSSample>(processor.totalSize, std::move(metadata), &processor.columns, config);
        const DynamicDataDissector dissector(data.View(), sample, config);
        SampleMetadataDissector::FeedOutputter(sample, config);
        return sample;
    }

    std::shared_ptr<EngineConfig> config;
    TypeProcessor processor;
    DynamicData data;
};

std::unique_ptr<Shape> KeyedSeq() {
    const TypePtr type = MakeStruct("KeyedSeq", nullptr,
                                    {{"seq", Prim(TypeKind::UINT32)},
                                     {.name = "keyval", .type = Prim(TypeKind::UINT32), .isKey = true},
                                     {"baggage", MakeSequence(Prim(TypeKind::BYTE))}});
    auto shape = std::make_unique<Shape>(type, Config());
    shape->data.Set("seq", uint32_t{1234});
    const uint8_t baggage[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    shape->data.LoanForWrite("baggage").AssignPrimitives(std::span<const uint8_t>(baggage));
    return shape;
}

TypePtr Leaves(const std::string& name) {
    const TypePtr color = MakeEnum("bench::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}});
    return MakeStruct(name, nullptr,
                      {{"count", Prim(TypeKind::INT32)},
                       {"value", Prim(TypeKind::FLOAT64)},
                       {"label", MakeString(32)},
                       {"color", color},
                       {"flag", Prim(TypeKind::BOOLEAN)}});
}

void FillLeaves(DataRef leaves, int32_t i) {
    leaves.Set("count", i);
    leaves.Set("value", i * 0.25);
    leaves.Set("label", "label " + std::to_string(i));
    leaves.Set("color", i % 3);
    leaves.Set("flag", i % 2 == 0);
}

std::unique_ptr<Shape> Nested50() {
    const TypePtr inner = Leaves("bench::Inner");
    std::vector<StructMember> members;
    for (int i = 0; i < 10; ++i) {
        members.push_back({"inner" + std::to_string(i), inner});
    }
    auto shape = std::make_unique<Shape>(MakeStruct("bench::Nested50", nullptr, members), Config());
    for (uint32_t i = 1; i <= 10; ++i) {
        FillLeaves(shape->data.LoanForWrite(i), static_cast<int32_t>(i));
    }
    return shape;
}

std::unique_ptr<Shape> SequenceOf1000() {
    const TypePtr element = MakeStruct("bench::Element", nullptr,
                                       {{"x", Prim(TypeKind::INT32)}, {"y", Prim(TypeKind::FLOAT64)},
                                        {"name", MakeString(16)}});
    auto shape = std::make_unique<Shape>(
        MakeStruct("bench::Track", nullptr, {{"id", Prim(TypeKind::INT32)}, {"points", MakeSequence(element)}}),
        Config());
    DataRef points = shape->data.LoanForWrite("points");
    for (uint32_t i = 1; i <= 1000; ++i) {
        DataRef point = points.LoanForWrite(i);
        point.Set("x", static_cast<int32_t>(i));
        point.Set("y", i * 0.5);
        point.Set("name", "p" + std::to_string(i));
    }
    return shape;
}

std::unique_ptr<Shape> Flat(int members) {
    std::vector<StructMember> list;
    for (int i = 0; i < members; ++i) {
        list.push_back({"member_" + std::to_string(i), Prim(i % 2 == 0 ? TypeKind::INT32 : TypeKind::FLOAT64)});
    }
    auto shape = std::make_unique<Shape>(MakeStruct("bench::Flat" + std::to_string(members), nullptr, list), Config());
    for (uint32_t i = 1; i <= static_cast<uint32_t>(members); ++i) {
        if (i % 2 == 1) {
            shape->data.Set(i, static_cast<int32_t>(i));
        } else {
            shape->data.Set(i, i * 1.5);
        }
    }
    return shape;
}

// Dissection of one sample and its release, as a worker pays for both when the sink has delivered it to a listener.
void Dissection(benchmark::State& state, std::unique_ptr<Shape> (*make)()) {
    const auto shape = make();
    for (auto _ : state) {
        benchmark::DoNotOptimize(shape->Dissect());
    }
    state.SetItemsProcessed(state.iterations());
}

// The same with the JSON output only, to show what the flat map costs.
void DissectionJsonOnly(benchmark::State& state, std::unique_ptr<Shape> (*make)()) {
    s_mapOutput = false;
    const auto shape = make();
    s_mapOutput = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shape->Dissect());
    }
    state.SetItemsProcessed(state.iterations());
}

void DumpReference(benchmark::State& state, std::unique_ptr<Shape> (*make)()) {
    const auto shape = make();
    const auto sample = shape->Dissect();
    const OrderedJson& tree = sample->m_outputter.m_sampleJson.Tree(); // the document as a tree, built once
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.dump());
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr uint32_t SEQUENCE_LENGTH = 10000;

template <typename T>
T Element(uint32_t i) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(i) * T(1.37);
    } else {
        return static_cast<T>(i * 2654435761u);
    }
}

template <typename T>
std::unique_ptr<Shape> PrimitiveSequence(TypeKind kind) {
    s_mapOutput = false;
    const TypePtr type = MakeStruct("bench::Samples", nullptr, {{"values", MakeSequence(Prim(kind))}});
    auto shape = std::make_unique<Shape>(type, Config());
    s_mapOutput = true;
    std::vector<T> values;
    for (uint32_t i = 0; i < SEQUENCE_LENGTH; ++i) {
        values.push_back(Element<T>(i));
    }
    shape->data.LoanForWrite("values").AssignPrimitives(std::span<const T>(values));
    return shape;
}

// The data of the sample alone, as JSON text, as a processor renders it.
template <typename T>
void SequenceRender(benchmark::State& state, TypeKind kind) {
    const auto shape = PrimitiveSequence<T>(kind);
    for (auto _ : state) {
        auto sample =
            std::make_shared<DDSSample>(shape->processor.totalSize, nullptr, &shape->processor.columns, shape->config);
        const DynamicDataDissector dissector(shape->data.View(), sample, shape->config);
        benchmark::DoNotOptimize(sample);
    }
    state.SetItemsProcessed(state.iterations() * SEQUENCE_LENGTH);
}

template <typename T>
void SequenceToChars(benchmark::State& state) {
    std::vector<T> values;
    for (uint32_t i = 0; i < SEQUENCE_LENGTH; ++i) {
        values.push_back(Element<T>(i));
    }
    for (auto _ : state) {
        std::string text(values.size() * 26, '\0');
        char* p = text.data();
        for (const T value : values) {
            p = std::to_chars(p, text.data() + text.size(), value).ptr;
            *p++ = ',';
        }
        text.resize(static_cast<size_t>(p - text.data()));
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * SEQUENCE_LENGTH);
}

void SequenceRenderOctets(benchmark::State& state) { SequenceRender<uint8_t>(state, TypeKind::BYTE); }
void SequenceRenderLongs(benchmark::State& state) { SequenceRender<int32_t>(state, TypeKind::INT32); }
void SequenceRenderDoubles(benchmark::State& state) { SequenceRender<double>(state, TypeKind::FLOAT64); }

BENCHMARK(SequenceRenderOctets)->Name("SequenceRender/Octets");
BENCHMARK_TEMPLATE(SequenceToChars, uint8_t)->Name("SequenceToChars/Octets");
BENCHMARK(SequenceRenderLongs)->Name("SequenceRender/Longs");
BENCHMARK_TEMPLATE(SequenceToChars, int32_t)->Name("SequenceToChars/Longs");
BENCHMARK(SequenceRenderDoubles)->Name("SequenceRender/Doubles");
BENCHMARK_TEMPLATE(SequenceToChars, double)->Name("SequenceToChars/Doubles");

std::unique_ptr<Shape> Flat50() { return Flat(50); }
std::unique_ptr<Shape> Flat500() { return Flat(500); }
std::unique_ptr<Shape> Flat5000() { return Flat(5000); }

#define DISSECTION_SHAPE(name)                                                                                        \
    BENCHMARK_CAPTURE(Dissection, name, name);                                                                         \
    BENCHMARK_CAPTURE(DissectionJsonOnly, name, name);                                                                 \
    BENCHMARK_CAPTURE(DumpReference, name, name);

DISSECTION_SHAPE(KeyedSeq)
DISSECTION_SHAPE(Nested50)
DISSECTION_SHAPE(SequenceOf1000)
DISSECTION_SHAPE(Flat50)
DISSECTION_SHAPE(Flat500)
DISSECTION_SHAPE(Flat5000)

// Keeps the time per iteration of every run, to print the ratios after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // ns per iteration
};

} // namespace

int main(int argc, char** argv) {
    SetUpLog();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-16s %16s %16s %14s %8s %16s %8s\n", "shape", "samples/s/core", "JSON+map (us)", "dump (us)",
                "ratio", "JSON only (us)", "ratio");
    for (const char* shape : {"KeyedSeq", "Nested50", "SequenceOf1000", "Flat50", "Flat500", "Flat5000"}) {
        const auto full = reporter.times.find(std::string("Dissection/") + shape);
        const auto jsonOnly = reporter.times.find(std::string("DissectionJsonOnly/") + shape);
        const auto dump = reporter.times.find(std::string("DumpReference/") + shape);
        const auto end = reporter.times.end();
        if (full == end || jsonOnly == end || dump == end) {
            continue;
        }
        std::printf("%-16s %16.0f %16.2f %14.2f %8.2f %16.2f %8.2f\n", shape, 1e9 / full->second, full->second / 1e3,
                    dump->second / 1e3, full->second / dump->second, jsonOnly->second / 1e3,
                    jsonOnly->second / dump->second);
    }
    std::printf("\n%-10s %24s %24s %8s\n", "elements", "rendered as JSON (ns/el)", "std::to_chars (ns/el)", "ratio");
    for (const char* elements : {"Octets", "Longs", "Doubles"}) {
        const auto render = reporter.times.find(std::string("SequenceRender/") + elements);
        const auto reference = reporter.times.find(std::string("SequenceToChars/") + elements);
        if (render == reporter.times.end() || reference == reporter.times.end()) {
            continue;
        }
        std::printf("%-10s %24.2f %24.2f %8.2f\n", elements, render->second / SEQUENCE_LENGTH,
                    reference->second / SEQUENCE_LENGTH, render->second / reference->second);
    }
    TearDownLog();
    return 0;
}
