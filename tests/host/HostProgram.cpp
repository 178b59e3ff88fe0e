// A host that knows only the installed headers and library: it configures the factory with a log directory, writes
// through the external logger, finalizes, and checks what the log files hold. argv[1] is the log directory; the
// program runs in a scratch working directory, where the file being written lies.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineConfiguration.h"
#include "ExternalLogger.h"
#include "FactoryConfiguration.h"
#include "Orvanta.h"
#include "TypeInfo.h"

namespace fs = std::filesystem;

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

std::vector<fs::path> LogFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename().string().rfind("Zendrix.OrvantaLog_", 0) == 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Messages of the host's own records in the log files of dir; every line must follow the log's line format.
std::vector<std::string> HostRecords(const fs::path& dir) {
    static const std::regex line(
        R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}\] \[0x[0-9a-f]+\] \[([a-z]+)\] \[\d+\] (.*)$)");
    std::vector<std::string> records;
    for (const fs::path& file : LogFiles(dir)) {
        std::ifstream in(file);
        for (std::string text; std::getline(in, text);) {
            std::smatch match;
            Check(std::regex_match(text, match, line), "line format: " + text);
            if (!match.empty() && match[2].str().rfind("host ", 0) == 0) {
                records.push_back(match[1].str() + ": " + match[2].str());
            }
        }
    }
    return records;
}

Zendrix::FactoryConfiguration Configuration(const fs::path& logDir, Zendrix::LogSeverityLevel verbosity) {
    Zendrix::FactoryConfiguration config;
    config.loggerConfiguration.verbosity = verbosity;
    config.loggerConfiguration.path = logDir.string();
    return config;
}

void RecordsAreFilteredByVerbosity(const fs::path& logDir) {
    Zendrix::Orvanta::SetFactoryConfiguration(Configuration(logDir, Zendrix::warning));
    const Zendrix::LogSeverityLevel levels[] = {Zendrix::trace, Zendrix::debug, Zendrix::info,
                                                Zendrix::warning, Zendrix::error, Zendrix::fatal};
    const char* names[] = {"trace", "debug", "info", "warning", "error", "fatal"};
    for (int i = 0; i < 6; ++i) {
        Zendrix::ExternalLogger::Log(levels[i], std::string("host record at ") + names[i]);
    }
    try {
        Zendrix::Orvanta::SetFactoryConfiguration(Configuration(logDir, Zendrix::warning));
        Check(false, "a second configuration was accepted");
    } catch (const std::runtime_error& e) {
        Check(std::string(e.what()) == "EngineFactory is already configured", std::string("error text: ") + e.what());
    }
    Zendrix::Orvanta::FinalizeFactory();

    const std::vector<std::string> expected = {"warning: host record at warning", "error: host record at error",
                                               "fatal: host record at fatal"};
    Check(HostRecords(fs::current_path()) == expected, "records at and above warning, each once, in order");
}

void RotationKeepsMaxFiles(const fs::path& firstLogDir, const fs::path& logDir) {
    Zendrix::FactoryConfiguration config = Configuration(logDir, Zendrix::info);
    config.loggerConfiguration.maxFileSize = 400;
    config.loggerConfiguration.maxFiles = 2;
    Zendrix::Orvanta::SetFactoryConfiguration(config);
    for (int i = 0; i < 60; ++i) {
        Zendrix::ExternalLogger::Log(Zendrix::info, "host rotation record " + std::to_string(i));
    }
    Zendrix::Orvanta::FinalizeFactory();

    Check(LogFiles(logDir).size() == 2, "maxFiles files collected into the log directory");
    for (const fs::path& file : LogFiles(logDir)) {
        Check(fs::file_size(file) <= 400, "rotated at maxFileSize: " + file.string());
    }
    const std::vector<std::string> active = HostRecords(fs::current_path());
    Check(!active.empty() && active.back() == "info: host rotation record 59", "latest record in the active file");
    // The first configuration's file was closed and collected when the log was configured again.
    const std::vector<std::string> first = HostRecords(firstLogDir);
    Check(first.size() == 3 && first.front() == "warning: host record at warning",
          "first file collected into the first log directory");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zendrix_host LOG_DIRECTORY\n");
        return 2;
    }
    const fs::path logDir = fs::absolute(argv[1]);
    const fs::path rotationDir = logDir / "rotation";
    fs::create_directories(rotationDir);

    Zendrix::EngineConfiguration engineConfig;
    Zendrix::Enumerator red;
    red.name = "RED";
    Check(red == red && engineConfig.threadPoolSize == 1, "public records");
    Check(Zendrix::Orvanta::Version() == "4.6.1.5", "version " + Zendrix::Orvanta::Version());

    try {
        RecordsAreFilteredByVerbosity(logDir);
        RotationKeepsMaxFiles(logDir, rotationDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAILED: unexpected error: %s\n", e.what());
        return 1;
    }
    if (failures == 0) {
        std::printf("host checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
