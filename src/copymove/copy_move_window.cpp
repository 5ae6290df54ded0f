// The Copy/Move window: its definition table and its event routines.
#include "copymove/copy_move_window.h"

#include <cstdint>
#include <string>
#include <vector>

#include "copymove/copy_progress.h"
#include "copymove/filecopy/filecopy.h"
#include "errors/numbers.h"
#include "forms/combo_box.h"
#include "forms/dir_list.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "forms/list_source.h"
#include "frame/file_delete.h"
#include "frame/main_lists.h"
#include "frame/refusal.h"
#include "frame/upcase.h"
#include "frame/window_names.h"

namespace copymove {
namespace {

using frame::kCopyMoveWindow;
using frame::kMainWindow;

constexpr int kCopy = 0;
constexpr int kMove = 1;
constexpr int kExit = 2;
constexpr auto kSourceSide = static_cast<std::int16_t>(filesvc::CopySide::Source);

// A number as the language's number text gives it: a blank for the sign of a positive
// number, then its decimal digits.
std::string NumberText(int number) { return (number < 0 ? "" : " ") + std::to_string(number); }

// The usage log's words for one Copy or Move: whether it `happened` at all (a failure, a
// name taken meanwhile or a stop leaves the file where it was and no copy of it), and for a
// Move whether its source went (`sourceGone`; else it was a copy, the source kept beside it).
const char* LogVerb(bool move, bool happened, bool sourceGone) {
    if (!happened) {
        return move ? " not moved to " : " not copied to ";
    }
    return move && sourceGone ? " moved to " : " copied to ";
}

void Form_Load(frame::Program& program) {
    frame::CenterForm(program.toolkit().window(kCopyMoveWindow));
}

// Copy and Move: copy the main window's selected file into this window's directory, delete
// the source of a Move whose copy succeeded when it is still the file copied, log the
// operation, close the window and report a source that changed, a refused delete or a failed
// copy.
void CopyOrMove(frame::Program& program, bool move, const ProgressClock& clock) {
    auto& toolkit = program.toolkit();
    auto& window = toolkit.window(kCopyMoveWindow);
    auto& Dir1 = window.control<forms::DirList>("Dir1");

    std::string source =
        forms::joinPath(toolkit.control<forms::DirList>(kMainWindow, frame::kMainDirList).path(),
                        window.control<forms::Label>("Label1").caption());
    std::string destination = Dir1.path();
    std::int16_t side = 0;
    std::int16_t stage = 0;
    filecopy::MovedFiles moved;
    {
        // The bottom row shows a long copy's progress; it goes when the copy ends.
        const CopyProgress progress(toolkit, program.dos(), clock);
        filecopy::CopyFiles(program.files(), program.dos(), source, destination, side, stage,
                            move ? &moved : nullptr);
    }

    // The source goes only after a copy that reported no error (a refused or failed copy,
    // onto the file itself, a full disk, leaves the file where it was), and only the very
    // file that was copied: one that another program saved anew or wrote to meanwhile stays,
    // and the operation is logged as the copy it was. A source that cannot be deleted (gone,
    // refused, on a read-only file system) stays beside its copy too, and is a copy's log line
    // and a message. A file that was renamed is gone from the source's folder already.
    std::vector<std::string> changed;
    int deleteRefused = 0;
    if (move && program.files().ErrPending() == 0 && !moved.copied.empty()) {
        deleteRefused = frame::refusalOf(errors::kDeleteRefusals, [&] {
            changed = frame::deleteCopiedFiles(program.dos(), source, moved.copied);
        });
    }

    // The line is logged whatever the outcome, and says it: a Copy or Move that failed, met a
    // name another program took, or was stopped, is "not copied" / "not moved".
    auto& File1 = toolkit.control<forms::FileList>(kMainWindow, frame::kMainFileList);
    const std::string name = frame::upcase(File1.fileName());
    // A copy whose destination name was free when it began and that another program took
    // meanwhile ("File already exists"): the newcomer stays, the copy went.
    const bool nameTaken =
        program.files().DOSError() == errors::number(errors::ServiceError::FileAlreadyExists);
    // A copy the user stopped (Esc), or that an interrupt signal ended: the file stays where
    // it was, the destination holds what it held, and nothing is reported as an error.
    const bool stopped =
        program.files().DOSError() == errors::number(errors::ServiceError::UserInterrupt);
    toolkit.control<forms::ComboBox>(kMainWindow, frame::kMainUsageLog)
        .addItem(name +
                 LogVerb(move, program.files().ErrPending() == 0,
                         changed.empty() && deleteRefused == 0) +
                 frame::upcase(Dir1.path()));

    // The main window's folder may have gone meanwhile: its lists then move up to the nearest
    // folder that opens, and a box says so once this window is gone.
    int folderRefused = 0;
    if (move) {
        folderRefused = frame::rereadMainLists(toolkit, [&] { File1.refresh(); });
    }
    window.unload();

    for (const std::string& name : changed) {
        toolkit.msgBox(frame::upcase(name) + " changed while it was copied and was not deleted.",
                       forms::boxtype::kOkOnly, "");
    }

    // A refused delete that met the same refusal says it already.
    if (folderRefused != 0 && folderRefused != deleteRefused) {
        frame::showRefusal(toolkit, folderRefused);
    }
    // The box comes after the window is gone, over the main window.
    if (deleteRefused != 0) {
        frame::showRefusal(toolkit, deleteRefused);
    } else if (nameTaken) {
        toolkit.msgBox(name +
                           " appeared at the destination while it was copied; the copy was not "
                           "put in its place.",
                       forms::boxtype::kOkOnly, "");
    } else if (program.files().ErrPending() != 0 && !stopped) {
        toolkit.msgBox("Error" + NumberText(program.files().DOSError()) +
                           (side == kSourceSide ? " occurred on the source drive or path."
                                                : " occurred on the destination drive or path."),
                       forms::boxtype::kOkOnly, "");
    }
}

void CmdA_Click(frame::Program& program, int index, const ProgressClock& clock) {
    switch (index) {
        case kCopy:
            CopyOrMove(program, false, clock);
            break;
        case kMove:
            CopyOrMove(program, true, clock);
            break;
        case kExit:
            program.toolkit().window(kCopyMoveWindow).unload();
            break;
        default:
            break;
    }
}

}  // namespace

forms::WindowDef CopyMoveDefinition(frame::Program& program, ProgressClock clock) {
    using forms::ControlKind;
    forms::WindowDef def;
    def.name = std::string(kCopyMoveWindow);
    def.caption = "";
    def.top = 3;
    def.left = 15;
    def.height = 19;
    def.width = 24;
    def.backColor = 4;
    def.foreColor = 1;
    def.controlBox = true;
    // The window is loaded when the main window first writes its label, and shown by it.
    def.visible = false;
    // One row per control, as the table reads.
    // clang-format off
    def.controls = {
        {.kind = ControlKind::Label, .name = "Label1", .top = 1, .left = 2, .height = 1,
         .width = 18, .backColor = 4, .foreColor = 14, .tabIndex = 0, .tabStop = false},
        {.kind = ControlKind::DirList, .name = "Dir1", .top = 2, .left = 2, .height = 11,
         .width = 18, .backColor = 7, .foreColor = 0, .tabIndex = 1},
        {.kind = ControlKind::CommandButton, .name = "CmdA", .index = 0, .top = 13, .left = 2,
         .height = 3, .width = 6, .backColor = 7, .tabIndex = 2, .caption = "&Copy"},
        {.kind = ControlKind::CommandButton, .name = "CmdA", .index = 1, .top = 13, .left = 8,
         .height = 3, .width = 6, .backColor = 7, .tabIndex = 3, .caption = "&Move"},
        {.kind = ControlKind::CommandButton, .name = "CmdA", .index = 2, .top = 13, .left = 14,
         .height = 3, .width = 6, .backColor = 7, .tabIndex = 4, .caption = "&Exit"},
    };
    // clang-format on
    def.routines = {
        {"Form", forms::EventKind::Load, [&program](int) { Form_Load(program); }},
        {"CmdA", forms::EventKind::Click,
         [&program, clock](int index) { CmdA_Click(program, index, clock); }},
    };
    // A destination folder that the file system refuses is a message; Dir1 stays where it was.
    def.errorTraps = {
        {"Dir1",
         [&program](int number) {
             return frame::showIfRefusal(program.toolkit(), number, errors::kFolderRefusals);
         }},
    };
    return def;
}

}  // namespace copymove
