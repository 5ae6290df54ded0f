// One Copy or Move of the Copy/Move window: the copy, a Move's delete of its source, and the
// one outcome that the window reads to write its usage-log line and choose its boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "copymove/copy_progress.h"
#include "frame/program.h"

namespace copymove {

/// How the copy of a Copy or Move ended, as the library's error number that CopyFiles left
/// tells it.
enum class CopyEnd : std::uint8_t {
    /// No error: every file that matched is at the destination.
    Copied,
    /// An error, reported with its number and the side it concerns.
    Failed,
    /// A destination name that was free when the copy began and that another program took
    /// meanwhile ("File already exists"): the newcomer stays, the copy went.
    NameTaken,
    /// The user stopped the copy (Esc), or an interrupt signal ended it: the file stays where
    /// it was, the destination holds what it held, and nothing is reported as an error.
    Stopped,
};

/// What became of the source.
enum class SourceEnd : std::uint8_t {
    /// A Copy's, or a Move's whose copy did not end Copied: where it was.
    Kept,
    /// A Move's: deleted after its copy, or renamed to the destination.
    Gone,
    /// A Move's that another program saved anew or wrote to while it was copied: it stays
    /// beside its copy (`changed` names each such file; the others went).
    Changed,
    /// A Move's whose delete the file system refused (gone, refused, on a read-only file
    /// system): it stays beside its copy (`deleteRefusal` says why).
    Refused,
};

/// The outcome of one Copy or Move.
struct CopyMoveOutcome {
    bool move = false;
    CopyEnd copy = CopyEnd::Copied;
    /// The library's error number (DOSError) that CopyFiles left: 0 when the copy was Copied.
    std::int16_t error = 0;
    /// The failing side that CopyFiles gave: 1 the source, 2 the destination.
    std::int16_t side = 0;
    SourceEnd source = SourceEnd::Kept;
    /// For SourceEnd::Refused, the run-time error number of the refused delete; else 0.
    int deleteRefusal = 0;
    /// For SourceEnd::Changed, the DOS names of the sources that changed and were not
    /// deleted; else empty.
    std::vector<std::string> changed;
};

/// Copies (`move` false) or moves the files that match `source` into the directory
/// `destination` with CopyFiles, the copy's progress on the bottom row while it runs (read
/// from `clock`, as CopyProgress takes it). A Move whose copy ended Copied then deletes each
/// source that it copied, when it is still the very file that was copied. Returns what
/// happened. A run-time error other than a refused delete (errors::kDeleteRefusals) goes on.
CopyMoveOutcome CopyOrMoveFiles(frame::Program& program, std::string source,
                                std::string destination, bool move, const ProgressClock& clock);

}  // namespace copymove
