#pragma once
#include <filesystem>
#include <string>
#include <vector>

// One line of the process log, "[TimeStamp] [ThreadID] [Severity] [LineID] Message".
struct LogRecord {
    std::string timeStamp;
    std::string threadId;
    std::string severity;
    unsigned long lineId = 0;
    std::string message;
};

// Parses the lines of every process log file ("Zendrix.OrvantaLog_*") in dir; a line out of the format fails the
// running test.
std::vector<LogRecord> ReadLogRecords(const std::filesystem::path& dir);

// The records whose message contains text.
std::vector<LogRecord> RecordsContaining(const std::vector<LogRecord>& records, const std::string& text);
