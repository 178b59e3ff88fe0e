// What a sample costs whose type declares more than its payload holds: the recorded 16-byte ddsperf KeyedSeq
// payload decoded as KeyedSeq with its octet member declared as an array of 2147483647 octets (as one-text formats
// keep it one column). The decoder refuses it before the declared storage is allocated; the figures are the time
// of one refusal against decoding the same bytes as the real KeyedSeq (a sequence) in the same run, and how much
// the process's peak resident memory grew while refusing.
#include "platform/cdr/Cdr.h"
#include "platform/types/DynamicType.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

using platform::MakePrimitive;
using platform::TypeKind;

platform::TypePtr KeyedSeq(bool declaredArray) {
    const platform::TypePtr octet = MakePrimitive(TypeKind::BYTE);
    const platform::TypePtr baggage =
        declaredArray ? platform::MakeArray(octet, {2147483647}) : platform::MakeSequence(octet);
    return platform::MakeStruct("KeyedSeq", nullptr,
                                {{"seq", MakePrimitive(TypeKind::UINT32)},
                                 {.name = "keyval", .type = MakePrimitive(TypeKind::UINT32), .isKey = true},
                                 {"baggage", baggage}},
                                platform::Extensibility::FINAL);
}

// XCDR1 little endian: seq 7, keyval 0, no baggage.
const std::vector<std::byte> PAYLOAD = [] {
    const unsigned char bytes[] = {0x00, 0x01, 0x00, 0x00, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::byte> payload;
    for (const unsigned char b : bytes)
        payload.push_back(std::byte{b});
    return payload;
}();

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RefusedDeclaredSize(benchmark::State& state) {
    const platform::TypePtr declared = KeyedSeq(true);
    const platform::TypePtr reference = KeyedSeq(false);
    const double peakBefore = PeakMiB();
    double refusedSeconds = 0;
    double referenceSeconds = 0;
    size_t refused = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        try {
            benchmark::DoNotOptimize(platform::Decode(declared, PAYLOAD));
        } catch (const std::runtime_error&) {
            ++refused;
        }
        auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(platform::Decode(reference, PAYLOAD));
        auto end = std::chrono::steady_clock::now();
        refusedSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["refused"] = static_cast<double>(refused) / iterations; // 1: every sample refused
    state.counters["refused_us"] = 1e6 * refusedSeconds / iterations;
    state.counters["reference_us"] = 1e6 * referenceSeconds / iterations;
    state.counters["refused_to_reference"] = refusedSeconds / referenceSeconds;
    state.counters["peak_MiB"] = PeakMiB();
    state.counters["peak_growth_MiB"] = PeakMiB() - peakBefore;
}
BENCHMARK(BM_RefusedDeclaredSize)->Iterations(1000);

} // namespace

BENCHMARK_MAIN();
