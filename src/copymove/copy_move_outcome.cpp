// One Copy or Move: the copy, a Move's delete of the very sources copied, and its outcome.
#include "copymove/copy_move_outcome.h"

#include "copymove/filecopy/filecopy.h"
#include "errors/numbers.h"
#include "errors/refusals.h"
#include "frame/file_delete.h"
#include "frame/refusal.h"

namespace copymove {
namespace {

// How a copy ended, from the library's error number that CopyFiles left.
CopyEnd CopyEndOf(std::int16_t error) {
    if (error == 0) {
        return CopyEnd::Copied;
    }
    if (error == errors::number(errors::ServiceError::FileAlreadyExists)) {
        return CopyEnd::NameTaken;
    }
    if (error == errors::number(errors::ServiceError::UserInterrupt)) {
        return CopyEnd::Stopped;
    }
    return CopyEnd::Failed;
}

}  // namespace

CopyMoveOutcome CopyOrMoveFiles(frame::Program& program, std::string source,
                                std::string destination, bool move, const ProgressClock& clock) {
    CopyMoveOutcome outcome;
    outcome.move = move;
    std::int16_t stage = 0;
    filecopy::MovedFiles moved;
    {
        // The bottom row shows a long copy's progress; it goes when the copy ends.
        const CopyProgress progress(program.toolkit(), program.dos(), clock);
        filecopy::CopyFiles(program.files(), program.dos(), source, destination, outcome.side,
                            stage, move ? &moved : nullptr);
    }
    outcome.error = program.files().DOSError();
    outcome.copy = CopyEndOf(outcome.error);
    if (!move || outcome.copy != CopyEnd::Copied) {
        // A refused or failed copy (onto the file itself, a full disk), a name taken meanwhile
        // or a stop leaves the file where it was.
        return outcome;
    }

    // The source goes, and only the very file that was copied: one that another program saved
    // anew or wrote to meanwhile stays. A source that cannot be deleted stays beside its copy
    // too. A file that was renamed is gone from the source's folder already.
    if (!moved.copied.empty()) {
        outcome.deleteRefusal = frame::refusalOf(errors::kDeleteRefusals, [&] {
            outcome.changed = frame::deleteCopiedFiles(program.dos(), source, moved.copied);
        });
    }
    if (outcome.deleteRefusal != 0) {
        outcome.source = SourceEnd::Refused;
    } else if (!outcome.changed.empty()) {
        outcome.source = SourceEnd::Changed;
    } else {
        outcome.source = SourceEnd::Gone;
    }
    return outcome;
}

}  // namespace copymove
