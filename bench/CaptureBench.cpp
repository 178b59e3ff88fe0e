// Cost of the capture front end over a recorded capture: libpcap reading the frames alone (the reference), against
// reading them and decoding each down to its RTPS message (IPv4/UDP decoding, reassembly, payload copy) and further
// through the RTPS header, the submessage walk and the DATA headers. The recorded ddsperf captures (small messages
// and datagrams in IPv4 fragments) are replicated in memory to about 4 MB and read from there, so that the disk
// plays no part. After the report the ratios to the reference are printed.
#include <benchmark/benchmark.h>

#include <pcap/pcap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "passive/capture/Ipv4UdpDecoder.h"
#include "passive/capture/RTPSDataSubMessageHeader.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "passive/capture/RTPSSubmessageWalker.h"
#include "platform/rtps/RTPSIds.h"

namespace {

constexpr size_t PCAP_FILE_HEADER = 24;
constexpr size_t TARGET_SIZE = 4 * 1024 * 1024;

std::vector<char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of the recorded captures, repeated behind one file header until the file holds TARGET_SIZE bytes.
const std::vector<char>& ReplicatedCapture() {
    static const std::vector<char> capture = [] {
        const std::filesystem::path dir = std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture";
        const std::vector<char> first = ReadFile(dir / "ddsperf_keyedseq.pcap");
        const std::vector<char> second = ReadFile(dir / "ddsperf_ipfragments.pcap");
        if (first.size() <= PCAP_FILE_HEADER || second.size() <= PCAP_FILE_HEADER) {
            std::fprintf(stderr, "recorded captures not found in %s\n", dir.c_str());
            std::abort();
        }
        std::vector<char> out(first.begin(), first.begin() + PCAP_FILE_HEADER);
        while (out.size() < TARGET_SIZE) {
            out.insert(out.end(), first.begin() + PCAP_FILE_HEADER, first.end());
            out.insert(out.end(), second.begin() + PCAP_FILE_HEADER, second.end());
        }
        return out;
    }();
    return capture;
}

// Opens the in-memory capture through libpcap, as a file.
pcap_t* OpenCapture() {
    const std::vector<char>& capture = ReplicatedCapture();
    FILE* file = fmemopen(const_cast<char*>(capture.data()), capture.size(), "rb");
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* handle = file != nullptr ? pcap_fopen_offline(file, error) : nullptr;
    if (handle == nullptr) {
        std::abort();
    }
    return handle;
}

// The log is parked above fatal so that per-frame trace and debug lines cost only their level test.
void ParkLog() {
    static const bool parked = [] {
        Zendrix::LoggerConfiguration config;
        config.verbosity = static_cast<Zendrix::LogSeverityLevel>(Zendrix::fatal + 1);
        config.path = std::filesystem::temp_directory_path().string();
        Logger::Init(config);
        return true;
    }();
    (void)parked;
}

void LibpcapAlone(benchmark::State& state) {
    for (auto _ : state) {
        pcap_t* handle = OpenCapture();
        pcap_pkthdr* header;
        const u_char* data;
        uint64_t bytes = 0;
        while (pcap_next_ex(handle, &header, &data) == 1) {
            bytes += header->caplen + data[header->caplen - 1];
        }
        benchmark::DoNotOptimize(bytes);
        pcap_close(handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ReplicatedCapture().size()));
}

// Frames down to RTPS messages; `rtps` also decodes each message's header, walks it and decodes its DATA headers.
void Decode(benchmark::State& state, bool rtps) {
    ParkLog();
    uint64_t messages = 0, data = 0;
    for (auto _ : state) {
        pcap_t* handle = OpenCapture();
        IPFragmentsHandler fragments;
        Ipv4UdpDecoder decoder(fragments);
        pcap_pkthdr* header;
        const u_char* bytes;
        while (pcap_next_ex(handle, &header, &bytes) == 1) {
            const PacketHeader packet(header->ts.tv_sec, header->ts.tv_usec, header->caplen, header->len,
                                      std::chrono::system_clock::now());
            std::shared_ptr<RTPSMessage> message;
            if (decoder.Decode(packet, std::span<const uint8_t>(bytes, header->caplen), message) !=
                Ipv4UdpDecoder::Outcome::Rtps) {
                continue;
            }
            ++messages;
            if (!rtps) {
                continue;
            }
            RTPSMessageHeader rtpsHeader;
            if (!rtpsHeader.Init(*message->payload)) {
                continue;
            }
            RTPSSubmessageWalker walker(*message->payload, rtpsHeader.cursor);
            RTPSSubmessageWalker::Submessage sub;
            while (walker.Next(sub) == RTPSSubmessageWalker::Step::Submessage) {
                if (sub.id == RTPSSubmessageKinds::DATA) {
                    RTPSDataSubMessageHeader dataHeader;
                    data += dataHeader.Init(sub.bytes) ? 1 : 0;
                }
            }
        }
        pcap_close(handle);
    }
    benchmark::DoNotOptimize(messages);
    benchmark::DoNotOptimize(data);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ReplicatedCapture().size()));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nRatios to libpcap alone over the same %zu bytes (same run):\n", ReplicatedCapture().size());
        for (const char* name : {"DecodeToRtpsMessages", "DecodeThroughDataHeaders"}) {
            const auto n = m_times.find(name);
            const auto d = m_times.find("LibpcapAlone");
            if (n != m_times.end() && d != m_times.end() && d->second > 0) {
                std::printf("  %-26s %8.2f\n", name, n->second / d->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("LibpcapAlone", LibpcapAlone)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeToRtpsMessages", Decode, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeThroughDataHeaders", Decode, true)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
