// The Help window: its definition table, its instruction lines and its event routines.
#include "info/howto.h"

#include <string>

#include "forms/list_box.h"
#include "frame/window_names.h"

namespace info {

using frame::kHowtoWindow;

// The header repeats the size 33, so both must change together when a line is added or removed:
// too many entries fail to compile, too few leave blank rows at the end.
const std::array<std::string_view, 33> kHelpLines = {
    "                COPYING/MOVING FILES",
    "",
    "Choose file to be copied from File List Box by double",
    "clicking on file name. Another form will appear on top",
    "with the name of the selected file. To copy or move the",
    "selected file, double click on one of the directories ",
    "in the directories list box. Then click the Copy or Move",
    "button or use one of the short cut keys listed below ",
    "to either copy or move the file to a new destination.",
    "If Move is selected, the file will be moved to a new",
    "directory and deleted from the old directory.",
    "The Copy/Move form will disappear after each operation",
    "and can be recalled countless times to copy or move",
    "other files.",
    "",
    "                 SHORT CUT KEYS",
    "             Opening screen:  Alt E = Exit",
    "",
    "             Copy/Move form:  Alt C = Copy",
    "             Copy/Move form:  Alt M = Move",
    "             Copy/Move form:  Alt E = Exit",
    "",
    "",
    "             GETTING FILE INFORMATION",
    "Click any filename and then click the File Info button.",
    "Information on file size and date and time it was created",
    "will be provided.",
    "",
    "",
    "             DELETING FILES",
    "Click on the file to be deleting and then click the",
    "Delete button. User will be prompted for next action.",
    "Click on Yes to delete file or No to exit function.",
};

namespace {

void Form_Load(frame::Program& program) {
    auto& window = program.toolkit().window(kHowtoWindow);
    // This replaces the table's position: on an 80x24 screen, (80 - 65) / 2 gives left 7 and (24 -
    // 16) / 2 gives top 4.
    frame::CenterForm(window);
    // Each opening loads the window afresh, so the list never holds more than these lines.
    auto& list = window.control<forms::ListBox>("List1");
    for (const auto line : kHelpLines) {
        list.addItem(std::string(line));
    }
}

// Unloading, not hiding, lets the next opening start with an empty list for Form_Load to fill.
void CmdExit_Click(frame::Program& program) { program.toolkit().window(kHowtoWindow).unload(); }

}  // namespace

// Builds only a description; the routines bound here run later, when the toolkit raises their
// events. They hold `program` by reference, so it must outlive the definition and the window made
// from it.
forms::WindowDef HowtoDefinition(frame::Program& program) {
    using forms::ControlKind;
    forms::WindowDef def;
    // The same constant serves the lookups in both routines and the main window's menu, so the
    // name is changed in one place.
    def.name = std::string(kHowtoWindow);
    def.caption = "How to copy/move files";
    def.top = 3;
    def.left = 10;
    def.height = 16;
    def.width = 65;
    def.backColor = 7;
    def.foreColor = 0;
    def.controlBox = true;
    // The list takes rows 1 to 10 and the button rows 11 to 13, and both end at column 61 (1 + 61
    // and 54 + 8 are both 62). A taller list would run into the button.
    def.controls = {
        {.kind = ControlKind::ListBox,
         .name = "List1",
         .top = 1,
         .left = 1,
         .height = 10,
         .width = 61,
         .backColor = 7,
         .foreColor = 0,
         .tabIndex = 0},
        {.kind = ControlKind::CommandButton,
         .name = "CmdExit",
         .top = 11,
         .left = 54,
         .height = 3,
         .width = 8,
         .backColor = 7,
         .tabIndex = 1,
         .caption = "&Exit"},
    };
    // Routines are tied to controls by name, so "CmdExit" must match the button's entry above. The
    // int is ignored because no control here has an index.
    def.routines = {
        {"Form", forms::EventKind::Load, [&program](int) { Form_Load(program); }},
        {"CmdExit", forms::EventKind::Click, [&program](int) { CmdExit_Click(program); }},
    };
    return def;
}

}  // namespace info
