// Peak memory of RECORD_DISSECTION under a discovery flood that anyone on a network can send: FLOOD spoofed
// participants, each announcing itself (SPDP Data(p)) and one data writer (SEDP Data(w)), against two references
// measured in the same run: the same traffic from CAPPED participants (just above the record caps) and from SMALL
// participants. Each dissection runs in a child process of its own, whose peak resident set size (wait4) is
// reported.
//
// The discovery records are capped (PassiveEngineDB::MAX_PARTICIPANT_RECORDS and MAX_ENDPOINT_RECORDS, 16,384 each,
// the oldest evicted), so beyond the caps the records no longer grow with the flood. Documented figure: the peak of
// the 100,000-participant flood stays below 200 MiB (600 MiB were seen before the caps; measured 175 MiB, against
// 57 MiB for 20,000 participants and 14 MiB for 1,000). What still grows beyond the caps is the backlog of messages
// that the file reading queues ahead of the router, which back-pressure on the reading bounds.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "EngineListener.h"
#include "Orvanta.h"

namespace {

constexpr uint32_t FLOOD = 100000;
constexpr uint32_t CAPPED = 20000;
constexpr uint32_t SMALL = 1000;

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, uint16_t value, bool littleEndian) {
    out.push_back(static_cast<uint8_t>(littleEndian ? value : value >> 8));
    out.push_back(static_cast<uint8_t>(littleEndian ? value >> 8 : value));
}

void Put32(Bytes& out, uint32_t value, bool littleEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = littleEndian ? 8 * i : 8 * (3 - i);
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void Parameter(Bytes& out, uint16_t id, const Bytes& value) {
    Put16(out, id, true);
    Put16(out, static_cast<uint16_t>(value.size()), true);
    out.insert(out.end(), value.begin(), value.end());
}

Bytes CdrString(const std::string& text) {
    Bytes value;
    Put32(value, static_cast<uint32_t>(text.size() + 1), true);
    value.insert(value.end(), text.begin(), text.end());
    value.resize((value.size() + 1 + 3) / 4 * 4, 0);
    return value;
}

Bytes Guid(const Bytes& prefix, uint32_t entityId) {
    Bytes guid = prefix;
    Put32(guid, entityId, false);
    return guid;
}

// A DATA submessage (little endian) of a built-in writer whose payload is a PL_CDR_LE parameter list.
void DataSubmessage(Bytes& out, uint32_t writerId, const Bytes& parameters) {
    Bytes body;
    Put16(body, 0, true);
    Put16(body, 16, true);
    Put32(body, 0, false);
    Put32(body, writerId, false);
    Put32(body, 0, true);
    Put32(body, 1, true);
    body.insert(body.end(), {0x00, 0x03, 0x00, 0x00});
    body.insert(body.end(), parameters.begin(), parameters.end());
    Put16(body, 0x0001, true);
    Put16(body, 0, true);
    out.insert(out.end(), {0x15, 0x05});
    Put16(out, static_cast<uint16_t>(body.size()), true);
    out.insert(out.end(), body.begin(), body.end());
}

// One RTPS message of participant `n`: its Data(p) and the Data(w) of its writer.
Bytes Announcements(uint32_t n) {
    Bytes prefix = {0x01, 0x0f, 0xf1, 0x00};
    Put32(prefix, n, false);
    Put32(prefix, ~n, false);
    Bytes message = {'R', 'T', 'P', 'S', 2, 3, 0x01, 0x10};
    message.insert(message.end(), prefix.begin(), prefix.end());
    Bytes participant;
    Parameter(participant, 0x0050, Guid(prefix, 0x000001c1));
    Parameter(participant, 0x000f, {0, 0, 0, 0});
    DataSubmessage(message, 0x000100c2, participant);
    Bytes writer;
    Parameter(writer, 0x0005, CdrString("Flood"));
    Parameter(writer, 0x0007, CdrString("KeyedSeq"));
    Parameter(writer, 0x005a, Guid(prefix, 0x00000102));
    DataSubmessage(message, 0x000003c2, writer);
    return message;
}

std::string WriteFlood(uint32_t participants) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("discovery-flood-" + std::to_string(getpid()) + "-" + std::to_string(participants) +
                               ".pcap"))
                                 .string();
    std::ofstream file(path, std::ios::binary);
    Bytes header = {0xd4, 0xc3, 0xb2, 0xa1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 1, 0, 0, 0};
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (uint32_t n = 0; n < participants; ++n) {
        const Bytes rtps = Announcements(n);
        Bytes frame(12, 0);
        frame.insert(frame.end(), {0x08, 0x00, 0x45, 0x00});
        Put16(frame, static_cast<uint16_t>(28 + rtps.size()), false);
        Put16(frame, static_cast<uint16_t>(n), false);
        frame.insert(frame.end(), {0x40, 0x00, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
        Put16(frame, 7000, false);
        Put16(frame, 7410, false);
        Put16(frame, static_cast<uint16_t>(8 + rtps.size()), false);
        Put16(frame, 0, false);
        frame.insert(frame.end(), rtps.begin(), rtps.end());
        Bytes record;
        Put32(record, 1800000000 + n / 1000, true);
        Put32(record, n % 1000, true);
        Put32(record, static_cast<uint32_t>(frame.size()), true);
        Put32(record, static_cast<uint32_t>(frame.size()), true);
        file.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
        file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    return path;
}

class CountingListener : public Zendrix::EngineListener {
public:
    void OnDiscoveryDataJson(const std::string& json) override { m_bytes += json.size(); }

private:
    size_t m_bytes = 0;
};

// Dissects the file in a child process; its peak resident set size in MiB, or -1 when it failed.
double ChildPeakMiB(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        int status = 0;
        try {
            Zendrix::LoggerConfiguration log;
            log.verbosity = Zendrix::warning;
            log.path = std::filesystem::temp_directory_path().string();
            Zendrix::FactoryConfiguration factory;
            factory.loggerConfiguration = log;
            Zendrix::Orvanta::SetFactoryConfiguration(factory);
            Zendrix::EngineConfiguration configuration;
            configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
            configuration.threadPoolSize = 2;
            configuration.enableJsonOutput = true;
            configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) +
                                                       "/xml/ddsperf/ddsperf_types.xml"};
            CountingListener listener;
            Zendrix::Orvanta engine;
            engine.Init(configuration);
            engine.BindListener(&listener, Zendrix::ON_DISCOVERY_DATA_JSON);
            engine.Run();
            engine.DissectRecordingFile(path, true);
            engine.Shutdown();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dissection failed: %s\n", e.what());
            status = 1;
        }
        _exit(status);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void DiscoveryFlood(benchmark::State& state) {
    const std::string flood = WriteFlood(FLOOD);
    const std::string capped = WriteFlood(CAPPED);
    const std::string small = WriteFlood(SMALL);
    double floodPeak = 0;
    double cappedPeak = 0;
    double smallPeak = 0;
    for (auto _ : state) {
        smallPeak = ChildPeakMiB(small);
        cappedPeak = ChildPeakMiB(capped);
        floodPeak = ChildPeakMiB(flood);
    }
    for (const std::string& path : {flood, capped, small}) {
        std::filesystem::remove(path);
    }
    if (floodPeak < 0 || cappedPeak <= 0 || smallPeak <= 0) {
        state.SkipWithError("a dissection failed");
        return;
    }
    state.counters["flood_peak_MiB"] = floodPeak;
    state.counters["capped_peak_MiB"] = cappedPeak;
    state.counters["small_peak_MiB"] = smallPeak;
    state.counters["flood_to_capped"] = floodPeak / cappedPeak;
    state.counters["flood_to_small"] = floodPeak / smallPeak;
}

BENCHMARK(DiscoveryFlood)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
