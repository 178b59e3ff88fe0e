// Non-blocking DissectRecordingFile calls of RECORD_DISSECTION through the public class, each scenario in a process
// of its own (peak memory is per process):
//   halves    the shipped ddsperf capture cut in two files, both given at once: the user samples that each file's
//             "Dissected PATH: ..." line counts, against each half dissected blocking, one after the other;
//   twenty    the whole capture given 20 times at once: samples delivered against 20 times one file's;
//   queued    CALLS calls of the capture at once: samples delivered, elapsed time, peak RSS and peak thread count,
//             against blocking calls (BLOCKING_CALLS of them: the rate compares).
// The first two wait until every file's summary line is in the log, the last until every sample has come or none
// came for STALL_S; each at most TIMEOUT_S.
//
// Like RecordDissectionBench it uses the shared library only, so the same program can time another build of the
// library with LD_LIBRARY_PATH. Set ZENDRIX_BENCH_LIBRARY_NOTE to a label to print it first.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineListener.h"
#include "FactoryConfiguration.h"
#include "Orvanta.h"
#include "support/ProcessStatus.h"

namespace {

constexpr int TWENTY = 20;
constexpr int CALLS = 1000;
constexpr int BLOCKING_CALLS = 100;
constexpr int TIMEOUT_S = 120;
constexpr int STALL_S = 5;

const std::string kCapture = std::string(ZENDRIX_TEST_DATA_DIR) + "/../../examples/captures/ddsperf_keyedseq.pcap";

class CountingListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string&) override { ++user; }
    void OnDiscoveryDataJson(const std::string&) override { ++discovery; }
    std::atomic<size_t> user{0};
    std::atomic<size_t> discovery{0};
};

// Writes the records [first, last) of the capture (the pcap header first) to target; returns the record count.
size_t CopyRecords(const std::string& source, const std::string& target, size_t first, size_t last) {
    std::ifstream in(source, std::ios::binary);
    std::string header(24, '\0');
    in.read(header.data(), 24);
    std::ofstream out(target, std::ios::binary);
    out << header;
    size_t index = 0;
    for (;; ++index) {
        std::string record(16, '\0');
        if (!in.read(record.data(), 16)) {
            break;
        }
        uint32_t caplen = 0;
        std::memcpy(&caplen, record.data() + 8, 4);
        std::string frame(caplen, '\0');
        in.read(frame.data(), caplen);
        if (index >= first && index < last) {
            out << record << frame;
        }
    }
    return index;
}

std::string LogText(const std::filesystem::path& directory) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return text;
}

// The "Dissected PATH: N user samples" lines of the log: N per line, in log order.
std::vector<std::pair<std::string, size_t>> Summaries(const std::filesystem::path& directory) {
    static const std::regex line("Dissected (\\S+): (\\d+) user samples");
    std::vector<std::pair<std::string, size_t>> found;
    const std::string text = LogText(directory);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), line); match != std::sregex_iterator(); ++match) {
        found.emplace_back((*match)[1].str(), std::stoul((*match)[2].str()));
    }
    return found;
}

// The log of the scenario's process.
std::filesystem::path s_logs;

struct Engine {
    explicit Engine(uint64_t threads) : summariesBefore(Summaries(s_logs).size()) {
        Zendrix::EngineConfiguration configuration;
        configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = threads;
        configuration.enableJsonOutput = true;
        configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) +
                                                   "/../../examples/ddsperf/ddsperf_types.xml"};
        orvanta.Init(configuration);
        orvanta.BindListener(&listener, Zendrix::ON_USER_DATA_JSON | Zendrix::ON_DISCOVERY_DATA_JSON);
        orvanta.Run();
    }
    ~Engine() { orvanta.Shutdown(); }

    // The summary lines logged since this engine was made.
    std::vector<std::pair<std::string, size_t>> OwnSummaries() const {
        auto all = Summaries(s_logs);
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(summariesBefore));
        return all;
    }

    // Waits until `files` summary lines are logged or the time is up; returns the peak thread count seen.
    size_t WaitForSummaries(size_t files) {
        size_t peakThreads = ProcessStatusValue("Threads:");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TIMEOUT_S);
        while (OwnSummaries().size() < files && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            peakThreads = std::max(peakThreads, ProcessStatusValue("Threads:"));
        }
        return peakThreads;
    }

    size_t summariesBefore;
    CountingListener listener;
    Zendrix::Orvanta orvanta;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Halves(const std::filesystem::path& work) {
    const size_t records = CopyRecords(kCapture, (work / "all.pcap").string(), 0, SIZE_MAX);
    const std::string first = (work / "first.pcap").string();
    const std::string second = (work / "second.pcap").string();
    CopyRecords(kCapture, first, 0, records / 2);
    CopyRecords(kCapture, second, records / 2, records);
    std::vector<size_t> alone;
    {
        Engine engine(4);
        engine.orvanta.DissectRecordingFile(first, true);
        alone.push_back(engine.listener.user.load());
        engine.orvanta.DissectRecordingFile(second, true);
        alone.push_back(engine.listener.user.load() - alone[0]);
    }
    Engine engine(4);
    engine.orvanta.DissectRecordingFile(first, false);
    engine.orvanta.DissectRecordingFile(second, false);
    engine.WaitForSummaries(2);
    std::printf("halves: blocking one after the other: %zu + %zu user samples; non-blocking at once: delivered %zu, "
                "summary lines:",
                alone[0], alone[1], engine.listener.user.load());
    for (const auto& [path, count] : engine.OwnSummaries()) {
        std::printf(" %s=%zu", std::filesystem::path(path).filename().c_str(), count);
    }
    std::printf("\n");
}

void Twenty(const std::filesystem::path&) {
    size_t once = 0;
    {
        Engine engine(4);
        engine.orvanta.DissectRecordingFile(kCapture, true);
        once = engine.listener.user + engine.listener.discovery;
    }
    Engine engine(4);
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < TWENTY; ++call) {
        engine.orvanta.DissectRecordingFile(kCapture, false);
    }
    engine.WaitForSummaries(TWENTY);
    const auto summaries = engine.OwnSummaries();
    size_t summed = 0;
    for (const auto& [path, count] : summaries) {
        summed += count;
    }
    std::printf("twenty: one file gives %zu samples (user and discovery); %d non-blocking calls delivered %zu "
                "(%zu user, expected %zu in all) in %.2f s; %zu summary lines counting %zu user samples\n",
                once, TWENTY, engine.listener.user + engine.listener.discovery, engine.listener.user.load(),
                once * TWENTY, Seconds(start), summaries.size(), summed);
}

void Queued(bool blocking) {
    Engine engine(4);
    const int calls = blocking ? BLOCKING_CALLS : CALLS;
    const size_t expected = static_cast<size_t>(calls) * 58; // the samples of one file, user and discovery
    const auto delivered = [&engine] { return engine.listener.user + engine.listener.discovery; };
    const auto start = std::chrono::steady_clock::now();
    size_t peakThreads = ProcessStatusValue("Threads:");
    for (int call = 0; call < calls; ++call) {
        engine.orvanta.DissectRecordingFile(kCapture, blocking);
        peakThreads = std::max(peakThreads, ProcessStatusValue("Threads:"));
    }
    // Until every sample is there, or none came for STALL_S, or the time is up; the time is that of the last sample.
    auto lastChange = std::chrono::steady_clock::now();
    for (size_t seen = delivered(); seen < expected; seen = delivered()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peakThreads = std::max(peakThreads, ProcessStatusValue("Threads:"));
        const auto now = std::chrono::steady_clock::now();
        if (delivered() != seen) {
            lastChange = now;
        } else if (now - lastChange > std::chrono::seconds(STALL_S) || now - start > std::chrono::seconds(TIMEOUT_S)) {
            break;
        }
    }
    const double elapsed = std::chrono::duration<double>(lastChange - start).count();
    const size_t peakRss = ProcessStatusValue("VmHWM:"); // before the log is read below
    std::printf("%s: %d calls delivered %zu of %zu samples in %.2f s (%.0f samples/s), peak RSS %zu kB, peak threads "
                "%zu, %zu summary lines\n",
                blocking ? "blocking" : "queued", calls, delivered(), expected, elapsed,
                static_cast<double>(delivered()) / elapsed, peakRss, peakThreads, engine.OwnSummaries().size());
}

// Runs the scenario in a child process, so that its peak memory is its own.
void InChild(const char* name, void (*scenario)(const std::filesystem::path&)) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const std::filesystem::path work =
            std::filesystem::temp_directory_path() / ("zendrix-concurrent-" + std::to_string(getpid()));
        // The log file being written is in the working directory, older ones in the configured one.
        s_logs = work;
        std::filesystem::create_directories(s_logs);
        std::filesystem::current_path(s_logs);
        Zendrix::FactoryConfiguration factory;
        factory.loggerConfiguration.path = s_logs.string();
        factory.loggerConfiguration.verbosity = Zendrix::info;
        Zendrix::Orvanta::SetFactoryConfiguration(factory);
        scenario(work);
        std::fflush(stdout);
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(work);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%s: the scenario's process failed (status %d)\n", name, status);
    }
}

} // namespace

int main() {
    if (const char* note = std::getenv("ZENDRIX_BENCH_LIBRARY_NOTE")) {
        std::printf("== %s ==\n", note);
    }
    InChild("halves", Halves);
    InChild("twenty", Twenty);
    InChild("queued", [](const std::filesystem::path&) { Queued(false); });
    InChild("blocking", [](const std::filesystem::path&) { Queued(true); });
    return 0;
}
