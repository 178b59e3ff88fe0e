#include "support/LogRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>

#include "support/ScratchDirectory.h"

namespace {

// "[2026-12-17 10:51:02.123456] [0x00007f0a1b2c3d40] [warning] [12] text"
const std::regex kLine(
    R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6})\] \[(0x[0-9a-f]+)\] \[([a-z]+)\] \[(\d+)\] (.*)$)");

} // namespace

std::vector<LogRecord> ReadLogRecords(const std::filesystem::path& dir) {
    std::vector<LogRecord> records;
    for (const std::string& line : ReadLinesOfFiles(dir, "Zendrix.OrvantaLog_")) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, kLine)) << "line out of format: " << line;
        if (!match.empty()) {
            records.push_back({match[1], match[2], match[3], std::stoul(match[4]), match[5]});
        }
    }
    return records;
}

std::vector<LogRecord> RecordsContaining(const std::vector<LogRecord>& records, const std::string& text) {
    std::vector<LogRecord> found;
    std::copy_if(records.begin(), records.end(), std::back_inserter(found),
                 [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
    return found;
}
