// Live monitoring speed: the engine in ACTIVE_STATIC_MONITORING against a plain Fast DDS reader
// (PlainFastDdsReader, built beside this program), each reading the same Cyclone DDS `ddsperf pub` stream of
// KeyedSeq samples in turn, reliably and best effort. For each it prints the samples received, the gaps in their
// sequence numbers (lost samples), the rate from the first to the last sample, and the engine's rate as a ratio of
// the plain reader's in the same run.
//
// It starts DDS participants: run it only inside a private network namespace with nothing but lo up, for example
//   unshare -n sh -c 'ip link set lo up && build/bench/ActiveMonitoringBench'
// (bench/active_monitoring.sh does that). Options:
//   --seconds N        how long ddsperf publishes to the matched reader in each run (default 10; 60 for a long
//                      reliable run)
//   --rate R           ddsperf's rate in samples/s for the best-effort runs (default 50000)
//   --reliable-rate R  ddsperf's rate for the reliable runs (default inf: as fast as the readers acknowledge)
//   --size S           ddsperf's sample size in bytes (default 100)
//   --threads N        the engine's thread pool size (default 1)
//   --only reliable|best-effort
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineListener.h"
#include "Orvanta.h"
#include "support/PeerProcess.h"

using namespace Zendrix;
using testing_support::OnlyLoopbackIsUp;
using testing_support::PeerProcess;
namespace fs = std::filesystem;

namespace {

constexpr int DISCOVERY_SECONDS = 6;

struct Options {
    int seconds = 10;
    std::string rate = "50000";
    std::string reliableRate = "inf";
    std::string size = "100";
    uint64_t threads = 1;
    std::string only;
};

struct Result {
    uint64_t received = 0;
    uint64_t lost = 0;
    double seconds = 0;
    double Rate() const { return seconds > 0 ? static_cast<double>(received) / seconds : 0; }
};

// Counts the user samples handed to the listener and the gaps in their "seq" members (one ddsperf writer, one key).
class CountingListener : public EngineListener {
public:
    void OnUserDataJson(const std::string& json) override {
        const size_t member = json.find("\"seq\":");
        if (member == std::string::npos) {
            return;
        }
        const uint64_t seq = std::strtoull(json.c_str() + member + 6, nullptr, 10);
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        if (seq == 0) {
            return; // a key-only sample of an unregistered instance
        }
        if (m_result.received == 0) {
            m_first = now;
        } else if (seq > m_lastSeq + 1) {
            m_result.lost += seq - m_lastSeq - 1;
        }
        m_last = now;
        m_lastSeq = seq;
        ++m_result.received;
    }

    Result Current() {
        std::lock_guard lock(m_mutex);
        Result result = m_result;
        result.seconds = std::chrono::duration<double>(m_last - m_first).count();
        return result;
    }

private:
    std::mutex m_mutex;
    Result m_result;
    uint64_t m_lastSeq = 0;
    std::chrono::steady_clock::time_point m_first;
    std::chrono::steady_clock::time_point m_last;
};

std::vector<std::string> DdsperfArguments(const Options& options, bool reliable, int domain) {
    // ddsperf's -Qminmatch counts ddsperf peers only: it starts at once, and the readers count from their first
    // sample. Without multicast on lo, it finds a reader by probing its ports, which takes a few seconds.
    std::vector<std::string> arguments{"ddsperf", "-i", std::to_string(domain), "-D",
                                       std::to_string(options.seconds + DISCOVERY_SECONDS)};
    if (reliable) {
        arguments.insert(arguments.end(), {"-k", "all"});
    } else {
        arguments.push_back("-u");
    }
    arguments.insert(arguments.end(),
                     {"pub", reliable ? options.reliableRate : options.rate, "size", options.size});
    return arguments;
}

// Runs ddsperf until it ends by itself; throws when it fails.
void Publish(const Options& options, bool reliable, int domain) {
    PeerProcess ddsperf(DdsperfArguments(options, reliable, domain), options.seconds + DISCOVERY_SECONDS + 30);
    const int status = ddsperf.Wait();
    if (status != 0) {
        throw std::runtime_error("ddsperf ended with status " + std::to_string(status) + ": " + ddsperf.Output());
    }
}

Result RunPlainReader(const Options& options, bool reliable, int domain, const fs::path& readerProgram) {
    PeerProcess reader({readerProgram.string(), std::to_string(domain), reliable ? "reliable" : "best-effort"},
                       options.seconds + 60);
    for (int attempt = 0; attempt < 100 && reader.Output().find("ready") == std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Publish(options, reliable, domain);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the last samples in flight
    reader.Stop();
    const std::string output = reader.Output();
    const size_t line = output.find("received ");
    if (line == std::string::npos) {
        throw std::runtime_error("The plain reader printed no result: " + output);
    }
    Result result;
    std::string word;
    std::istringstream(output.substr(line)) >> word >> result.received >> word >> result.lost >> word >>
        result.seconds;
    return result;
}

Result RunEngine(const Options& options, bool reliable, int domain) {
    const fs::path data(ZENDRIX_TEST_DATA_DIR);
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::ACTIVE_STATIC_MONITORING;
    configuration.threadPoolSize = options.threads;
    configuration.ddsConfigurationFilesPath = {(data / "xml" / "ddsperf" / "ddsperf_types.xml").string(),
                                              (data / "active" / "ddsperf_bench_participant.xml").string()};
    configuration.domainParticipantName =
        reliable ? "BenchParticipants::Reliable" : "BenchParticipants::BestEffort";
    configuration.domainId = domain;
    configuration.enableJsonOutput = true;

    CountingListener listener;
    Orvanta engine;
    engine.Init(configuration);
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();
    Publish(options, reliable, domain);
    // The engine may still work through what it received: wait until nothing arrives for a second.
    uint64_t seen = listener.Current().received;
    for (int second = 0; second < 60; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t now = listener.Current().received;
        if (now == seen) {
            break;
        }
        seen = now;
    }
    engine.Shutdown();
    return listener.Current();
}

void Print(const char* mode, const char* reader, const Result& result, double reference) {
    std::printf("%-12s %-10s %10llu %8llu %9.3f %11.0f", mode, reader, static_cast<unsigned long long>(result.received),
                static_cast<unsigned long long>(result.lost), result.seconds, result.Rate());
    if (reference > 0) {
        std::printf(" %7.3f", result.Rate() / reference);
    }
    std::printf("\n");
    std::fflush(stdout);
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            throw std::runtime_error("Option " + name + " needs a value");
        }
        const std::string value = argv[++i];
        if (name == "--seconds") {
            options.seconds = std::stoi(value);
        } else if (name == "--rate") {
            options.rate = value;
        } else if (name == "--reliable-rate") {
            options.reliableRate = value;
        } else if (name == "--size") {
            options.size = value;
        } else if (name == "--threads") {
            options.threads = std::stoull(value);
        } else if (name == "--only" && (value == "reliable" || value == "best-effort")) {
            options.only = value;
        } else {
            throw std::runtime_error("Unknown option or value: " + name + " " + value);
        }
    }
    if (options.seconds < 1 || options.seconds > 3600) {
        throw std::runtime_error("--seconds must be between 1 and 3600");
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = Parse(argc, argv);
        if (!OnlyLoopbackIsUp()) {
            std::fprintf(stderr, "ActiveMonitoringBench starts DDS participants: run it inside a private network "
                                 "namespace with nothing but lo up: unshare -n sh -c 'ip link set lo up && %s'\n",
                         argv[0]);
            return 2;
        }
        const fs::path readerProgram = fs::canonical("/proc/self/exe").parent_path() / "PlainFastDdsReader";
        char logDirectory[] = "/tmp/zendrix-bench-XXXXXX";
        if (mkdtemp(logDirectory) == nullptr) {
            throw std::runtime_error("Cannot create a log directory");
        }
        FactoryConfiguration factory;
        factory.loggerConfiguration.verbosity = warning;
        factory.loggerConfiguration.path = logDirectory;
        Orvanta::SetFactoryConfiguration(factory);

        std::printf("ddsperf KeyedSeq, size %s, %d s per run, engine thread pool %llu\n", options.size.c_str(),
                    options.seconds, static_cast<unsigned long long>(options.threads));
        std::printf("%-12s %-10s %10s %8s %9s %11s %7s\n", "mode", "reader", "received", "lost", "seconds",
                    "samples/s", "ratio");
        int domain = 60;
        for (const bool reliable : {true, false}) {
            if (!options.only.empty() && (options.only == "reliable") != reliable) {
                continue;
            }
            const char* mode = reliable ? "reliable" : "best-effort";
            const Result plain = RunPlainReader(options, reliable, domain++, readerProgram);
            Print(mode, "plain", plain, 0);
            const Result engine = RunEngine(options, reliable, domain++);
            Print(mode, "engine", engine, plain.Rate());
        }
        Orvanta::FinalizeFactory();
        fs::remove_all(logDirectory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ActiveMonitoringBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
