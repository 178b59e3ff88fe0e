// Loading DDS-XML types into the document store against plain pugixml parsing of the same text. Type loading
// must stay linear: the ratio should stay near a small constant as the documents grow.
#include "platform/xml/QosProvider.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <string>

namespace {

// `count` types in modules of 100: per module a constant, an enum, a typedef, a union and structs that refer to
// types of their own and of the previous module.
std::string ManyTypes(int count) {
    std::string text = "<types>\n";
    int written = 0;
    for (int module = 0; written < count; ++module) {
        const std::string m = std::to_string(module);
        text += "<module name=\"m" + m + "\">\n<const name=\"LEN\" type=\"int32\" value=\"" +
                std::to_string(8 + module) + "\"/>\n";
        text +=
            "<enum name=\"E\"><enumerator name=\"A\"/><enumerator name=\"B\" value=\"5\"/><enumerator name=\"C\"/></enum>\n";
        text += "<typedef name=\"Name\" type=\"string\" stringMaxLength=\"LEN\"/>\n";
        text +=
            "<union name=\"U\"><discriminator type=\"nonBasic\" nonBasicTypeName=\"E\"/>"
            "<case><caseDiscriminator value=\"A\"/><member name=\"a\" type=\"int32\"/></case>"
            "<case><caseDiscriminator value=\"(B)\"/><member name=\"b\" type=\"nonBasic\" nonBasicTypeName=\"Name\"/></case>"
            "<case><caseDiscriminator value=\"default\"/><member name=\"c\" type=\"float64\"/></case></union>\n";
        written += 3;
        for (int i = 0; i < 97 && written < count; ++i, ++written) {
            const std::string previous = i == 0 ? (module == 0 ? "E" : "::m" + std::to_string(module - 1) + "::S0")
                                                : "S" + std::to_string(i - 1);
            text += "<struct name=\"S" + std::to_string(i) + "\"" + (i % 3 == 0 ? " extensibility=\"final\"" : "") +
                    ">"
                    "<member name=\"id\" type=\"uint32\" key=\"true\"/>"
                    "<member name=\"name\" type=\"nonBasic\" nonBasicTypeName=\"Name\"/>"
                    "<member name=\"prev\" type=\"nonBasic\" nonBasicTypeName=\"" +
                    previous +
                    "\"/>"
                    "<member name=\"values\" type=\"float32\" sequenceMaxLength=\"LEN\"/>"
                    "<member name=\"grid\" type=\"int16\" arrayDimensions=\"2,LEN\"/>"
                    "<member name=\"u\" type=\"nonBasic\" nonBasicTypeName=\"U\" optional=\"true\"/>"
                    "<member name=\"flag\" type=\"boolean\"/><member name=\"stamp\" type=\"int64\"/>"
                    "</struct>\n";
        }
        text += "</module>\n";
    }
    return text + "</types>\n";
}

std::string WideStruct(int count) {
    const char* types[] = {"int32", "float64", "uint16", "boolean", "int64"};
    std::string text = "<types>\n<const name=\"LEN\" type=\"int32\" value=\"16\"/>\n<struct name=\"Wide\">\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = "member_" + std::to_string(i);
        if (i % 10 == 0) {
            text += "<member name=\"" + name + "\" type=\"string\" stringMaxLength=\"LEN\"/>\n";
        } else {
            text += "<member name=\"" + name + "\" type=\"" + types[i % 5] + "\"/>\n";
        }
    }
    return text + "</struct>\n</types>\n";
}

void LoadAgainstParse(benchmark::State& state, const std::string& text) {
    using Clock = std::chrono::steady_clock;
    Clock::duration load{};
    Clock::duration parse{};
    for (auto _ : state) {
        const auto start = Clock::now();
        platform::QosProvider provider;
        provider.SetProviderParams({{text}, {}});
        const auto loaded = Clock::now();
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
        const auto parsed = Clock::now();
        load += loaded - start;
        parse += parsed - loaded;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["load_us"] = std::chrono::duration<double, std::micro>(load).count() / iterations;
    state.counters["parse_us"] = std::chrono::duration<double, std::micro>(parse).count() / iterations;
    state.counters["load_to_parse_ratio"] =
        std::chrono::duration<double>(load).count() / std::chrono::duration<double>(parse).count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The argument is the number of types; 2,000 is the reference size, the others show that the cost grows linearly.
void BM_ManyTypes(benchmark::State& state) {
    const std::string text = ManyTypes(static_cast<int>(state.range(0)));
    LoadAgainstParse(state, text);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyTypes)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The argument is the number of members of one struct; 5,000 is the reference size.
void BM_WideStruct(benchmark::State& state) {
    const std::string text = WideStruct(static_cast<int>(state.range(0)));
    LoadAgainstParse(state, text);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WideStruct)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Empty provider: the fixed cost of every load (the built-in QoS profiles), for reading the two ratios above.
void BM_EmptyProvider(benchmark::State& state) {
    for (auto _ : state) {
        platform::QosProvider provider;
        benchmark::DoNotOptimize(provider);
    }
}
BENCHMARK(BM_EmptyProvider)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
