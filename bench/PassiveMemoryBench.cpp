// Memory of the passive pipeline against the size of the capture file: RECORD_DISSECTION of a capture and of one ten
// times larger (ddsperf_keyedseq.pcap with its user-data frames replicated, generated in a scratch directory), each
// in a child process of its own so that its peak resident set is its own. Run with 1 and 4 pool threads; the table
// after the report gives each peak and the ratio large / small, which stays near 1 when reading a file waits for the
// stages instead of queuing the whole file.
//
// It also measures the IPv4 reassembly bound: the heap that IPFragmentsHandler takes for fragments of one byte each,
// as many as its memory bound lets it hold, against what it charges for them (HeldMemory), in the same run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "passive/capture/IPFragmentsHandler.h"

namespace {

constexpr int SMALL_REPLICAS = 3000;
constexpr int LARGE_REPLICAS = 30000;
std::filesystem::path s_scratch;
std::map<int, std::string> s_captures;        // replicas -> path
std::map<std::string, double> s_peakMiB;      // run name -> peak RSS of its child
std::map<std::string, double> s_reassembly;   // figure name -> value

// Whether an Ethernet/IPv4/UDP frame carries a DATA submessage of ddsperf's data writer (entity id 00 00 0b 02).
bool CarriesUserData(const std::string& frame) {
    const size_t rtps = 14 + static_cast<size_t>(frame[14] & 0x0f) * 4 + 8;
    for (size_t position = rtps + 20; position + 16 <= frame.size();) {
        const auto id = static_cast<uint8_t>(frame[position]);
        const bool littleEndian = (frame[position + 1] & 1) != 0;
        const auto low = static_cast<uint8_t>(frame[position + 2]);
        const auto high = static_cast<uint8_t>(frame[position + 3]);
        const size_t length = littleEndian ? low | high << 8 : high | low << 8;
        if (id == 0x15 && frame.compare(position + 12, 4, std::string("\x00\x00\x0b\x02", 4)) == 0) {
            return true;
        }
        if (length == 0) {
            break;
        }
        position += 4 + length;
    }
    return false;
}

// Every frame once (announcements first), then the data writer's frames `replicas` times more.
void WriteCapture(const std::string& target, int replicas) {
    std::ifstream in(std::string(ZENDRIX_TEST_DATA_DIR) + "/capture/ddsperf_keyedseq.pcap", std::ios::binary);
    std::string header(24, '\0');
    in.read(header.data(), 24);
    std::string all;
    std::string user;
    for (std::string record(16, '\0'); in.read(record.data(), 16);) {
        uint32_t caplen = 0;
        std::memcpy(&caplen, record.data() + 8, 4);
        std::string frame(caplen, '\0');
        in.read(frame.data(), caplen);
        all += record + frame;
        if (frame.size() > 62 && CarriesUserData(frame)) {
            user += record + frame;
        }
    }
    std::ofstream out(target, std::ios::binary);
    out << header << all;
    for (int i = 0; i < replicas; ++i) {
        out << user;
    }
}

class CountingListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string&) override { ++samples; }
    std::atomic<size_t> samples{0};
};

// Errors only, into the scratch directory. Done in each child, and in the parent only after the children (the
// dissection runs come first), so that no parent thread exists when a child is forked.
void ConfigureLog() {
    Zendrix::FactoryConfiguration factory;
    factory.loggerConfiguration.verbosity = Zendrix::error;
    factory.loggerConfiguration.path = s_scratch.string();
    Zendrix::Orvanta::SetFactoryConfiguration(factory);
}

// In the child: dissects the capture; exits 0 when samples were delivered.
[[noreturn]] void DissectInChild(const std::string& path, uint64_t threads) {
    ConfigureLog();
    Zendrix::EngineConfiguration configuration;
    configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
    configuration.threadPoolSize = threads;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/ddsperf/ddsperf_types.xml"};
    CountingListener listener;
    {
        Zendrix::Orvanta engine;
        engine.Init(configuration);
        engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON);
        engine.Run();
        engine.DissectRecordingFile(path, true);
        engine.Shutdown();
    }
    std::_Exit(listener.samples > 0 ? 0 : 1);
}

void Dissection(benchmark::State& state) {
    const int replicas = static_cast<int>(state.range(0));
    const auto threads = static_cast<uint64_t>(state.range(1));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            DissectInChild(s_captures[replicas], threads);
        }
        int status = 0;
        rusage usage{};
        // The child is bounded by the capture's size; a failed one ends the run with an error.
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the dissecting child failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const double peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["peak_MiB"] = peak;
        s_peakMiB[std::to_string(threads) + (replicas == LARGE_REPLICAS ? " thread(s), large" : " thread(s), small")] =
            peak;
    }
}

// Fragments of one byte at every offset of many datagrams: the handler keeps what its memory bound allows.
void ReassemblyBound(benchmark::State& state) {
    ConfigureLog();
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        IPFragmentsHandler handler;
        auto packet = std::make_shared<PacketHeader>();
        for (uint16_t id = 1; id <= 8; ++id) {
            for (uint32_t offset = 0; offset < 65528; offset += 8) {
                auto ip = std::make_shared<IPHeader>();
                ip->src_ip = "192.168.100.101";
                ip->dst_ip = "192.168.100.102";
                ip->identification = id;
                ip->more_fragments_flag = 1;
                ip->fragment_offset = static_cast<uint16_t>(offset);
                // Held or dropped by the bounds: only the memory the handler keeps is measured.
                static_cast<void>(handler.AddFragment(std::make_shared<IPFragment>(
                    packet, std::move(ip), std::make_shared<std::vector<uint8_t>>(1, 0xee))));
            }
        }
        const size_t heap = mallinfo2().uordblks - before;
        s_reassembly["heap MiB"] = static_cast<double>(heap) / (1024.0 * 1024.0);
        s_reassembly["charged MiB"] = static_cast<double>(handler.HeldMemory()) / (1024.0 * 1024.0);
        s_reassembly["bound MiB"] = static_cast<double>(IPFragmentsHandler::Limits{}.maxHeldMemory) / (1024.0 * 1024.0);
        state.counters["heap_MiB"] = s_reassembly["heap MiB"];
    }
}

BENCHMARK(Dissection)
    ->Args({SMALL_REPLICAS, 1})
    ->Args({LARGE_REPLICAS, 1})
    ->Args({SMALL_REPLICAS, 4})
    ->Args({LARGE_REPLICAS, 4})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReassemblyBound)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::string dir = (std::filesystem::temp_directory_path() / "zendrix-passivememorybench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    s_scratch = dir;
    for (const int replicas : {SMALL_REPLICAS, LARGE_REPLICAS}) {
        s_captures[replicas] = (s_scratch / ("replicas" + std::to_string(replicas) + ".pcap")).string();
        WriteCapture(s_captures[replicas], replicas);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\ncaptures: %.1f MB and %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(s_captures[SMALL_REPLICAS])) / 1e6,
                static_cast<double>(std::filesystem::file_size(s_captures[LARGE_REPLICAS])) / 1e6);
    std::printf("%-26s %12s\n", "run", "peak MiB");
    for (const auto& [name, peak] : s_peakMiB) {
        std::printf("%-26s %12.1f\n", name.c_str(), peak);
    }
    for (const char* threads : {"1", "4"}) {
        const std::string prefix = std::string(threads) + " thread(s), ";
        if (s_peakMiB.count(prefix + "small") != 0 && s_peakMiB.count(prefix + "large") != 0) {
            std::printf("%s thread(s): peak RSS large / small = %.2f\n", threads,
                        s_peakMiB[prefix + "large"] / s_peakMiB[prefix + "small"]);
        }
    }
    if (!s_reassembly.empty()) {
        std::printf("IPv4 reassembly of 1-byte fragments: heap %.1f MiB, charged %.1f MiB, bound %.1f MiB, "
                    "heap / charged = %.2f\n",
                    s_reassembly["heap MiB"], s_reassembly["charged MiB"], s_reassembly["bound MiB"],
                    s_reassembly["heap MiB"] / s_reassembly["charged MiB"]);
    }
    std::filesystem::remove_all(s_scratch);
}
