// A minimal host of the library. It initialises an engine from the engine-configuration file of a folder and runs
// it; then, as asked:
//   orvanta_host FOLDER monitor SECONDS   prints every discovery and user sample received during SECONDS, one line
//                                         each: the topic and the sample's values (its flat map's "SampleData." keys)
//   orvanta_host FOLDER inject WRITER     injects five KeyedSeq samples through WRITER (publisher::writer), three
//                                         from JSON text and two from flat maps, and stays 3 s so that late monitors
//                                         still meet the writer
// Every error is a std::runtime_error with a complete message, printed here before exiting with 1.
#include <Zendrix/EngineListener.h>
#include <Zendrix/Orvanta.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Handlers run on the engine's threads: one line at a time.
class SamplePrinter : public Zendrix::EngineListener {
public:
    void OnUserDataMap(const std::map<std::string, std::string>& values) override { Print("sample", values); }
    void OnDiscoveryDataMap(const std::map<std::string, std::string>& values) override { Print("discovered", values); }

private:
    void Print(const char* kind, const std::map<std::string, std::string>& values) {
        std::string line = std::string(kind) + " " + Value(values, "SampleMetaData.CommonMetaData.topic_name") + ":";
        for (const auto& [key, value] : values) {
            if (key.rfind("SampleData.", 0) == 0) {
                line += " " + key.substr(11) + "=" + value;
            }
        }
        const std::lock_guard lock(m_print);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    static std::string Value(const std::map<std::string, std::string>& values, const std::string& key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }

    std::mutex m_print;
};

void Inject(Zendrix::Orvanta& engine, const std::string& writer) {
    // Injected JSON mirrors what dissection writes: the sample's members under "SampleData".
    for (int seq = 1; seq <= 3; ++seq) {
        engine.InjectMessage(
            writer, R"({"SampleData":{"seq":)" + std::to_string(seq) + R"(,"keyval":0,"baggage":[1,2]}})", true, true);
    }
    // A flat map names each member by its path below "SampleData".
    for (int seq = 4; seq <= 5; ++seq) {
        engine.InjectMessage(writer, {{"SampleData.seq", std::to_string(seq)}, {"SampleData.keyval", "0"}}, true, true);
    }
    std::printf("injected 5 samples through %s\n", writer.c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(3));
}

} // namespace

int main(int argc, char** argv) {
    const std::string action = argc == 4 ? argv[2] : "";
    if (action != "monitor" && action != "inject") {
        std::fprintf(stderr, "usage: %s FOLDER monitor SECONDS | %s FOLDER inject PUBLISHER::WRITER\n", argv[0],
                     argv[0]);
        return 2;
    }
    try {
        SamplePrinter printer; // outlives the engine, which may call it until Shutdown
        Zendrix::Orvanta engine;
        engine.Init(argv[1], ""); // reads FOLDER/Zendrix_Orvanta_Config.xml
        if (action == "inject") {
            engine.Run();
            Inject(engine, argv[3]);
        } else {
            // The map events need the map output on (map_output in the file).
            engine.BindListener(&printer, Zendrix::ON_USER_DATA_MAP | Zendrix::ON_DISCOVERY_DATA_MAP);
            engine.Run();
            std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[3])));
        }
        engine.Shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
