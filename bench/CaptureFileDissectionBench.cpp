// RECORD_DISSECTION of recorded capture files through the public class: each file given is dissected with a
// blocking DissectRecordingFile call, JSON to a listener, with one, two and four pool threads, with and without the
// flat map, REPETITIONS times each. Every run is listed with the user samples it delivered and the samples its file
// summary counts as dropped; then, per file, the samples per second of each pool size and their ratio to one thread
// measured in the same run.
//
// Usage: CaptureFileDissectionBench FILE.pcap... [benchmark flags]. The files are ddsperf KeyedSeq captures (the
// types of tests/data/xml/ddsperf); record one with `ddsperf pub 20000Hz size 100` and `ddsperf sub`
// under tcpdump on lo in a private network namespace. Set ZENDRIX_BENCH_LIBRARY_NOTE to a label to print it over
// the tables (useful when the program is run against two builds of the shared library with LD_LIBRARY_PATH).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "EngineListener.h"
#include "Orvanta.h"

namespace {

constexpr int REPETITIONS = 3;

std::vector<std::string> s_captures;
std::filesystem::path s_scratch;

struct RunResult {
    std::string name;
    size_t delivered = 0;
    std::string dropped; // as the file's summary says it, "?" when the summary was not found
    double seconds = 0;
};
std::vector<RunResult> s_runs;

class CountingListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string& json) override { bytes += json.size(), ++samples; }
    void OnUserDataMap(const std::map<std::string, std::string>& values) override { entries += values.size(); }
    std::atomic<size_t> samples{0};
    std::atomic<size_t> bytes{0};
    std::atomic<size_t> entries{0};
};

// The dropped counts of the "Dissected PATH: N user samples, M dropped" lines of the log, in the order written (the
// log is written behind the engine's back: read it once the factory is finalized).
std::vector<std::string> DroppedCountsInLog() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(s_scratch)) {
        if (entry.path().filename().string().rfind("Zendrix.OrvantaLog_", 0) == 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.stem().string().substr(std::strlen("Zendrix.OrvantaLog_"))) <
               std::stoi(b.stem().string().substr(std::strlen("Zendrix.OrvantaLog_")));
    });
    std::vector<std::string> dropped;
    for (const auto& file : files) {
        std::ifstream log(file);
        for (std::string line; std::getline(log, line);) {
            const size_t at = line.find("] Dissected ");
            const size_t samples = at == std::string::npos ? at : line.find(" user samples, ", at);
            if (samples != std::string::npos) {
                const size_t number = samples + std::strlen(" user samples, ");
                dropped.push_back(line.substr(number, line.find(" dropped", number) - number));
            }
        }
    }
    return dropped;
}

std::string RunName(int64_t capture, int64_t threads, int64_t map) {
    return "capture:" + std::to_string(capture) + "/threads:" + std::to_string(threads) + "/map:" + std::to_string(map);
}

// Arguments: capture index, pool threads, flat map (0: JSON only, 1: JSON and map).
void Dissection(benchmark::State& state) {
    const std::string& capture = s_captures[static_cast<size_t>(state.range(0))];
    const bool map = state.range(2) != 0;
    size_t samples = 0;
    for (auto _ : state) {
        Zendrix::EngineConfiguration configuration;
        configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = static_cast<uint64_t>(state.range(1));
        configuration.enableJsonOutput = true;
        configuration.enableMapOutput = map;
        configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) +
                                                   "/xml/ddsperf/ddsperf_types.xml"};
        CountingListener listener;
        Zendrix::Orvanta engine;
        engine.Init(configuration);
        engine.BindListener(&listener, map ? Zendrix::ON_USER_DATA_JSON | Zendrix::ON_USER_DATA_MAP
                                           : Zendrix::ON_USER_DATA_JSON);
        engine.Run();
        const auto start = std::chrono::steady_clock::now();
        engine.DissectRecordingFile(capture, true);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        engine.Shutdown();
        samples += listener.samples;
        s_runs.push_back(RunResult{RunName(state.range(0), state.range(1), state.range(2)), listener.samples, "?",
                                   seconds});
    }
    state.SetItemsProcessed(static_cast<int64_t>(samples));
}

void PrintTables() {
    if (const char* note = std::getenv("ZENDRIX_BENCH_LIBRARY_NOTE")) {
        std::printf("\nlibrary: %s\n", note);
    }
    std::printf("\n%-28s %10s %10s %12s\n", "run", "delivered", "dropped", "samples/s");
    std::map<std::string, std::pair<double, size_t>> perBenchmark; // seconds, samples
    for (const RunResult& run : s_runs) {
        std::printf("%-28s %10zu %10s %12.0f\n", run.name.c_str(), run.delivered, run.dropped.c_str(),
                    static_cast<double>(run.delivered) / run.seconds);
        perBenchmark[run.name].first += run.seconds;
        perBenchmark[run.name].second += run.delivered;
    }
    for (size_t c = 0; c < s_captures.size(); ++c) {
        std::printf("\n%s\n%-24s %12s %12s\n", s_captures[c].c_str(), "pool, output", "samples/s", "x pool 1");
        for (const int map : {0, 1}) {
            const auto rate = [&](int threads) {
                const auto found = perBenchmark.find(RunName(static_cast<int64_t>(c), threads, map));
                return found == perBenchmark.end() ? 0.0
                                                   : static_cast<double>(found->second.second) / found->second.first;
            };
            for (const int threads : {1, 2, 4}) {
                const std::string label = std::to_string(threads) + (map ? ", JSON and map" : ", JSON");
                std::printf("%-24s %12.0f %12.2f\n", label.c_str(), rate(threads),
                            rate(1) > 0 ? rate(threads) / rate(1) : 0.0);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        s_captures.push_back(std::filesystem::absolute(argv[i]).string());
    }
    if (s_captures.empty()) {
        std::fprintf(stderr, "usage: %s FILE.pcap... [benchmark flags]\n", argv[0]);
        return 2;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "zendrix-capturefilebench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    s_scratch = dir;
    std::filesystem::current_path(s_scratch); // where the log file is written until it is collected
    Zendrix::FactoryConfiguration factory;
    factory.loggerConfiguration.verbosity = Zendrix::info; // the file summaries
    factory.loggerConfiguration.path = s_scratch.string();
    Zendrix::Orvanta::SetFactoryConfiguration(factory);
    benchmark::RegisterBenchmark("Dissection", Dissection)
        ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int64_t>(s_captures.size()) - 1, 1), {1, 2, 4},
                       {0, 1}})
        ->ArgNames({"capture", "threads", "map"})
        ->UseManualTime()
        ->Iterations(REPETITIONS)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Zendrix::Orvanta::FinalizeFactory();
    const std::vector<std::string> dropped = DroppedCountsInLog();
    for (size_t run = 0; run < s_runs.size() && run < dropped.size(); ++run) {
        s_runs[run].dropped = dropped[run];
    }
    PrintTables();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(s_scratch);
    return 0;
}
