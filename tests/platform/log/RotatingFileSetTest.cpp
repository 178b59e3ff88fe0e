/*
 * Writes numbered lines through RotatingFileSet into a scratch directory and checks which files
 * remain and what they hold. The limits are small, so a few lines are enough to cause a change of
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/log/RotatingFileSet.h"
#include "support/ScratchDirectory.h"

namespace {

// 20-byte lines: "line 00 ..........\n"
std::string Line(int i) {
    std::string text = "line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ";
    // Pads to 19 characters, and the newline makes 20. The text must not be longer than 19, as the
    // unsigned subtraction would wrap around.
    return text + std::string(19 - text.size(), '.');
}

TEST(RotatingFileSet, KeepsTheNewestFilesWithinTheirSize) {
    ScratchDirectory dir;
    // At 100 bytes a file takes exactly five lines, so a file may be filled right up to its limit.
    platform::RotatingFileSet files((dir.Path() / "DDSInternalLog").string(), ".log", 100, 3);
    for (int i = 0; i < 50; ++i) {
        files.WriteLine(Line(i));
    }
    // Five lines per file: files 1 to 10 were written, 8 to 10 remain.
    EXPECT_EQ(FileNames(dir.Path(), "DDSInternalLog"),
              (std::vector<std::string>{"DDSInternalLog_10.log", "DDSInternalLog_8.log", "DDSInternalLog_9.log"}));
    for (const std::string& name : FileNames(dir.Path(), "DDSInternalLog")) {
        EXPECT_LE(std::filesystem::file_size(dir.Path() / name), 100u);
    }
    EXPECT_EQ(ReadLinesOfFiles(dir.Path(), "DDSInternalLog_10.log").back(), Line(49));
}

TEST(RotatingFileSet, LimitsOfZeroOrBelowMeanUnlimited) {
    ScratchDirectory dir;
    platform::RotatingFileSet files((dir.Path() / "set").string(), ".txt", -1, 0);
    for (int i = 0; i < 50; ++i) {
        files.WriteLine(Line(i));
    }
    EXPECT_EQ(FileNames(dir.Path(), "set"), std::vector<std::string>{"set_1.txt"});
    EXPECT_EQ(ReadLinesOfFiles(dir.Path(), "set").size(), 50u);
}

TEST(RotatingFileSet, LineLongerThanAFileGetsAFileOfItsOwn) {
    ScratchDirectory dir;
    platform::RotatingFileSet files((dir.Path() / "set").string(), ".txt", 10, 0);
    files.WriteLine("short");
    files.WriteLine(std::string(30, 'x'));
    files.WriteLine("short");
    // The long line neither joins the first file nor lets the last line join its own.
    EXPECT_EQ(FileNames(dir.Path(), "set").size(), 3u);
}

} // namespace
