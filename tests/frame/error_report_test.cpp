/*
 * Checks the error report first as text, through unitName and reportLine, then as output, with
 * writeReport printing to a temporary file that is rewound and read back. Each test passes its own
 * source location, so the expected module ERRORREP comes from the name of this test file and
 * changes if it is renamed.
 */
#include "frame/error_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

TEST(ErrorReport, UnitNameIsEightCharacters) {
    // Folder, extension and underscore go before the cut to eight: main_window becomes MAINWINDOW,
    // then MAINWIND.
    EXPECT_EQ(frame::unitName("src/mainwin/main_window.cpp"), "MAINWIND");
    EXPECT_EQ(frame::unitName("src/info/howto.cpp"), "HOWTO   ");
    EXPECT_EQ(frame::unitName("filecopy.cpp"), "FILECOPY");
    EXPECT_EQ(frame::unitName(""), "        ");
}

TEST(ErrorReport, LineKeepsItsOrderAndIsStable) {
    const auto here = std::source_location::current();
    const std::string line = frame::reportLine(75, here);
    EXPECT_TRUE(std::regex_match(
        line,
        std::regex("Path/File access error in module ERRORREP at address [0-9A-F]{4}:[0-9A-F]{4}")))
        << line;
    EXPECT_EQ(line, frame::reportLine(75, here));
    // Four hex digits and the terminator, enough for source lines up to 65535.
    char offset[5];
    std::snprintf(offset, sizeof offset, "%04X", here.line());
    EXPECT_EQ(line.substr(line.size() - 4), offset);
}

TEST(ErrorReport, RedirectedOutputGetsNoPrompt) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    frame::writeReport(53, std::source_location::current(), out, false, -1);
    std::rewind(out);
    char text[200] = {};
    const auto n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    const std::string written(text, n);
    // A search from position 0 backwards matches only at the very start.
    EXPECT_EQ(written.rfind("\nFile not found in module ERRORREP at address ", 0), 0u) << written;
    EXPECT_EQ(written.find("Press any key"), std::string::npos);
    EXPECT_EQ(written.back(), '\n');
}

TEST(ErrorReport, PromptWaitsForOneKey) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "xy", 2), 2);
    std::FILE* out = std::tmpfile();
    frame::writeReport(5, std::source_location::current(), out, true, fds[0]);
    // One key taken; a pipe is not a terminal, so nothing else is flushed.
    char rest = 0;
    // Had both bytes been taken, this would block, not fail, since the write end is still open.
    EXPECT_EQ(read(fds[0], &rest, 1), 1);
    EXPECT_EQ(rest, 'y');
    std::rewind(out);
    char text[200] = {};
    const std::string written(text, std::fread(text, 1, sizeof text - 1, out));
    std::fclose(out);
    close(fds[0]);
    close(fds[1]);
    EXPECT_NE(written.find("\nPress any key to return to system\n"), std::string::npos) << written;
}

}  // namespace
