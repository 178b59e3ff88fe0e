// RECORD_DISSECTION of a recorded capture through the public class, JSON output delivered to a listener, against
// the reference of reading the same file with libpcap alone, measured in the same run.
//
// The capture is ddsperf_keyedseq.pcap (Cyclone DDS ddsperf, KeyedSeq samples of 100 bytes) with its user-data
// frames replicated: every frame once, so that the announcements map the writer, then the frames of the data
// writer REPLICAS times more. After the runs a table gives user samples per second and the ratio dissection / read.
// With ZENDRIX_BENCH_TSHARK set and tshark on the PATH it also times `tshark -r FILE -T json` (CI does not).
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>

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

constexpr int REPLICAS = 5000;
std::filesystem::path s_scratch;
std::string s_pcap;
size_t s_userSamples = 0;

// Whether an Ethernet/IPv4/UDP frame carries a DATA submessage of ddsperf's data writer (entity id 00 00 0b 02).
bool CarriesUserData(const std::string& frame) {
    if (frame.size() < 14 + 20 + 8 + 20) {
        return false;
    }
    const size_t rtps = 14 + static_cast<size_t>(frame[14] & 0x0f) * 4 + 8;
    size_t position = rtps + 20;
    while (position + 16 <= frame.size()) {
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

// Writes the replicated capture; returns the number of user-data frames in it.
size_t WriteReplicatedCapture(const std::string& source, const std::string& target) {
    std::ifstream in(source, std::ios::binary);
    std::string header(24, '\0');
    in.read(header.data(), 24);
    std::vector<std::string> frames;
    std::vector<std::string> userFrames;
    for (;;) {
        std::string record(16, '\0');
        if (!in.read(record.data(), 16)) {
            break;
        }
        uint32_t caplen = 0;
        std::memcpy(&caplen, record.data() + 8, 4);
        std::string frame(caplen, '\0');
        in.read(frame.data(), caplen);
        frames.push_back(record + frame);
        if (CarriesUserData(frame)) {
            userFrames.push_back(record + frame);
        }
    }
    std::ofstream out(target, std::ios::binary);
    out << header;
    for (const std::string& frame : frames) {
        out << frame;
    }
    for (int i = 0; i < REPLICAS; ++i) {
        for (const std::string& frame : userFrames) {
            out << frame;
        }
    }
    return userFrames.size() * (REPLICAS + 1);
}

class CountingListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string& json) override { bytes += json.size(), ++samples; }
    std::atomic<size_t> samples{0};
    size_t bytes = 0;
};

void Dissection(benchmark::State& state) {
    for (auto _ : state) {
        Zendrix::EngineConfiguration configuration;
        configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = static_cast<uint64_t>(state.range(0));
        configuration.enableJsonOutput = true;
        configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) +
                                                   "/xml/ddsperf/ddsperf_types.xml"};
        CountingListener listener;
        Zendrix::Orvanta engine;
        engine.Init(configuration);
        engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON);
        engine.Run();
        const auto start = std::chrono::steady_clock::now();
        engine.DissectRecordingFile(s_pcap, true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (listener.samples != s_userSamples) {
            state.SkipWithError("not every user sample was delivered");
        }
        engine.Shutdown();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s_userSamples));
}

void PcapReadReference(benchmark::State& state) {
    char error[PCAP_ERRBUF_SIZE];
    for (auto _ : state) {
        pcap_t* handle = pcap_open_offline(s_pcap.c_str(), error);
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        size_t bytes = 0;
        while (pcap_next_ex(handle, &header, &data) == 1) {
            bytes += header->caplen;
        }
        benchmark::DoNotOptimize(bytes);
        pcap_close(handle);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s_userSamples));
}

BENCHMARK(Dissection)->Arg(1)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PcapReadReference)->UseRealTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // ms per iteration
};

double TsharkMilliseconds() {
    if (std::getenv("ZENDRIX_BENCH_TSHARK") == nullptr || std::system("command -v tshark >/dev/null 2>&1") != 0) {
        return 0;
    }
    const std::string command = "tshark -r " + s_pcap + " -T json >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        return 0;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = (std::filesystem::temp_directory_path() / "zendrix-recorddissectionbench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    s_scratch = dir;
    std::filesystem::current_path(s_scratch);
    Zendrix::FactoryConfiguration factory;
    factory.loggerConfiguration.verbosity = Zendrix::error;
    factory.loggerConfiguration.path = s_scratch.string();
    Zendrix::Orvanta::SetFactoryConfiguration(factory);
    s_pcap = (s_scratch / "replicated.pcap").string();
    s_userSamples =
        WriteReplicatedCapture(std::string(ZENDRIX_TEST_DATA_DIR) + "/capture/ddsperf_keyedseq.pcap", s_pcap);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double read = reporter.times["PcapReadReference/real_time"];
    std::printf("\n%zu user samples in %.1f MB of capture\n", s_userSamples,
                static_cast<double>(std::filesystem::file_size(s_pcap)) / 1e6);
    std::printf("%-22s %14s %12s %18s\n", "run", "samples/s", "ms", "ratio to pcap read");
    for (const auto& [name, ms] : reporter.times) {
        std::printf("%-22s %14.0f %12.1f %18.1f\n", name.c_str(), static_cast<double>(s_userSamples) / ms * 1e3, ms,
                    read > 0 ? ms / read : 0.0);
    }
    if (const double tshark = TsharkMilliseconds(); tshark > 0) {
        std::printf("%-22s %14.0f %12.1f %18.1f\n", "tshark -r -T json",
                    static_cast<double>(s_userSamples) / tshark * 1e3, tshark, read > 0 ? tshark / read : 0.0);
    }
    Zendrix::Orvanta::FinalizeFactory();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(s_scratch);
    return 0;
}
