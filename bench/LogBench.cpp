// Cost of a record below the active level, as hot paths write them per sample: the engine's macros against
// boost.log's own filtered record (the reference), and a written record for scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Logger.h"

namespace {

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
    std::filesystem::current_path(dir);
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

BENCHMARK_MAIN();
