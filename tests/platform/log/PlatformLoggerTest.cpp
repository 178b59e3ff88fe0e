/*
 * Queues entries in the Fast DDS log and reads back the files that PlatformLogger writes them to.
 * The logger is one instance for the whole process, so each test that uses it first sets
 * verbosity, print format and file set anew. The last test checks only the form of the version
 * text.
 */
#include <gtest/gtest.h>

#include <fastdds/dds/log/Log.hpp>

#include <regex>

#include "platform/log/PlatformLogger.h"
#include "platform/log/PlatformVersion.h"
#include "support/ScratchDirectory.h"

namespace {

using eprosima::fastdds::dds::Log;
using platform::PlatformLogger;
using platform::PlatformLogPrintFormat;
using platform::PlatformLogVerbosity;

void ReportTransportWarning(const std::string& text) {
    // Fast DDS hands queued entries to a thread of its own; Flush() waits for it, or the files
    // could be read before the entry is in them.
    Log::QueueLog(text, Log::Context{__FILE__, __LINE__, __func__, "RTPS_TEST"}, Log::Kind::Warning);
    Log::Flush();
}

TEST(PlatformLogger, TransportEntriesReachTheFileSetUnlessSilent) {
    ScratchDirectory dir;
    PlatformLogger& log = PlatformLogger::Instance();
    log.SetVerbosity(PlatformLogVerbosity::STATUS_ALL);
    log.SetPrintFormat(PlatformLogPrintFormat::TIMESTAMPED);
    log.SetOutputFileSet((dir.Path() / "DDSInternalLog").string(), ".log", 1 << 20, 2);

    ReportTransportWarning("written while enabled");
    std::vector<std::string> lines = ReadLinesOfFiles(dir.Path(), "DDSInternalLog");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[.+\] WARNING \[RTPS_TEST\] written while enabled)")))
        << lines[0];

    log.SetVerbosity(PlatformLogVerbosity::SILENT);
    ReportTransportWarning("dropped while silent");
    // The one line is the entry from before, so the silent one added nothing.
    EXPECT_EQ(ReadLinesOfFiles(dir.Path(), "DDSInternalLog").size(), 1u);
}

TEST(PlatformLogger, DefaultFormatHasNoTimestamp) {
    ScratchDirectory dir;
    PlatformLogger& log = PlatformLogger::Instance();
    log.SetVerbosity(PlatformLogVerbosity::STATUS_ALL);
    log.SetPrintFormat(PlatformLogPrintFormat::DEFAULT);
    log.SetOutputFileSet((dir.Path() / "plain").string(), ".log", 0, 0);
    ReportTransportWarning("plain entry");
    EXPECT_EQ(ReadLinesOfFiles(dir.Path(), "plain"), std::vector<std::string>{"WARNING [RTPS_TEST] plain entry"});
    // The logger outlives the test, so it is left silent for whatever runs next.
    log.SetVerbosity(PlatformLogVerbosity::SILENT);
}

TEST(PlatformVersion, NamesTheTransportVersion) {
    EXPECT_TRUE(std::regex_match(platform::ProductVersion(), std::regex(R"(.+ Fast DDS \d+\.\d+\.\d+)")))
        << platform::ProductVersion();
}

} // namespace
