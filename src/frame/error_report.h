// The default report of unhandled errors: its line and its closing prompt.
#pragma once

#include <cstdio>
#include <source_location>
#include <string>

namespace frame {

/// The unit name of a source file: its stem in upper case, letters and digits only, cut or
/// padded with blanks to 8 characters ("mainwin/main_window.cpp" -> "MAINWIND").
std::string unitName(const char* fileName);

/// The code location as "SSSS:OOOO": a segment that stands for the file, the line as offset.
std::string codeLocation(const std::source_location& where);

/// "<message> in module <UNITNAME> at address SSSS:OOOO".
std::string reportLine(int number, const std::source_location& where);

/// Writes the report to `out`, starting on a new line. When `interactive` (neither standard
/// input nor standard output redirected), writes "Press any key to return to system" and
/// waits for one key read from `inputFd`.
void writeReport(int number, const std::source_location& where, std::FILE* out, bool interactive,
                 int inputFd);

/// Whether neither standard input nor standard output is redirected.
bool consoleIsInteractive();

}  // namespace frame
