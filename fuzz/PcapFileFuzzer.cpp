// libFuzzer target for whole capture files through the passive pipeline: the input is written as a ".pcap" file and
// dissected (blocking) by one engine in RECORD_DISSECTION that knows ddsperf's types and has a listener bound, so the
// file header (magic, link type, snapshot length), every record header (caplen, truncation), the frames and the RTPS
// traffic in them reach libpcap, the capture loop, the router, the discovery and user-data stages and the output.
// A file may be refused or reported damaged, always with the engine's own error; the engine must stay usable.
// Seeds: tests/data/fuzz/PcapFileFuzzer/ (the first records of the recorded captures, with other link types,
// oversized and truncated records; make-capture-seeds.py).
#include <boost/log/core.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "EngineListener.h"
#include "Orvanta.h"

namespace {

class DiscardingListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string& json) override { m_bytes += json.size(); }
    void OnUserDataMap(const std::map<std::string, std::string>& values) override { m_bytes += values.size(); }
    void OnDiscoveryDataJson(const std::string& json) override { m_bytes += json.size(); }

private:
    size_t m_bytes = 0;
};

std::string InputPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("pcap-file-fuzzer-" + std::to_string(getpid()) + ".pcap")).string();
    return path;
}

Zendrix::Orvanta& Engine() {
    static DiscardingListener listener;
    static Zendrix::Orvanta* engine = [] {
        Zendrix::EngineConfiguration configuration;
        configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = 2;
        configuration.enableJsonOutput = true;
        configuration.enableMapOutput = true;
        configuration.ddsConfigurationFilesPath = {std::string(ZENDRIX_TEST_DATA_DIR) +
                                                   "/xml/ddsperf/ddsperf_types.xml"};
        auto* created = new Zendrix::Orvanta;
        created->Init(configuration);
        created->BindListener(&listener, Zendrix::ON_USER_DATA_JSON | Zendrix::ON_USER_DATA_MAP |
                                             Zendrix::ON_DISCOVERY_DATA_JSON);
        created->Run();
        return created;
    }();
    return *engine;
}

} // namespace

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine();
    boost::log::core::get()->set_logging_enabled(false);
    InputPath(); // made before the exit handler is registered, so that it outlives the handler
    std::atexit([] {
        Engine().Shutdown();
        std::remove(InputPath().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(InputPath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        Engine().DissectRecordingFile(InputPath(), true);
    } catch (const std::runtime_error&) {
        // refused or damaged: reported, which is what is asked of it
    }
    return 0;
}
