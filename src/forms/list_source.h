// How the drive, directory and file lists read DOS: the paths they start on, qualifying a
// path they are given, and reading a directory with the run-time errors a DOS program gets
// when that fails (68 invalid drive, 71 drive not ready, 76 missing directory, 75 refused).
#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"

namespace forms {

/// DOS's current drive and directory as a path ("C:\\" or "C:\\DOCS").
std::string currentDirectoryPath(const dos::Dos& dos);

/// The full DOS path of directory `path` ("D:" alone: D's current directory; a relative
/// path: from the current directory). Raises 68 or 71 when its drive cannot be used.
std::string qualifyDirectory(const dos::Dos& dos, std::string_view path,
                             std::source_location where);

/// The entries of `directory` whose names match `pattern`; raises 68, 71, 75 or 76 when the
/// directory cannot be read.
std::vector<dos::DirEntry> readDirectory(const dos::Dos& dos, std::string_view directory,
                                         std::string_view pattern, dos::EntryKind kind,
                                         std::source_location where);

/// The names of the files or subdirectories of `directory` that match `pattern` and are
/// neither hidden nor system, in directory order, as the file and directory lists show them;
/// raises 68, 71, 75 or 76 when the directory cannot be read.
std::vector<dos::ShortName> readVisibleNames(const dos::Dos& dos, std::string_view directory,
                                             std::string_view pattern, dos::EntryKind kind,
                                             std::source_location where);

/// `directory` joined with `name` ("C:\\" + "DOCS" = "C:\\DOCS", "C:\\DOCS" + "OLD" =
/// "C:\\DOCS\\OLD").
std::string joinPath(std::string_view directory, std::string_view name);

/// Raises 68 for a letter not in the drive table, 71 for a drive that is not ready.
void checkDrive(const dos::Dos& dos, char letter, std::source_location where);

}  // namespace forms
