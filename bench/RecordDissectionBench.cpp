// RECORD_DISSECTION of generated captures through the public class, against references measured in the same run:
// reading the same file with libpcap alone, and `tshark -r FILE -T json` when tshark is installed (that column is
// skipped otherwise).
//
// Two captures are written from ddsperf_keyedseq.pcap (Cyclone DDS ddsperf, KeyedSeq samples): every frame once, so
// that the announcements map the writer, with the frames of the data writer REPLICAS times more, fresh sequence
// numbers, after its last sample; in the second capture each baggage is widened to 1,000 octets (1 KB samples). Each
// capture is dissected with one and four pool threads, with the JSON output alone and with JSON and the flat map
// (both delivered to a listener). After the runs a table gives user samples per second of elapsed time and per
// second of CPU time (all threads of the process, or tshark's), and the CPU-for-CPU ratio to tshark.
//
// Set ZENDRIX_BENCH_LIBRARY_NOTE to a label to print it over the table (useful when the same program is run against
// two builds of the shared library, before and after a change, with LD_LIBRARY_PATH).
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
constexpr uint32_t WIDE_BAGGAGE = 1000;

struct Capture {
    const char* name;
    std::string path;
    size_t userSamples = 0;
};

std::filesystem::path s_scratch;
Capture s_captures[2] = {{"KeyedSeq100B", {}, 0}, {"KeyedSeq1KB", {}, 0}};

uint16_t Load16(const std::string& bytes, size_t at, bool littleEndian) {
    const auto a = static_cast<uint8_t>(bytes[at]);
    const auto b = static_cast<uint8_t>(bytes[at + 1]);
    return static_cast<uint16_t>(littleEndian ? a | b << 8 : b | a << 8);
}

void Store16(std::string& bytes, size_t at, uint16_t value, bool littleEndian) {
    bytes[at] = static_cast<char>(littleEndian ? value & 0xff : value >> 8);
    bytes[at + 1] = static_cast<char>(littleEndian ? value >> 8 : value & 0xff);
}

void Store32LE(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Offset of the DATA submessage of ddsperf's data writer (entity id 00 00 0b 02) in an Ethernet/IPv4/UDP frame, or
// 0 when there is none.
size_t UserDataSubmessage(const std::string& frame) {
    if (frame.size() < 14 + 20 + 8 + 20) {
        return 0;
    }
    const size_t rtps = 14 + static_cast<size_t>(frame[14] & 0x0f) * 4 + 8;
    size_t position = rtps + 20;
    while (position + 16 <= frame.size()) {
        const size_t length = Load16(frame, position + 2, (frame[position + 1] & 1) != 0);
        if (frame[position] == 0x15 && frame.compare(position + 12, 4, std::string("\x00\x00\x0b\x02", 4)) == 0) {
            return position;
        }
        if (length == 0) {
            break;
        }
        position += 4 + length;
    }
    return 0;
}

// Sets the writer sequence number of the DATA submessage at data (little-endian submessages only, as ddsperf sends).
void SetSequenceNumber(std::string& frame, size_t data, uint32_t number) {
    Store32LE(frame, data + 16, 0);
    Store32LE(frame, data + 20, number);
}

// Widens the KeyedSeq baggage (seq, keyval, then the octet sequence, CDR little endian, no inline QoS) of the DATA
// submessage at data to octets, fixing the submessage, UDP, IPv4 and record lengths and the IPv4 checksum.
void WidenBaggage(std::string& record, size_t data, uint32_t octets) {
    std::string frame = record.substr(16);
    const size_t payload = data + 4 + 20; // after the submessage header and the fixed DATA fields
    const size_t lengthAt = payload + 4 + 8;
    uint32_t old = 0;
    std::memcpy(&old, frame.data() + lengthAt, 4);
    frame.insert(lengthAt + 4 + old, std::string(octets - old, '\xee'));
    Store32LE(frame, lengthAt, octets);
    const size_t grown = octets - old;
    Store16(frame, data + 2, static_cast<uint16_t>(Load16(frame, data + 2, true) + grown), true);
    Store16(frame, 14 + 2, static_cast<uint16_t>(Load16(frame, 14 + 2, false) + grown), false);
    const size_t udp = 14 + static_cast<size_t>(frame[14] & 0x0f) * 4;
    Store16(frame, udp + 4, static_cast<uint16_t>(Load16(frame, udp + 4, false) + grown), false);
    Store16(frame, udp + 6, 0, false); // no UDP checksum
    Store16(frame, 14 + 10, 0, false);
    uint32_t sum = 0;
    for (size_t i = 14; i < udp; i += 2) {
        sum += Load16(frame, i, false);
    }
    while (sum > 0xffff) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    Store16(frame, 14 + 10, static_cast<uint16_t>(~sum), false);
    record.resize(16);
    Store32LE(record, 8, static_cast<uint32_t>(frame.size()));
    Store32LE(record, 12, static_cast<uint32_t>(frame.size()));
    record += frame;
}

// Writes the replicated capture; returns the number of user-data samples in it.
size_t WriteReplicatedCapture(const std::string& source, const std::string& target, uint32_t baggage) {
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
        record += frame;
        if (const size_t data = UserDataSubmessage(frame); data != 0 && baggage != 0) {
            WidenBaggage(record, data, baggage);
        }
        frames.push_back(record);
        if (UserDataSubmessage(frame) != 0) {
            userFrames.push_back(record);
        }
    }
    // The replicas go right after the last user sample: the capture ends with the peers unregistering their writers
    // and participants, and data captured after that is no longer its writer's.
    size_t lastUserFrame = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        if (UserDataSubmessage(frames[f].substr(16)) != 0) {
            lastUserFrame = f;
        }
    }
    std::ofstream out(target, std::ios::binary);
    out << header;
    for (size_t f = 0; f <= lastUserFrame; ++f) {
        out << frames[f];
    }
    uint32_t number = 1000;
    for (int i = 0; i < REPLICAS; ++i) {
        for (std::string& record : userFrames) {
            SetSequenceNumber(record, 16 + UserDataSubmessage(record.substr(16)), ++number);
            out << record;
        }
    }
    for (size_t f = lastUserFrame + 1; f < frames.size(); ++f) {
        out << frames[f];
    }
    return userFrames.size() * (REPLICAS + 1);
}

class CountingListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string& json) override { bytes += json.size(), ++samples; }
    void OnUserDataMap(const std::map<std::string, std::string>& values) override { entries += values.size(); }
    std::atomic<size_t> samples{0};
    std::atomic<size_t> bytes{0};
    std::atomic<size_t> entries{0};
};

double ProcessCpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Arguments: capture (0: 100-byte samples, 1: 1 KB), pool threads, flat map (0: JSON only, 1: JSON and map).
void Dissection(benchmark::State& state) {
    const Capture& capture = s_captures[state.range(0)];
    const bool map = state.range(2) != 0;
    double cpu = 0;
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
        const double cpuStart = ProcessCpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        engine.DissectRecordingFile(capture.path, true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += ProcessCpuSeconds(RUSAGE_SELF) - cpuStart;
        if (listener.samples != capture.userSamples || (map && listener.entries == 0)) {
            state.SkipWithError("not every user sample was delivered");
        }
        engine.Shutdown();
    }
    state.counters["cpu_ms"] = cpu * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * capture.userSamples));
}

void PcapReadReference(benchmark::State& state) {
    const Capture& capture = s_captures[state.range(0)];
    char error[PCAP_ERRBUF_SIZE];
    for (auto _ : state) {
        pcap_t* handle = pcap_open_offline(capture.path.c_str(), error);
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        size_t bytes = 0;
        while (pcap_next_ex(handle, &header, &data) == 1) {
            bytes += header->caplen;
        }
        benchmark::DoNotOptimize(bytes);
        pcap_close(handle);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * capture.userSamples));
}

BENCHMARK(Dissection)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1}})
    ->ArgNames({"capture", "threads", "map"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PcapReadReference)->Arg(0)->Arg(1)->ArgName("capture")->UseRealTime()->Unit(benchmark::kMillisecond);

struct Timing {
    double ms = 0;    // elapsed per iteration
    double cpuMs = 0; // CPU per iteration, all threads
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                Timing& timing = times[run.benchmark_name()];
                timing.ms = run.GetAdjustedRealTime();
                const auto cpu = run.counters.find("cpu_ms");
                timing.cpuMs = cpu != run.counters.end() ? static_cast<double>(cpu->second) : timing.ms;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Timing> times;
};

// tshark's elapsed and CPU time on the capture (zero when tshark is not installed or fails).
Timing Tshark(const Capture& capture) {
    if (std::system("command -v tshark >/dev/null 2>&1") != 0) {
        return {};
    }
    const std::string command = "tshark -r " + capture.path + " -T json >/dev/null 2>&1";
    const double cpuStart = ProcessCpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    Timing timing;
    timing.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    timing.cpuMs = (ProcessCpuSeconds(RUSAGE_CHILDREN) - cpuStart) * 1e3;
    return timing;
}

void PrintTable(const std::map<std::string, Timing>& times) {
    if (const char* note = std::getenv("ZENDRIX_BENCH_LIBRARY_NOTE")) {
        std::printf("\nlibrary: %s\n", note);
    }
    for (int c = 0; c < 2; ++c) {
        const Capture& capture = s_captures[c];
        const std::string suffix = "capture:" + std::to_string(c);
        const auto read = times.find("PcapReadReference/" + suffix + "/real_time");
        const Timing tshark = Tshark(capture);
        const double samples = static_cast<double>(capture.userSamples);
        std::printf("\n%s: %zu user samples in %.1f MB of capture\n", capture.name, capture.userSamples,
                    static_cast<double>(std::filesystem::file_size(capture.path)) / 1e6);
        std::printf("%-34s %12s %14s %10s %12s\n", "run", "samples/s", "samples/CPU-s", "x pcap", "x tshark CPU");
        const auto row = [&](const std::string& name, const Timing& t) {
            const double perCpu = t.cpuMs > 0 ? samples / t.cpuMs * 1e3 : 0;
            const double tsharkPerCpu = tshark.cpuMs > 0 ? samples / tshark.cpuMs * 1e3 : 0;
            std::printf("%-34s %12.0f %14.0f %10.1f %12.2f\n", name.c_str(), samples / t.ms * 1e3, perCpu,
                        read != times.end() ? t.ms / read->second.ms : 0.0,
                        tsharkPerCpu > 0 ? perCpu / tsharkPerCpu : 0.0);
        };
        for (const auto& [name, timing] : times) {
            if (name.find(suffix + "/") != std::string::npos && name.starts_with("Dissection/")) {
                row(name.substr(std::strlen("Dissection/") + suffix.size() + 1), timing);
            }
        }
        if (read != times.end()) {
            row("libpcap read", read->second);
        }
        if (tshark.ms > 0) {
            row("tshark -r -T json", tshark);
        } else {
            std::printf("%-34s (tshark not installed)\n", "tshark -r -T json");
        }
    }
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
    const std::string source = std::string(ZENDRIX_TEST_DATA_DIR) + "/capture/ddsperf_keyedseq.pcap";
    for (int c = 0; c < 2; ++c) {
        s_captures[c].path = (s_scratch / (std::string(s_captures[c].name) + ".pcap")).string();
        s_captures[c].userSamples = WriteReplicatedCapture(source, s_captures[c].path, c == 0 ? 0 : WIDE_BAGGAGE);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter.times);

    Zendrix::Orvanta::FinalizeFactory();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(s_scratch);
    return 0;
}
