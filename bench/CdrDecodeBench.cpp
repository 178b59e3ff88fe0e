// Decoding serialized payloads into dynamic data, against references measured in the same run on the same bytes:
// Fast DDS 2.9's own dynamic types (DynamicPubSubType::deserialize, into a new DynamicData per sample as our Decode
// does, and into one DynamicData reused for every sample) and, for the 64 KiB octet sequence, an allocation plus
// memcpy of the octets.
// Cases: the recorded ddsperf KeyedSeq payload, a structure holding a 64 KiB octet sequence, and a structure of
// five nested structures and five longs (50 members). All XCDR1 little endian, as the peers send them; the last
// also as XCDR2 with appendable inner and a mutable outer structure (delimited regions and member headers).
// After the run the ratios are printed: Fast DDS time / our time (target >= 3) and our octet time / memcpy time
// (target <= 2).
#include "platform/cdr/Cdr.h"
#include "../tests/support/platform/RecordedPayloads.h"
#include "../tests/support/platform/RecordedTypes.h"

#include <benchmark/benchmark.h>
#include <fastdds/rtps/common/SerializedPayload.h>
#include <fastrtps/types/DynamicDataFactory.h>
#include <fastrtps/types/DynamicPubSubType.h>
#include <fastrtps/types/DynamicTypeBuilderFactory.h>
#include <fastrtps/types/DynamicTypeBuilderPtr.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fast = eprosima::fastrtps::types;
using platform::TypeKind;

constexpr size_t OCTETS = 65536;

platform::TypePtr P(TypeKind kind) { return platform::MakePrimitive(kind); }

// ---- the three cases in both type systems ----

platform::TypePtr OurOctets() {
    return platform::MakeStruct("bench::Octets", nullptr, {{"data", platform::MakeSequence(P(TypeKind::BYTE))}},
                                platform::Extensibility::FINAL);
}

platform::TypePtr OurNested(platform::Extensibility innerKind = platform::Extensibility::FINAL,
                            platform::Extensibility outerKind = platform::Extensibility::FINAL) {
    const platform::TypePtr inner = platform::MakeStruct(
        "bench::Inner", nullptr,
        {{"a", P(TypeKind::INT32)}, {"b", P(TypeKind::FLOAT64)}, {"c", P(TypeKind::INT16)}, {"d", P(TypeKind::BYTE)},
         {"e", P(TypeKind::INT64)}, {"f", P(TypeKind::FLOAT32)}, {"g", P(TypeKind::UINT32)},
         {"h", platform::MakeString(32)}, {"i", P(TypeKind::BOOLEAN)}},
        innerKind);
    std::vector<platform::StructMember> members;
    for (int i = 0; i < 5; ++i) members.push_back({"in" + std::to_string(i), inner});
    for (int i = 0; i < 5; ++i) members.push_back({"x" + std::to_string(i), P(TypeKind::INT32)});
    return platform::MakeStruct("bench::Nested", nullptr, members, outerKind);
}

fast::DynamicType_ptr FastKeyedSeq() {
    fast::DynamicTypeBuilderFactory* factory = fast::DynamicTypeBuilderFactory::get_instance();
    fast::DynamicTypeBuilder_ptr builder = factory->create_struct_builder();
    builder->set_name("KeyedSeq");
    builder->add_member(0, "seq", factory->create_uint32_type());
    builder->add_member(1, "keyval", factory->create_uint32_type());
    builder->add_member(2, "baggage", factory->create_sequence_builder(factory->create_byte_type(), fast::BOUND_UNLIMITED)->build());
    return builder->build();
}

fast::DynamicType_ptr FastOctets() {
    fast::DynamicTypeBuilderFactory* factory = fast::DynamicTypeBuilderFactory::get_instance();
    fast::DynamicTypeBuilder_ptr builder = factory->create_struct_builder();
    builder->set_name("bench::Octets");
    builder->add_member(0, "data", factory->create_sequence_builder(factory->create_byte_type(), fast::BOUND_UNLIMITED)->build());
    return builder->build();
}

fast::DynamicType_ptr FastNested() {
    fast::DynamicTypeBuilderFactory* factory = fast::DynamicTypeBuilderFactory::get_instance();
    fast::DynamicTypeBuilder_ptr inner = factory->create_struct_builder();
    inner->set_name("bench::Inner");
    inner->add_member(0, "a", factory->create_int32_type());
    inner->add_member(1, "b", factory->create_float64_type());
    inner->add_member(2, "c", factory->create_int16_type());
    inner->add_member(3, "d", factory->create_byte_type());
    inner->add_member(4, "e", factory->create_int64_type());
    inner->add_member(5, "f", factory->create_float32_type());
    inner->add_member(6, "g", factory->create_uint32_type());
    inner->add_member(7, "h", factory->create_string_type(32));
    inner->add_member(8, "i", factory->create_bool_type());
    fast::DynamicType_ptr innerType = inner->build();
    fast::DynamicTypeBuilder_ptr outer = factory->create_struct_builder();
    outer->set_name("bench::Nested");
    for (uint32_t i = 0; i < 5; ++i) outer->add_member(i, "in" + std::to_string(i), innerType);
    for (uint32_t i = 0; i < 5; ++i) outer->add_member(5 + i, "x" + std::to_string(i), factory->create_int32_type());
    return outer->build();
}

// ---- payloads ----

std::vector<std::byte> OctetsPayload() {
    platform::DynamicData data(OurOctets());
    std::vector<std::byte> octets(OCTETS);
    for (size_t i = 0; i < OCTETS; ++i) octets[i] = static_cast<std::byte>(i * 7);
    data.LoanForWrite("data").AssignPrimitiveBytes(octets);
    return platform::Encode(data);
}

std::vector<std::byte> NestedPayload(const platform::TypePtr& type = OurNested(),
                                     platform::CdrVersion version = platform::CdrVersion::XCDR1) {
    platform::DynamicData data(type);
    for (uint32_t i = 0; i < 5; ++i) {
        platform::DataRef inner = data.LoanForWrite(i + 1);
        inner.Set("a", static_cast<int32_t>(i));
        inner.Set("b", 0.5 * i);
        inner.Set("c", static_cast<int16_t>(-i));
        inner.Set("d", static_cast<uint8_t>(i));
        inner.Set("e", int64_t{1} << (30 + i));
        inner.Set("f", 1.5f);
        inner.Set("g", uint32_t{7});
        inner.Set("h", "inner text");
        inner.Set("i", true);
        data.Set(6 + i, static_cast<int32_t>(100 + i));
    }
    return platform::Encode(data, version);
}

// ---- benchmark bodies ----

void Ours(benchmark::State& state, platform::TypePtr type, std::vector<std::byte> payload) {
    for (auto _ : state) {
        platform::DynamicData data = platform::Decode(type, payload);
        benchmark::DoNotOptimize(&data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}

// Like-for-like with Decode: a new dynamic-data object per sample, filled from the payload, then released.
void FastDds(benchmark::State& state, fast::DynamicType_ptr type, std::vector<std::byte> bytes) {
    fast::DynamicPubSubType pubSub(type);
    fast::DynamicDataFactory* factory = fast::DynamicDataFactory::get_instance();
    eprosima::fastrtps::rtps::SerializedPayload_t payload(static_cast<uint32_t>(bytes.size()));
    std::memcpy(payload.data, bytes.data(), bytes.size());
    payload.length = static_cast<uint32_t>(bytes.size());
    for (auto _ : state) {
        fast::DynamicData* data = factory->create_data(type);
        payload.pos = 0;
        if (!pubSub.deserialize(&payload, data)) {
            state.SkipWithError("Fast DDS refused the payload");
        }
        factory->delete_data(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Fast DDS's best case: one dynamic-data object created once and refilled for every sample.
void FastDdsReused(benchmark::State& state, fast::DynamicType_ptr type, std::vector<std::byte> bytes) {
    fast::DynamicPubSubType pubSub(type);
    fast::DynamicData* data = fast::DynamicDataFactory::get_instance()->create_data(type);
    eprosima::fastrtps::rtps::SerializedPayload_t payload(static_cast<uint32_t>(bytes.size()));
    std::memcpy(payload.data, bytes.data(), bytes.size());
    payload.length = static_cast<uint32_t>(bytes.size());
    for (auto _ : state) {
        payload.pos = 0;
        if (!pubSub.deserialize(&payload, data)) {
            state.SkipWithError("Fast DDS refused the payload");
        }
    }
    fast::DynamicDataFactory::get_instance()->delete_data(data);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The part of Decode that is not the codec's own work: copying the new sample from its default prototype.
void DefaultSample(benchmark::State& state, platform::TypePtr type) {
    const platform::DynamicData prototype(type);
    for (auto _ : state) {
        platform::DynamicData data(prototype);
        benchmark::DoNotOptimize(&data);
    }
}

void Memcpy(benchmark::State& state) {
    const std::vector<std::byte> payload = OctetsPayload();
    for (auto _ : state) {
        std::unique_ptr<std::byte[]> copy(new std::byte[OCTETS]);
        std::memcpy(copy.get(), payload.data() + 8, OCTETS);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OCTETS));
}

// Collects each run's time to print the ratios after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nRatios (same run):\n");
        for (const char* name : {"KeyedSeq", "Nested50", "Octets64K"}) {
            Ratio(name, "Fast DDS / ours", std::string("FastDds/") + name, std::string("Ours/") + name);
            Ratio(name, "Fast DDS reusing its data / ours", std::string("FastDdsReused/") + name,
                  std::string("Ours/") + name);
        }
        Ratio("Octets64K", "ours / memcpy", "Ours/Octets64K", "Memcpy/Octets64K");
        Ratio("Nested50", "default sample / ours", "DefaultSample/Nested50", "Ours/Nested50");
        Ratio("Nested50", "ours XCDR2 / ours XCDR1", "Ours/Nested50Xcdr2", "Ours/Nested50");
    }

private:
    void Ratio(const char* name, const char* label, const std::string& numerator,
               const std::string& denominator) const {
        const auto n = times_.find(numerator);
        const auto d = times_.find(denominator);
        if (n != times_.end() && d != times_.end() && d->second > 0) {
            std::printf("  %-10s %-34s %8.2f\n", name, label, n->second / d->second);
        }
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::byte> keyedSeq = recorded::ReadPayload("KeyedSeq_data_1.bin");
    benchmark::RegisterBenchmark("Ours/KeyedSeq", Ours, recorded::KeyedSeq(), keyedSeq);
    benchmark::RegisterBenchmark("FastDds/KeyedSeq", FastDds, FastKeyedSeq(), keyedSeq);
    benchmark::RegisterBenchmark("FastDdsReused/KeyedSeq", FastDdsReused, FastKeyedSeq(), keyedSeq);
    benchmark::RegisterBenchmark("Ours/Nested50", Ours, OurNested(), NestedPayload());
    benchmark::RegisterBenchmark("FastDds/Nested50", FastDds, FastNested(), NestedPayload());
    benchmark::RegisterBenchmark("FastDdsReused/Nested50", FastDdsReused, FastNested(), NestedPayload());
    benchmark::RegisterBenchmark("DefaultSample/Nested50", DefaultSample, OurNested());
    const platform::TypePtr delimited =
        OurNested(platform::Extensibility::APPENDABLE, platform::Extensibility::MUTABLE);
    benchmark::RegisterBenchmark("Ours/Nested50Xcdr2", Ours, delimited,
                                 NestedPayload(delimited, platform::CdrVersion::XCDR2));
    benchmark::RegisterBenchmark("Ours/Octets64K", Ours, OurOctets(), OctetsPayload());
    benchmark::RegisterBenchmark("FastDds/Octets64K", FastDds, FastOctets(), OctetsPayload());
    benchmark::RegisterBenchmark("FastDdsReused/Octets64K", FastDdsReused, FastOctets(), OctetsPayload());
    benchmark::RegisterBenchmark("Memcpy/Octets64K", Memcpy);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
