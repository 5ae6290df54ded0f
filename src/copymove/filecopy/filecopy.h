// FILECOPY: copying every file that matches a specification into a directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "filesvc/file_services.h"

namespace filecopy {

/// What a Move's CopyFiles did with the files it moved: those it copied, by full name, with
/// what each source was when the copy read it (for the delete that follows), and those it
/// renamed, which are already gone from the source's folder.
struct MovedFiles {
    std::map<std::string, dos::FileIdentity> copied;
    std::vector<std::string> renamed;
};

/// Buffer size for free string memory `freeMemory`: 4096 above 4096 bytes, otherwise
/// (freeMemory - 612) / 512 * 512, truncated toward zero, so that 612 bytes stay free. May
/// be 0 (the copy then fails with error 83) or negative (no buffer can be made); in 64 bits
/// so that no free-memory value wraps around.
std::int64_t CopyBufferSize(std::int32_t freeMemory);

/// Copies every file that matches `source` (a path whose last component may hold `?` and
/// `*`) into the directory `destination` (with or without a trailing `\`), in directory
/// order, stopping at the first failure. The outcome is the library's error number (read
/// with `ErrPending` / `DOSError`) and `side`: 1 for the source (set at the start), 2 when a
/// destination name cannot be qualified or the one-file copy fails at its destination (its
/// create, a write, its date and time, its placing or close). `stage` receives the one-file
/// copy's stage of the last file attempted. A file is never copied onto itself, whether by its
/// own name or through a link (error 70, side 1). Files matched are listed before the first
/// is copied. Raises run-time error 5 when free string memory is too low for any buffer.
/// `source` and `destination` are only read, never changed; only `side` and `stage` are
/// written. For a Move (`moved` given), a file that the file system can rename to its
/// destination is renamed (`moved->renamed`); every other is copied (`moved->copied`), each
/// copy on the disk before it takes its name.
void CopyFiles(filesvc::FileServices& services, dos::Dos& dos, std::string& source,
               std::string& destination, std::int16_t& side, std::int16_t& stage,
               MovedFiles* moved = nullptr);

}  // namespace filecopy
