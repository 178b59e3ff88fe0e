// Log volume under hostile traffic, through the public class (and the shared library, so that the same program
// measures another build with LD_LIBRARY_PATH, before and after a change in one run): two generated captures are
// dissected in RECORD_DISSECTION with the log at its default verbosity (info), and the size of the log files is
// given against the size of the capture.
//
//   rtps-noise           RTPS messages from 64 participants (NOISE_SOURCES) whose submessages are DATA of the
//                        discovery writers with parameter lists of random ids, lengths and bytes (values of the
//                        wrong length, lists that run past their payload, names of binary bytes), and DATA of writers
//                        nobody announced
//   duplicate-fragments  the first IPv4 fragment of a datagram captured again and again (a mirror port that copies
//                        every frame many times), from 4 sources
//
// Usage: LogVolumeBench [noise megabytes, default 64]. Set ZENDRIX_BENCH_LIBRARY_NOTE to a label to print it, and
// NOISE_SOURCES to the number of sending participants of the noise (default 64): with many, every new participant
// adds its "Inserted a new Data(p)" record at info.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Orvanta.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16BE(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void Put16LE(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32LE(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void Put32BE(Bytes& out, uint32_t value) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Ethernet II, IPv4 (from 10.0.0.source, fragment fields as given) and `data` as the IPv4 payload.
Bytes Frame(uint8_t source, uint16_t identification, uint16_t fragmentField, const Bytes& data) {
    Bytes out(12, 0);
    Put16BE(out, 0x0800);
    out.push_back(0x45);
    out.push_back(0);
    Put16BE(out, static_cast<uint16_t>(20 + data.size()));
    Put16BE(out, identification);
    Put16BE(out, fragmentField);
    out.push_back(64);
    out.push_back(17);
    Put16BE(out, 0);
    out.insert(out.end(), {10, 0, 0, source, 239, 255, 0, 1});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Udp(const Bytes& payload) {
    Bytes out;
    Put16BE(out, 7410);
    Put16BE(out, 7400);
    Put16BE(out, static_cast<uint16_t>(8 + payload.size()));
    Put16BE(out, 0);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

class PcapWriter {
public:
    explicit PcapWriter(const std::filesystem::path& path) : m_out(path, std::ios::binary) {
        const uint32_t header[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        m_out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    void Write(const Bytes& frame) {
        ++m_micros;
        const uint32_t record[4] = {1700000000 + static_cast<uint32_t>(m_micros / 1000000),
                                    static_cast<uint32_t>(m_micros % 1000000), static_cast<uint32_t>(frame.size()),
                                    static_cast<uint32_t>(frame.size())};
        m_out.write(reinterpret_cast<const char*>(record), sizeof record);
        m_out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }

private:
    std::ofstream m_out;
    uint64_t m_micros = 0;
};

// One DATA submessage (little endian, with data) of that writer, its serialized payload as given.
Bytes DataSubmessage(uint32_t writer, uint32_t sequence, const Bytes& payload) {
    Bytes body;
    Put16LE(body, 0);
    Put16LE(body, 16);
    Put32BE(body, writer == 0x000100c2 ? 0x000100c7 : writer == 0x000003c2 ? 0x000003c7 : 0x000004c7);
    Put32BE(body, writer);
    Put32LE(body, 0);
    Put32LE(body, sequence);
    body.insert(body.end(), payload.begin(), payload.end());
    Bytes out{0x15, 0x05};
    Put16LE(out, static_cast<uint16_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A parameter list (PL_CDR_LE) of random parameters: known ids with values of random length and bytes, unknown ids,
// and at times a length that runs past the end.
Bytes NoiseParameterList(std::mt19937& random) {
    static constexpr uint16_t IDS[] = {0x0005, 0x0007, 0x000f, 0x0015, 0x0016, 0x001a, 0x0002, 0x0050,
                                       0x005a, 0x0062, 0x0031, 0x0032, 0x0048, 0x0058, 0x8000, 0x4001};
    Bytes out{0x00, 0x03, 0x00, 0x00};
    const int count = static_cast<int>(random() % 8) + 1;
    for (int p = 0; p < count; ++p) {
        const uint16_t id = IDS[random() % std::size(IDS)];
        const uint16_t length = static_cast<uint16_t>((random() % 24) * 4 + (random() % 5 == 0 ? 2 : 0));
        Put16LE(out, id);
        Put16LE(out, random() % 10 == 0 ? static_cast<uint16_t>(length + 400) : length);
        if (id == 0x0005 || id == 0x0007) {
            Put32LE(out, length >= 4 ? length - 4u : 0u); // a string's length, then binary bytes
            for (int b = 4; b < length; ++b) {
                out.push_back(static_cast<uint8_t>(random()));
            }
        } else {
            for (int b = 0; b < length; ++b) {
                out.push_back(static_cast<uint8_t>(random()));
            }
        }
    }
    if (random() % 2 == 0) {
        Put16LE(out, 1);
        Put16LE(out, 0);
    }
    return out;
}

// The RTPS-noise capture, about `megabytes` large.
void WriteNoise(const std::filesystem::path& path, size_t megabytes) {
    std::mt19937 random(20261218);
    const char* sources = std::getenv("NOISE_SOURCES");
    std::vector<std::array<uint8_t, 12>> prefixes(sources != nullptr ? std::strtoul(sources, nullptr, 10) : 64);
    for (auto& prefix : prefixes) {
        for (uint8_t& byte : prefix) {
            byte = static_cast<uint8_t>(random());
        }
    }
    PcapWriter out(path);
    size_t written = 0;
    uint32_t sequence = 0;
    static constexpr uint32_t DISCOVERY_WRITERS[] = {0x000100c2, 0x000003c2, 0x000004c2};
    while (written < megabytes * 1000000) {
        const size_t source = random() % prefixes.size();
        Bytes rtps{'R', 'T', 'P', 'S', 2, 3, 0x01, 0x10};
        rtps.insert(rtps.end(), prefixes[source].begin(), prefixes[source].end());
        const int submessages = static_cast<int>(random() % 3) + 1;
        for (int s = 0; s < submessages; ++s) {
            const uint32_t writer = random() % 8 == 0 ? 0x00000102 + (static_cast<uint32_t>(random() % 16) << 8)
                                                      : DISCOVERY_WRITERS[random() % 3];
            const Bytes sub = DataSubmessage(writer, ++sequence, NoiseParameterList(random));
            rtps.insert(rtps.end(), sub.begin(), sub.end());
        }
        const Bytes frame =
            Frame(static_cast<uint8_t>(1 + source % 4), static_cast<uint16_t>(sequence), 0x4000, Udp(rtps));
        out.Write(frame);
        written += frame.size() + 16;
    }
}

// The duplicate-fragment flood: the first fragment of one datagram per source, captured `copies` times each.
void WriteDuplicateFragments(const std::filesystem::path& path, size_t copies) {
    PcapWriter out(path);
    Bytes first{'R', 'T', 'P', 'S', 2, 3, 0x01, 0x10};
    first.resize(32, 0x5a);
    for (size_t copy = 0; copy < copies; ++copy) {
        for (uint8_t source = 1; source <= 4; ++source) {
            out.Write(Frame(source, 0x0101, 0x2000, Udp(first)));
        }
    }
}

uintmax_t LogBytes(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

// Dissects the capture with the log in a folder of its own; the log's size in bytes.
uintmax_t LogOfDissection(const std::filesystem::path& capture, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    Zendrix::Orvanta::FinalizeFactory();
    Zendrix::FactoryConfiguration factory;
    factory.loggerConfiguration.path = folder.string();
    Zendrix::Orvanta::SetFactoryConfiguration(factory);
    {
        Zendrix::EngineConfiguration configuration;
        configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = 4;
        configuration.enableJsonOutput = true;
        configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) +
                                                   "/xml/ddsperf/ddsperf_types.xml"};
        Zendrix::Orvanta engine;
        engine.Init(configuration);
        engine.Run();
        try {
            engine.DissectRecordingFile(capture.string(), true);
        } catch (const std::exception& error) {
            std::printf("%s: %s\n", capture.filename().c_str(), error.what());
        }
        engine.Shutdown();
    }
    Zendrix::Orvanta::FinalizeFactory();
    return LogBytes(folder);
}

} // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    std::string dir = (std::filesystem::temp_directory_path() / "zendrix-logvolumebench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    const std::filesystem::path scratch = dir;
    const std::filesystem::path noise = scratch / "rtps-noise.pcap";
    const std::filesystem::path duplicates = scratch / "duplicate-fragments.pcap";
    WriteNoise(noise, megabytes);
    WriteDuplicateFragments(duplicates, 17500);
    if (const char* note = std::getenv("ZENDRIX_BENCH_LIBRARY_NOTE")) {
        std::printf("library: %s\n", note);
    }
    std::printf("%-22s %14s %14s %10s\n", "capture", "capture bytes", "log bytes", "log/input");
    for (const auto& capture : {noise, duplicates}) {
        const uintmax_t input = std::filesystem::file_size(capture);
        const uintmax_t log = LogOfDissection(capture, scratch / ("log-" + capture.stem().string()));
        std::printf("%-22s %14ju %14ju %9.3f%%\n", capture.stem().c_str(), input, log,
                    100.0 * static_cast<double>(log) / static_cast<double>(input));
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(scratch);
    return 0;
}
