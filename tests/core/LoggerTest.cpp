// The process-wide log is process-wide state: each test sets it up afresh in its own scratch directories (every
// set-up replaces the previous file sink), and reads the file being written in the working directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "ExternalLogger.h"
#include "core/EngineFactory.h"
#include "core/LogLineText.h"
#include "core/Logger.h"
#include "platform/log/PlatformLogger.h"
#include "support/LogRecords.h"
#include "support/ParkProcessLog.h"
#include "support/ScratchDirectory.h"

using namespace Zendrix;

namespace {

constexpr char kLogPrefix[] = "Zendrix.OrvantaLog_";

// Runs step on a thread of its own; a step that does not return in time ends the test program as a failure
// instead of stalling the run.
void ReturnsInTime(const std::string& what, const std::function<void()>& step) {
    auto done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::cerr << "FAILED: " << what << " did not return within 60 s" << std::endl;
        std::_Exit(EXIT_FAILURE);
    }
    done.get();
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { work.EnterAsWorkingDirectory(); }
    void TearDown() override { ParkProcessLog(); }

    LoggerConfiguration Config(LogSeverityLevel verbosity) const {
        LoggerConfiguration config;
        config.verbosity = verbosity;
        config.path = logs.Path().string();
        return config;
    }

    // Records in the file being written in the working directory.
    std::vector<LogRecord> ActiveRecords() {
        Logger::Shutdown();
        return ReadLogRecords(work.Path());
    }

    ScratchDirectory work;
    ScratchDirectory logs;
};

TEST_F(LoggerTest, LinesFollowTheFormatAndTheVerbosityFilter) {
    Logger::Init(Config(warning));
    const LogSeverityLevel levels[] = {trace, debug, info, warning, error, fatal};
    for (LogSeverityLevel level : levels) {
        ExternalLogger::Log(level, "filter probe " + std::to_string(level));
    }
    const std::vector<LogRecord> probes = RecordsContaining(ActiveRecords(), "filter probe ");
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0].severity, "warning");
    EXPECT_EQ(probes[0].message, "filter probe 3");
    EXPECT_EQ(probes[1].severity, "error");
    EXPECT_EQ(probes[2].severity, "fatal");
    EXPECT_LT(probes[0].lineId, probes[1].lineId);
    EXPECT_LT(probes[1].lineId, probes[2].lineId);
    EXPECT_EQ(Logger::LoggerVerbosity(), "WARNING");
}

TEST_F(LoggerTest, ExternalRecordKeepsItsTextUnchanged) {
    Logger::Init(Config(info));
    ExternalLogger::Log(info, "x");
    const std::vector<LogRecord> records = ActiveRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().severity, "info");
    EXPECT_EQ(records.back().message, "x");
}

TEST_F(LoggerTest, SetUpRecordsComeFirstAtDebug) {
    Logger::Init(Config(debug));
    const std::vector<LogRecord> records = ActiveRecords();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].severity, "debug");
    EXPECT_EQ(records[0].message, "InitConnextLogger");
    EXPECT_EQ(records[1].message, "Logger initialized with verbosity level DEBUG");
}

TEST_F(LoggerTest, VerbosityAboveFatalLetsNothingThrough) {
    Logger::Init(Config(static_cast<LogSeverityLevel>(7)));
    ExternalLogger::Log(fatal, "beyond fatal");
    EXPECT_TRUE(ActiveRecords().empty());
    EXPECT_EQ(Logger::LoggerVerbosity(), "ERROR");
}

TEST_F(LoggerTest, ExternalSeverityOutsideTheScaleIsWrittenAsTheNearest) {
    Logger::Init(Config(trace));
    ExternalLogger::Log(static_cast<LogSeverityLevel>(9), "above fatal");
    ExternalLogger::Log(static_cast<LogSeverityLevel>(-4), "below trace");
    const std::vector<LogRecord> records = ActiveRecords();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].severity, "fatal");
    EXPECT_EQ(records[records.size() - 2].message, "above fatal");
    EXPECT_EQ(records.back().severity, "trace");
}

TEST_F(LoggerTest, VerbosityNames) {
    const std::pair<int, const char*> cases[] = {{0, "TRACE"}, {1, "DEBUG"}, {2, "INFO"}, {3, "WARNING"},
                                                 {4, "ERROR"}, {5, "FATAL"}, {6, "ERROR"}, {-1, "ERROR"}};
    for (const auto& [verbosity, name] : cases) {
        Logger::Init(Config(static_cast<LogSeverityLevel>(verbosity)));
        EXPECT_EQ(Logger::LoggerVerbosity(), name) << verbosity;
    }
}

TEST_F(LoggerTest, MissingOrNonDirectoryLogPathIsRefused) {
    const std::string missing = (logs.Path() / "absent").string();
    const std::string regularFile = (logs.Path() / "file.txt").string();
    std::ofstream(regularFile) << "not a directory";
    for (const std::string& path : {missing, regularFile}) {
        LoggerConfiguration config = Config(error);
        config.path = path;
        try {
            Logger::Init(config);
            FAIL() << "accepted " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Provided loggingDir doesn't exist: " + path);
        }
        // The configuration is taken before the directory is checked.
        EXPECT_EQ(Logger::LoggerVerbosity(), "ERROR");
    }
}

TEST_F(LoggerTest, EmptyPathCollectsIntoTheWorkingDirectory) {
    LoggerConfiguration config = Config(info);
    config.path.clear();
    config.maxFileSize = 256;
    config.maxFiles = 50;
    Logger::Init(config);
    for (int i = 0; i < 20; ++i) {
        ExternalLogger::Log(info, "filling the working directory " + std::to_string(i));
    }
    Logger::Shutdown();
    EXPECT_GT(FileNames(work.Path(), kLogPrefix).size(), 2u);
    EXPECT_TRUE(FileNames(logs.Path(), kLogPrefix).empty());
}

TEST_F(LoggerTest, RotationKeepsAtMostMaxFilesInTheLogDirectory) {
    LoggerConfiguration config = Config(info);
    config.maxFileSize = 300;
    config.maxFiles = 2;
    Logger::Init(config);
    for (int i = 0; i < 100; ++i) {
        ExternalLogger::Log(info, "rotation record " + std::to_string(i));
    }
    Logger::Shutdown();
    const std::vector<std::string> collected = FileNames(logs.Path(), kLogPrefix);
    EXPECT_EQ(collected.size(), 2u);
    for (const std::string& name : collected) {
        EXPECT_LE(std::filesystem::file_size(logs.Path() / name), 300u) << name;
    }
    // The file being written stays in the working directory and holds the latest record.
    const std::vector<LogRecord> active = ActiveRecords();
    ASSERT_FALSE(active.empty());
    EXPECT_EQ(active.back().message, "rotation record 99");
}

TEST_F(LoggerTest, SecondSetUpReplacesTheSinkAndWritesEachRecordOnce) {
    Logger::Init(Config(info));
    ExternalLogger::Log(info, "before the second set-up");
    ScratchDirectory secondLogs;
    LoggerConfiguration second = Config(info);
    second.path = secondLogs.Path().string();
    Logger::Init(second);
    ExternalLogger::Log(info, "after the second set-up");
    Logger::Shutdown();

    // The first file was closed and collected into the first log directory when the sink was replaced.
    const std::vector<LogRecord> first = ReadLogRecords(logs.Path());
    EXPECT_EQ(RecordsContaining(first, "before the second set-up").size(), 1u);
    EXPECT_TRUE(RecordsContaining(first, "after the second set-up").empty());

    std::vector<LogRecord> all = first;
    for (const LogRecord& r : ActiveRecords()) {
        all.push_back(r);
    }
    for (const LogRecord& r : ReadLogRecords(secondLogs.Path())) {
        all.push_back(r);
    }
    EXPECT_EQ(RecordsContaining(all, "before the second set-up").size(), 1u);
    EXPECT_EQ(RecordsContaining(all, "after the second set-up").size(), 1u);
    ParkProcessLog(); // before secondLogs goes
}

TEST_F(LoggerTest, SetUpAgainInTheSameDirectoryContinuesTheNumbering) {
    LoggerConfiguration config = Config(info);
    config.maxFiles = 5;
    Logger::Init(config);
    ExternalLogger::Log(info, "first file");
    Logger::Init(config);
    ExternalLogger::Log(info, "second file");
    Logger::Init(config);
    EXPECT_EQ(FileNames(logs.Path(), kLogPrefix),
              (std::vector<std::string>{"Zendrix.OrvantaLog_0.log", "Zendrix.OrvantaLog_1.log"}));
    EXPECT_EQ(RecordsContaining(ReadLogRecords(logs.Path()), " file").size(), 2u);
}

TEST_F(LoggerTest, FilesOfAnEarlierRunCountTowardsMaxFiles) {
    // Oldest first, as the collector deletes them.
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    int age = 3;
    for (const char* name : {"Zendrix.OrvantaLog_0.log", "Zendrix.OrvantaLog_1.log", "Zendrix.OrvantaLog_2.log"}) {
        std::ofstream(logs.Path() / name) << "[2026-01-01 00:00:00.000000] [0x1] [info] [1] earlier run\n";
        std::filesystem::last_write_time(logs.Path() / name, hourAgo - std::chrono::minutes(age--));
    }
    LoggerConfiguration config = Config(info);
    config.maxFiles = 2;
    Logger::Init(config);
    ExternalLogger::Log(info, "this run");
    Logger::Init(Config(info)); // collects the file of this run
    EXPECT_EQ(FileNames(logs.Path(), kLogPrefix),
              (std::vector<std::string>{"Zendrix.OrvantaLog_2.log", "Zendrix.OrvantaLog_3.log"}));
}

TEST_F(LoggerTest, RelativeLogPathStaysPutWhenTheWorkingDirectoryChanges) {
    std::filesystem::create_directory(work.Path() / "relative");
    LoggerConfiguration config = Config(trace);
    config.path = "relative";
    config.maxFileSize = 200;
    config.maxFiles = 100;
    Logger::Init(config);
    EXPECT_EQ(platform::PlatformLogger::Instance().OutputFileSet()->prefix,
              (work.Path() / "relative" / "DDSInternalLog").string());
    {
        ScratchDirectory elsewhere;
        elsewhere.EnterAsWorkingDirectory();
        for (int i = 0; i < 10; ++i) {
            ExternalLogger::Log(info, "written while elsewhere " + std::to_string(i));
        }
        Logger::Shutdown();
        EXPECT_TRUE(FileNames(elsewhere.Path(), kLogPrefix).empty());
    }
    EXPECT_FALSE(FileNames(work.Path() / "relative", kLogPrefix).empty());
    EXPECT_FALSE(FileNames(work.Path(), kLogPrefix).empty());
}

TEST_F(LoggerTest, MessagesBelowTheLevelAreNeverBuilt) {
    Logger::Init(Config(info));
    int built = 0;
    auto build = [&built] { return ++built; };
    ZLOG_DEBUG << "value " << build();
    ZLOG_TRACE << "value " << build();
    EXPECT_EQ(built, 0);
    ZLOG_INFO << "value " << build();
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(Logger::IsEnabled(debug));
    EXPECT_TRUE(Logger::IsEnabled(warning));
}

TEST_F(LoggerTest, PlatformLogWritesFilesOnlyAtTrace) {
    using platform::PlatformLogger;
    using platform::PlatformLogVerbosity;
    Logger::Init(Config(trace));
    PlatformLogger& platformLog = PlatformLogger::Instance();
    EXPECT_EQ(platformLog.Verbosity(), PlatformLogVerbosity::STATUS_ALL);
    EXPECT_EQ(platformLog.PrintFormat(), platform::PlatformLogPrintFormat::TIMESTAMPED);
    const auto files = platformLog.OutputFileSet();
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->prefix, (logs.Path() / "DDSInternalLog").string());
    EXPECT_EQ(files->suffix, ".log");
    EXPECT_EQ(files->maxBytesPerFile, -1); // the unbounded default, narrowed
    EXPECT_EQ(files->maxFiles, 1);

    for (LogSeverityLevel level : {debug, info, warning, error, fatal}) {
        Logger::Init(Config(level));
        EXPECT_EQ(platformLog.Verbosity(), PlatformLogVerbosity::SILENT) << level;
    }
}

TEST_F(LoggerTest, RecordsLongerThanTheFileSizeAreWrittenWholeIntoAFileOfTheirOwn) {
    const struct {
        uintmax_t maxFileSize;
        size_t recordBytes;
    } cases[] = {{1, 20}, {100, 20}, {150, 20}, {150, 400}, {1000, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE("maxFileSize " + std::to_string(c.maxFileSize) + ", record of " + std::to_string(c.recordBytes) +
                     " bytes");
        ScratchDirectory caseLogs;
        LoggerConfiguration config = Config(debug);
        config.path = caseLogs.Path().string();
        config.maxFileSize = c.maxFileSize;
        config.maxFiles = 100;
        const std::string record(c.recordBytes, 'r');
        ReturnsInTime("set-up", [&] { Logger::Init(config); });
        ReturnsInTime("a long record", [&] { ExternalLogger::Log(info, record); });
        ReturnsInTime("the next record", [&] { ExternalLogger::Log(info, "good call"); });
        Logger::Shutdown();

        std::vector<LogRecord> all = ReadLogRecords(caseLogs.Path());
        for (const LogRecord& r : ReadLogRecords(work.Path())) {
            all.push_back(r);
        }
        EXPECT_EQ(RecordsContaining(all, record).size(), 1u);
        EXPECT_EQ(RecordsContaining(all, "good call").size(), 1u);
        // The set-up's two records, the long one and the next: one file each at most.
        EXPECT_LE(FileNames(caseLogs.Path(), kLogPrefix).size() + FileNames(work.Path(), kLogPrefix).size(), 4u);
        ParkProcessLog(); // before caseLogs goes
    }
}

TEST_F(LoggerTest, LongMessagesAreCutSayingHowMuchWasLeftOut) {
    Logger::Init(Config(info));
    // A two-byte character straddles the cut: the line keeps whole characters only.
    const std::string message = std::string(LogLineText::kMaxMessageBytes - 1, 'm') + "\xc3\xa9" + "tail";
    ExternalLogger::Log(info, message);
    ExternalLogger::Log(info, "short message");
    const std::vector<LogRecord> records = ActiveRecords();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].message,
              std::string(LogLineText::kMaxMessageBytes - 1, 'm') + " [cut: 6 more bytes not logged]");
    EXPECT_EQ(records.back().message, "short message");
}

TEST_F(LoggerTest, FoldersWhereNoFileCanBeCreatedAreReportedAtSetUp) {
    // No process, root included, can create a file in /proc/self.
    const std::string unwritable = "/proc/self";
    LoggerConfiguration named = Config(info);
    named.path = unwritable;
    try {
        Logger::Init(named);
        FAIL() << "accepted " << unwritable;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Provided loggingDir is not writable: /proc/self (", 0), 0u) << e.what();
    }

    // The working directory holds the file being written: set-up goes on and says on stderr that nothing is logged.
    ASSERT_EQ(::chdir(unwritable.c_str()), 0);
    testing::internal::CaptureStderr();
    Logger::Init(Config(info));
    const std::string warning = testing::internal::GetCapturedStderr();
    ASSERT_EQ(::chdir(work.Path().c_str()), 0);
    EXPECT_NE(warning.find("Zendrix-Orvanta [warning] The log file (Zendrix.OrvantaLog_%N.log) cannot be written in "
                           "the working directory /proc/"),
              std::string::npos)
        << warning;
    EXPECT_NE(warning.find("nothing will be logged"), std::string::npos) << warning;

    // A good set-up afterwards logs again, and says nothing on stderr.
    testing::internal::CaptureStderr();
    Logger::Init(Config(info));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ExternalLogger::Log(info, "logged again");
    EXPECT_EQ(RecordsContaining(ActiveRecords(), "logged again").size(), 1u);
}

} // namespace
