// The live side of bench/live_overload.sh: PASSIVE_DYNAMIC_MONITORING on lo with the ddsperf types and a listener
// that spends about 25 us on every user sample, while the script's ddsperf peers flood the adapter. Prints, once a
// second, the listener calls of that second and the resident memory, then the totals and how long Shutdown took.
// Uses the public class only, through the shared library, so that the same program also measures another build of
// the library (LD_LIBRARY_PATH). Run it only inside a private network namespace (the script does).
//
// Usage: LiveOverloadBench <ddsperf_types.xml> <pool threads> <seconds> <log directory>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "EngineListener.h"
#include "Orvanta.h"
#include "support/ProcessStatus.h"

namespace {

constexpr std::chrono::microseconds LISTENER_WORK{25};
// The run ends early above this, as a guard for the machine.
constexpr double RSS_GUARD_MB = 2048;

class SlowListener : public Zendrix::EngineListener {
public:
    void OnUserDataJson(const std::string& json) override {
        // Busy, as a listener that parses and stores the sample would be; sleeping would hand the core away.
        const auto until = std::chrono::steady_clock::now() + LISTENER_WORK;
        size_t work = json.size();
        while (std::chrono::steady_clock::now() < until) {
            work = work * 31 + 7;
        }
        m_sink.store(work, std::memory_order_relaxed);
        m_userSamples.fetch_add(1, std::memory_order_relaxed);
    }
    void OnDiscoveryDataJson(const std::string&) override { m_discoverySamples.fetch_add(1); }

    uint64_t UserSamples() const { return m_userSamples.load(std::memory_order_relaxed); }
    uint64_t DiscoverySamples() const { return m_discoverySamples.load(); }

private:
    std::atomic<uint64_t> m_userSamples{0};
    std::atomic<uint64_t> m_discoverySamples{0};
    std::atomic<size_t> m_sink{0};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <ddsperf_types.xml> <pool threads> <seconds> <log directory>\n", argv[0]);
        return 2;
    }
    const int seconds = std::atoi(argv[3]);
    Zendrix::FactoryConfiguration factory;
    factory.loggerConfiguration.verbosity = Zendrix::info;
    factory.loggerConfiguration.path = argv[4];
    Zendrix::Orvanta::SetFactoryConfiguration(factory);

    Zendrix::EngineConfiguration configuration;
    configuration.engineOperationMode = Zendrix::EngineOperationMode::PASSIVE_DYNAMIC_MONITORING;
    configuration.monitoredInterfaceName = "lo";
    configuration.threadPoolSize = static_cast<uint64_t>(std::atoi(argv[2]));
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {argv[1]};
    SlowListener listener;
    Zendrix::Orvanta engine;
    engine.Init(configuration);
    engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON | Zendrix::ON_DISCOVERY_DATA_JSON);
    engine.Run();
    std::printf("capturing\n");
    std::fflush(stdout);

    double peakMegabytes = 0;
    uint64_t before = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int second = 1; second <= seconds; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        const uint64_t calls = listener.UserSamples();
        const double megabytes = ProcessStatusMegabytes("VmRSS:");
        peakMegabytes = std::max(peakMegabytes, megabytes);
        std::printf("second %d calls %llu rss_mb %.1f\n", second, static_cast<unsigned long long>(calls - before),
                    megabytes);
        std::fflush(stdout);
        before = calls;
        if (megabytes > RSS_GUARD_MB) {
            std::printf("guard: resident memory over %.0f MB, stopping\n", RSS_GUARD_MB);
            break;
        }
    }
    const auto shutdownStart = std::chrono::steady_clock::now();
    engine.Shutdown();
    const double shutdownSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shutdownStart).count();
    std::printf("delivered %llu discovery %llu peak_rss_mb %.1f shutdown_s %.2f\n",
                static_cast<unsigned long long>(listener.UserSamples()),
                static_cast<unsigned long long>(listener.DiscoverySamples()), peakMegabytes, shutdownSeconds);
    Zendrix::Orvanta::FinalizeFactory();
    return 0;
}
