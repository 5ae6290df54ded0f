// The Copy/Move window: its definition table and its event routines.
#include "copymove/copy_move_window.h"

#include <cstdint>
#include <string>

#include "copymove/copy_move_outcome.h"
#include "copymove/copy_progress.h"
#include "filesvc/file_services.h"
#include "forms/combo_box.h"
#include "forms/dir_list.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "forms/list_source.h"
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

// The usage log's words for one Copy or Move: "not copied" / "not moved" when its copy did not
// happen (a failure, a name taken meanwhile or a stop leaves the file where it was and no copy
// of it), "moved" for a Move whose source went, and "copied" for a Copy or for a Move whose
// source stayed beside its copy.
const char* LogVerb(const CopyMoveOutcome& outcome) {
    if (outcome.copy != CopyEnd::Copied) {
        return outcome.move ? " not moved to " : " not copied to ";
    }
    return outcome.source == SourceEnd::Gone ? " moved to " : " copied to ";
}

void Form_Load(frame::Program& program) {
    frame::CenterForm(program.toolkit().window(kCopyMoveWindow));
}

// Copy and Move: copy the main window's selected file into this window's directory (a Move
// deletes its source when it is still the file copied), log the operation, close the window
// and report a source that changed, a refused delete or a copy that failed or met a name
// taken meanwhile.
void CopyOrMove(frame::Program& program, bool move, const ProgressClock& clock) {
    auto& toolkit = program.toolkit();
    auto& window = toolkit.window(kCopyMoveWindow);
    auto& Dir1 = window.control<forms::DirList>("Dir1");

    const std::string source =
        forms::joinPath(toolkit.control<forms::DirList>(kMainWindow, frame::kMainDirList).path(),
                        window.control<forms::Label>("Label1").caption());
    const std::string destination = Dir1.path();
    const CopyMoveOutcome outcome = CopyOrMoveFiles(program, source, destination, move, clock);

    // The line is logged whatever the outcome, and says it.
    auto& File1 = toolkit.control<forms::FileList>(kMainWindow, frame::kMainFileList);
    const std::string name = frame::upcase(File1.fileName());
    toolkit.control<forms::ComboBox>(kMainWindow, frame::kMainUsageLog)
        .addItem(name + LogVerb(outcome) + frame::upcase(Dir1.path()));

    // The main window's folder may have gone meanwhile: its lists then move up to the nearest
    // folder that opens, and a box says so once this window is gone.
    int folderRefused = 0;
    if (move) {
        folderRefused = frame::rereadMainLists(toolkit, [&] { File1.refresh(); });
    }
    window.unload();

    // The boxes come after the window is gone, over the main window.
    for (const std::string& changed : outcome.changed) {
        toolkit.msgBox(frame::upcase(changed) + " changed while it was copied and was not deleted.",
                       forms::boxtype::kOkOnly, "");
    }
    // A refused delete that met the same refusal says it already.
    if (folderRefused != 0 && folderRefused != outcome.deleteRefusal) {
        frame::showRefusal(toolkit, folderRefused);
    }
    switch (outcome.copy) {
        case CopyEnd::Copied:
            if (outcome.source == SourceEnd::Refused) {
                frame::showRefusal(toolkit, outcome.deleteRefusal);
            }
            break;
        case CopyEnd::NameTaken:
            toolkit.msgBox(name +
                               " appeared at the destination while it was copied; the copy was "
                               "not put in its place.",
                           forms::boxtype::kOkOnly, "");
            break;
        case CopyEnd::Failed:
            toolkit.msgBox(
                "Error" + NumberText(outcome.error) +
                    (outcome.side == kSourceSide ? " occurred on the source drive or path."
                                                 : " occurred on the destination drive or path."),
                forms::boxtype::kOkOnly, "");
            break;
        case CopyEnd::Stopped:
            break;  // nothing is reported as an error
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
