// Cost of building one sample in dynamic data, as a decoder does once per received sample, against references
// measured in the same run: Fast DDS 2.9's own dynamic data for a 50-member structure, and a plain allocation plus
// memcpy for a 64 KiB octet sequence.
#include "platform/data/DynamicData.h"

#include <benchmark/benchmark.h>
#include <fastrtps/types/DynamicDataFactory.h>
#include <fastrtps/types/DynamicTypeBuilderFactory.h>
#include <fastrtps/types/DynamicTypeBuilderPtr.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Shared by both structure benchmarks, so that they build and fill the same number of INT32
// members.
constexpr uint32_t MEMBERS = 50;
constexpr size_t OCTETS = 65536;

platform::TypePtr OurStruct() {
    std::vector<platform::StructMember> members;
    for (uint32_t i = 0; i < MEMBERS; ++i) {
        members.push_back({"m" + std::to_string(i), platform::MakePrimitive(platform::TypeKind::INT32)});
    }
    return platform::MakeStruct("bench::Flat50", nullptr, std::move(members));
}

// The type is built once before the timed loop; each iteration then pays for constructing,
// filling, reading and destroying one sample.
void OurFlatStruct(benchmark::State& state) {
    const platform::TypePtr type = OurStruct();
    for (auto _ : state) {
        platform::DynamicData data(type);
        // Ids run from 1 to 50 here and each member gets its own id as value, so the read below
        // should give 50.
        for (uint32_t i = 1; i <= MEMBERS; ++i) data.Set(i, static_cast<int32_t>(i));
        benchmark::DoNotOptimize(data.Get<int32_t>(MEMBERS));
    }
}
BENCHMARK(OurFlatStruct);

void FastDdsFlatStructReference(benchmark::State& state) {
    using namespace eprosima::fastrtps::types;
    DynamicTypeBuilderFactory* factory = DynamicTypeBuilderFactory::get_instance();
    DynamicTypeBuilder_ptr builder = factory->create_struct_builder();
    builder->set_name("bench::Flat50");
    // Ids are given explicitly from 0 to 49, one lower than in OurFlatStruct.
    for (uint32_t i = 0; i < MEMBERS; ++i) builder->add_member(i, "m" + std::to_string(i), factory->create_int32_type());
    DynamicType_ptr type = builder->build();
    for (auto _ : state) {
        DynamicData* data = DynamicDataFactory::get_instance()->create_data(type);
        // The value is i + 1, so id 0 gets 1 and id 49 gets 50, the same values as in
        // OurFlatStruct.
        for (uint32_t i = 0; i < MEMBERS; ++i) data->set_int32_value(static_cast<int32_t>(i + 1), i);
        benchmark::DoNotOptimize(data->get_int32_value(MEMBERS - 1));
        // create_data hands out a raw pointer that must be given back in every iteration, or the
        // samples would pile up. Its cost is timed, as the destructor is in OurFlatStruct.
        DynamicDataFactory::get_instance()->delete_data(data);
    }
}
BENCHMARK(FastDdsFlatStructReference);

void OurOctetSequence64K(benchmark::State& state) {
    const platform::TypePtr type = platform::MakeSequence(platform::MakePrimitive(platform::TypeKind::BYTE));
    // Filled before the loop, so preparing the source bytes is not timed.
    const std::vector<std::byte> payload(OCTETS, std::byte{0x5A});
    for (auto _ : state) {
        platform::DynamicData data(type);
        data.AssignPrimitiveBytes(payload);
        benchmark::DoNotOptimize(data.PrimitiveElements<uint8_t>().data());
    }
    // Counts 65536 bytes per iteration, which lets the library report a throughput comparable with
    // the memcpy reference.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OCTETS));
}
BENCHMARK(OurOctetSequence64K);

void MemcpyOctets64KReference(benchmark::State& state) {
    const std::vector<std::byte> payload(OCTETS, std::byte{0x5A});
    for (auto _ : state) {
        // Plain new[] leaves the bytes uninitialized; std::make_unique would zero them first and
        // add a second 64 KiB write to the reference.
        std::unique_ptr<std::byte[]> copy(new std::byte[OCTETS]);
        std::memcpy(copy.get(), payload.data(), OCTETS);
        benchmark::DoNotOptimize(copy.get());
        // With the pointer escaped above, this makes the compiler treat the copied bytes as
        // observed, so it can't drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OCTETS));
}
BENCHMARK(MemcpyOctets64KReference);

} // namespace

BENCHMARK_MAIN();
