// Cost of a record below the active level, as hot paths write them per sample: the engine's macros against
// boost.log's own filtered record (the reference), and a written record for scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Logger.h"

namespace {

std::filesystem::path s_scratch;

// Sets the log up at info in a scratch directory that is also the working directory.
void SetUpLog() {
    static bool done = false;
    if (done) {
        return;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "zendrix-logbench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::abort();
    }
    s_scratch = dir;
    std::filesystem::current_path(s_scratch);
    Zendrix::LoggerConfiguration config;
    config.verbosity = Zendrix::info;
    config.maxFileSize = 1 << 20;
    config.maxFiles = 2;
    Logger::Init(config);
    done = true;
}

void FilteredRecordEngineMacro(benchmark::State& state) {
    SetUpLog();
    int64_t i = 0;
    for (auto _ : state) {
        ZLOG_DEBUG << "sample " << ++i << " of topic " << "Square" << " value " << 3.25;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FilteredRecordEngineMacro);

void FilteredRecordBoostTrivial(benchmark::State& state) {
    SetUpLog();
    int64_t i = 0;
    for (auto _ : state) {
        BOOST_LOG_TRIVIAL(debug) << "sample " << ++i << " of topic " << "Square" << " value " << 3.25;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FilteredRecordBoostTrivial);

void WrittenRecord(benchmark::State& state) {
    SetUpLog();
    int64_t i = 0;
    for (auto _ : state) {
        ZLOG_INFO << "sample " << ++i << " of topic " << "Square" << " value " << 3.25;
    }
}
BENCHMARK(WrittenRecord);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!s_scratch.empty()) {
        // Close the log file before its directory goes, or it would be collected into it again at exit.
        Zendrix::LoggerConfiguration parked;
        parked.verbosity = static_cast<Zendrix::LogSeverityLevel>(Zendrix::fatal + 1);
        parked.path = std::filesystem::temp_directory_path().string();
        Logger::Init(parked);
        std::filesystem::current_path(parked.path);
        std::filesystem::remove_all(s_scratch);
    }
    return 0;
}
