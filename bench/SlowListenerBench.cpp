// Live monitoring with a listener slower than the stream: the engine (ACTIVE_STATIC_MONITORING or
// ACTIVE_DYNAMIC_MONITORING) reads a Cyclone DDS `ddsperf pub` stream of 100-byte KeyedSeq samples while its JSON
// listener spends a fixed time on each sample. It prints, per second, the listener calls and the resident memory,
// then one summary line of key=value figures:
//   written      the samples the writer sent from the first delivered one to the last (KeyedSeq's "seq" range)
//   delivered    listener calls during the flow and after it, before Shutdown; replayed: calls inside Shutdown
//   missing      sequence numbers of that range the listener never saw
//   reported     the samples the engine's log reports lost ("... samples lost in total (...)" at Shutdown)
//   idle_seconds seconds without a call between the flow's first second and the writer's end
//   calls_per_s  the mean calls per second over that time; capacity: what the listener's work allows (1e6/work_us)
//   peak_rss_mb, rss_slope_mb_per_s (the last 10 s of the flow), shutdown_s
// It links the library only through its public class, so the same program measures another build of the library
// (LD_LIBRARY_PATH), for figures before and after a change.
//
// It starts DDS participants: run it only inside a private network namespace with nothing but lo up
// (bench/slow_listener.sh does that). Options:
//   --mode static|dynamic   --reliability reliable|best-effort   --threads N (pool size, default 1)
//   --seconds N (default 15)   --rate R (best effort, default 50000)   --work-us U (default 50)   --domain D
//   --shutdown-at S         shut down at second S, under the stream (written then counts up to the last delivered)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineListener.h"
#include "Orvanta.h"
#include "support/PeerProcess.h"
#include "support/ProcessStatus.h"

using namespace Zendrix;
using testing_support::OnlyLoopbackIsUp;
using testing_support::PeerProcess;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// ddsperf waits for its own subscriber to match, then writes; our reader finds it by probing ports meanwhile.
constexpr int DISCOVERY_SECONDS = 6;

struct Options {
    bool dynamic = false;
    bool reliable = true;
    uint64_t threads = 1;
    int seconds = 15;
    std::string rate = "50000";
    int workMicroseconds = 50;
    int domain = 70;
    int shutdownAt = 0; // the second at which to shut down under the stream; 0: after the flow
};

// Spends the configured work on each user sample and records its "seq".
class SlowListener : public EngineListener {
public:
    explicit SlowListener(int workMicroseconds) : m_work(std::chrono::microseconds(workMicroseconds)) {}

    void OnUserDataJson(const std::string& json) override {
        const auto start = Clock::now();
        const size_t member = json.find("\"seq\":");
        if (member != std::string::npos) {
            const uint64_t seq = std::strtoull(json.c_str() + member + 6, nullptr, 10);
            std::lock_guard lock(m_mutex);
            m_seqs.push_back(seq);
        }
        m_calls.fetch_add(1, std::memory_order_relaxed);
        while (Clock::now() - start < m_work) {
        }
    }

    uint64_t Calls() const { return m_calls.load(std::memory_order_relaxed); }
    std::vector<uint64_t> Seqs() {
        std::lock_guard lock(m_mutex);
        return m_seqs;
    }

private:
    std::chrono::nanoseconds m_work;
    std::atomic<uint64_t> m_calls{0};
    std::mutex m_mutex;
    std::vector<uint64_t> m_seqs;
};

// Least-squares slope of the values over their indexes (one per second).
double Slope(const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    if (values.size() < 2) {
        return 0;
    }
    const double meanX = (n - 1) / 2;
    const double meanY = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double numerator = 0;
    double denominator = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        numerator += (static_cast<double>(i) - meanX) * (values[i] - meanY);
        denominator += (static_cast<double>(i) - meanX) * (static_cast<double>(i) - meanX);
    }
    return numerator / denominator;
}

// The sum of the totals of the engine's "DataReader NAME: M samples lost in total (...)" lines.
uint64_t ReportedLoss(const fs::path& logDirectory) {
    uint64_t total = 0;
    const std::regex line(R"(DataReader \S+: (\d+) samples lost in total)");
    for (const auto& entry : fs::recursive_directory_iterator(logDirectory)) {
        std::ifstream file(entry.path());
        std::string text;
        while (std::getline(file, text)) {
            std::smatch match;
            if (std::regex_search(text, match, line)) {
                total += std::stoull(match[1]);
            }
        }
    }
    return total;
}

EngineConfiguration Configuration(const Options& options) {
    const fs::path data(ZENDRIX_TEST_DATA_DIR);
    EngineConfiguration configuration;
    configuration.threadPoolSize = options.threads;
    configuration.domainId = options.domain;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {(data / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    if (options.dynamic) {
        // The readers of discovered topics take the default reader QoS: best effort, the last sample.
        configuration.engineOperationMode = EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
        configuration.ddsConfigurationFilesPath.push_back((data / "active" / "ddsperf_participant.xml").string());
        configuration.domainParticipantName = "PerfParticipants::DiscoveryMonitor";
    } else {
        configuration.engineOperationMode = EngineOperationMode::ACTIVE_STATIC_MONITORING;
        configuration.ddsConfigurationFilesPath.push_back((data / "active" / "ddsperf_bench_participant.xml").string());
        configuration.domainParticipantName =
            options.reliable ? "BenchParticipants::Reliable" : "BenchParticipants::BestEffort";
    }
    return configuration;
}

std::vector<std::string> Ddsperf(const Options& options, const std::vector<std::string>& role) {
    std::vector<std::string> arguments{"ddsperf", "-i", std::to_string(options.domain), "-D",
                                       std::to_string(options.seconds + DISCOVERY_SECONDS)};
    if (options.reliable) {
        arguments.insert(arguments.end(), {"-k", "all"});
    } else {
        arguments.push_back("-u");
    }
    arguments.insert(arguments.end(), role.begin(), role.end());
    return arguments;
}

void Run(const Options& options, const fs::path& logDirectory) {
    SlowListener listener(options.workMicroseconds);
    Orvanta engine;
    engine.Init(Configuration(options));
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();

    PeerProcess subscriber(Ddsperf(options, {"sub"}), options.seconds + DISCOVERY_SECONDS + 20);
    PeerProcess publisher(Ddsperf(options, {"-Qminmatch:1", "-Qinitwait:5", "pub",
                                            options.reliable ? "inf" : options.rate, "size", "100"}),
                          options.seconds + DISCOVERY_SECONDS + 20);

    // One row per second until the writer ends (ddsperf's -D counts from its start), then until the listener has had
    // nothing for a second.
    std::printf("%6s %8s %8s\n", "second", "calls", "rss_mb");
    const int flowEnd = options.seconds + DISCOVERY_SECONDS;
    std::vector<uint64_t> callsPerSecond;
    std::vector<double> rss;
    uint64_t lastCalls = 0;
    const auto start = Clock::now();
    for (int second = 1; second < flowEnd + 60; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        const uint64_t calls = listener.Calls();
        callsPerSecond.push_back(calls - lastCalls);
        rss.push_back(ProcessStatusMegabytes("VmRSS:"));
        lastCalls = calls;
        std::printf("%6d %8llu %8.1f\n", second, static_cast<unsigned long long>(callsPerSecond.back()), rss.back());
        std::fflush(stdout);
        if ((second > flowEnd && callsPerSecond.back() == 0) || second == options.shutdownAt) {
            break;
        }
    }
    if (options.shutdownAt == 0) {
        publisher.Wait();
        subscriber.Stop();
    }
    const uint64_t delivered = listener.Calls();

    const auto shutdownStart = Clock::now();
    engine.Shutdown();
    const double shutdownSeconds = std::chrono::duration<double>(Clock::now() - shutdownStart).count();
    const uint64_t replayed = listener.Calls() - delivered;
    publisher.Stop();
    subscriber.Stop();

    std::vector<uint64_t> seqs = listener.Seqs();
    std::sort(seqs.begin(), seqs.end());
    seqs.erase(std::unique(seqs.begin(), seqs.end()), seqs.end());
    seqs.erase(std::remove(seqs.begin(), seqs.end(), 0), seqs.end()); // key-only samples
    const uint64_t written = seqs.empty() ? 0 : seqs.back() - seqs.front() + 1;
    const uint64_t missing = written - seqs.size();

    // The flow: from the first second with calls to the writer's end.
    const auto first = std::find_if(callsPerSecond.begin(), callsPerSecond.end(), [](uint64_t c) { return c > 0; });
    const size_t from = static_cast<size_t>(first - callsPerSecond.begin()) + 1; // its first full second
    const size_t to = std::min(static_cast<size_t>(options.shutdownAt > 0 ? options.shutdownAt : flowEnd),
                               callsPerSecond.size());
    uint64_t idle = 0;
    uint64_t flowCalls = 0;
    for (size_t i = from; i < to; ++i) {
        idle += callsPerSecond[i] == 0 ? 1 : 0;
        flowCalls += callsPerSecond[i];
    }
    const double flowSeconds = to > from ? static_cast<double>(to - from) : 1;
    const std::vector<double> lastRss(rss.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(to, 10) - 10),
                                      rss.begin() + static_cast<std::ptrdiff_t>(to));

    Orvanta::FinalizeFactory();
    const uint64_t reported = ReportedLoss(logDirectory);
    std::printf("RESULT mode=%s reliability=%s threads=%llu written=%llu delivered=%llu replayed=%llu missing=%llu "
                "reported=%llu covered=%.3f idle_seconds=%llu calls_per_s=%.0f capacity=%.0f peak_rss_mb=%.1f "
                "rss_slope_mb_per_s=%.2f shutdown_s=%.2f\n",
                options.dynamic ? "dynamic" : "static", options.reliable ? "reliable" : "best-effort",
                static_cast<unsigned long long>(options.threads), static_cast<unsigned long long>(written),
                static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(replayed),
                static_cast<unsigned long long>(missing), static_cast<unsigned long long>(reported),
                written > 0 ? static_cast<double>(delivered + replayed + reported) / static_cast<double>(written) : 0.0,
                static_cast<unsigned long long>(idle), static_cast<double>(flowCalls) / flowSeconds,
                1e6 / options.workMicroseconds, ProcessStatusMegabytes("VmHWM:"), Slope(lastRss), shutdownSeconds);
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            throw std::runtime_error("Option " + name + " needs a value");
        }
        const std::string value = argv[++i];
        if (name == "--mode" && (value == "static" || value == "dynamic")) {
            options.dynamic = value == "dynamic";
        } else if (name == "--reliability" && (value == "reliable" || value == "best-effort")) {
            options.reliable = value == "reliable";
        } else if (name == "--threads") {
            options.threads = std::stoull(value);
        } else if (name == "--seconds") {
            options.seconds = std::stoi(value);
        } else if (name == "--rate") {
            options.rate = value;
        } else if (name == "--work-us") {
            options.workMicroseconds = std::stoi(value);
        } else if (name == "--shutdown-at") {
            options.shutdownAt = std::stoi(value);
        } else if (name == "--domain") {
            options.domain = std::stoi(value);
        } else {
            throw std::runtime_error("Unknown option or value: " + name + " " + value);
        }
    }
    if (options.seconds < 10 || options.seconds > 600 || options.workMicroseconds < 1) {
        throw std::runtime_error("--seconds must be between 10 and 600 and --work-us at least 1");
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = Parse(argc, argv);
        if (!OnlyLoopbackIsUp()) {
            std::fprintf(stderr, "SlowListenerBench starts DDS participants: run it inside a private network "
                                 "namespace with nothing but lo up (bench/slow_listener.sh)\n");
            return 2;
        }
        char logDirectory[] = "/tmp/zendrix-bench-XXXXXX";
        if (mkdtemp(logDirectory) == nullptr) {
            throw std::runtime_error("Cannot create a log directory");
        }
        // The log file being written lies in the working directory until it is collected into the log directory.
        if (chdir(logDirectory) != 0) {
            throw std::runtime_error("Cannot enter the log directory");
        }
        FactoryConfiguration factory;
        factory.loggerConfiguration.verbosity = warning;
        factory.loggerConfiguration.path = logDirectory;
        Orvanta::SetFactoryConfiguration(factory);
        Run(options, logDirectory);
        fs::remove_all(logDirectory);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "SlowListenerBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
