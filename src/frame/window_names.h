// The names by which the program's windows reach one another, and one another's controls, at
// run time through the toolkit. A window module includes this header for the other windows,
// never another window module's header. The toolkit matches names ignoring case, so a name
// here may be spelt otherwise than in its window's definition table.
#pragma once

#include <string_view>

namespace frame {

/// The main window, and its controls that the Copy/Move window reads and writes: the
/// directory list (the source directory), the file list (the file copied) and the usage log.
inline constexpr std::string_view kMainWindow = "Main";
inline constexpr std::string_view kMainDirList = "DIR1";
inline constexpr std::string_view kMainFileList = "FILE1";
inline constexpr std::string_view kMainUsageLog = "USAGE";

/// The Copy/Move window, and its label, into which the main window writes the file's name.
inline constexpr std::string_view kCopyMoveWindow = "CopyMove";
inline constexpr std::string_view kCopyMoveLabel = "LABEL1";

/// The Help and About windows, which the main window's menu opens.
inline constexpr std::string_view kHowtoWindow = "Howto";
inline constexpr std::string_view kAboutWindow = "About";

}  // namespace frame
