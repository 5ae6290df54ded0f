// The main window: its definition table, the type filter's tables and its event routines.
#include "mainwin/main_window.h"

#include <memory>
#include <string>

#include "forms/combo_box.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "forms/screen_settings.h"
#include "frame/main_lists.h"
#include "frame/refusal.h"
#include "frame/window_names.h"
#include "mainwin/delete_command.h"
#include "mainwin/file_info.h"

namespace mainwin {

using frame::kMainWindow;

const std::array<std::string_view, 31> kEntryWords = {
    "All",
    "BAT: Batch",
    "BAK: Backup",
    "BAS: Basic",
    "BMP: Bitmap",
    "COM: Com",
    "DAT: Data",
    "DLL: Library",
    "DOC: Documentation",
    "DRV: Driver",
    "EXE: Executable",
    "FRM: Form",
    "FON: Fonts",
    "GIF: Picture",
    "GRP: Group",
    "HLP: Help",
    "ICO: Icon",
    "INI: Initiate",
    "ME:  Read.Me",
    "OLD: Backup",
    "PCX: Painbrush",
    "RTF: Rich text format",
    "SCR: Screen",
    "SYD: Backup",
    "SYS: System",
    "TGA: Picture",
    "TXT: Text",
    "VBX: Visual Basic",
    "WAV: Sound",
    "WMF: Meta",
    "WRI: Write.EXE",
};

const std::array<std::string_view, 31> kExtensionWords = {
    "*.*", "BAT", "BAK", "BAS", "BMP", "COM", "DAT", "DLL", "DOC", "DRV", "EXE",
    "FRM", "FON", "GIF", "GRP", "HLP", "ICO", "INI", "ME",  "OLD", "PCX", "RTF",
    "SCR", "SYD", "SYS", "TGA", "TXT", "VBX", "WAV", "WMF", "WRI",
};

std::string PatternForRow(int listIndex) {
    const std::string_view word = listIndex >= 0 && listIndex <= 30
                                      ? kExtensionWords[static_cast<std::size_t>(listIndex)]
                                      : std::string_view{};
    if (word == "*.*") {
        return "*.*";
    }
    return "*." + std::string(word);
}

namespace {

// The colour scheme the program gives the toolkit's screen, in the order applied.
struct ScreenColour {
    int setting;
    int value;
};
constexpr ScreenColour kScreenColours[] = {
    {.setting = forms::setting::kPlainFrameBack, .value = 1},      // blue
    {.setting = forms::setting::kPlainFrameFore, .value = 14},     // yellow
    {.setting = forms::setting::kShadow, .value = -1},             // on
    {.setting = forms::setting::kButtonText, .value = 1},          // blue
    {.setting = forms::setting::kMenuBack, .value = 1},            // blue
    {.setting = forms::setting::kMenuText, .value = 14},           // yellow
    {.setting = forms::setting::kMenuHighlightBack, .value = 4},   // red
    {.setting = forms::setting::kMenuHighlightText, .value = 14},  // yellow
    {.setting = forms::setting::kBoxFrameBack, .value = 1},        // blue
    {.setting = forms::setting::kBoxFrameFore, .value = 15},       // bright white
};

forms::Window& Me(frame::Program& program) { return program.toolkit().window(kMainWindow); }

// The lists' own state: whether they are being put back after a refused change, when the
// Change routines leave the lists that follow where they are.
struct ListsState {
    bool puttingBack = false;
};

void Form_Load(frame::Program& program) {
    auto& window = Me(program);
    frame::CenterForm(window);
    for (const auto& colour : kScreenColours) {
        program.toolkit().setScreenSetting(colour.setting, colour.value);
    }
    auto& combo = window.control<forms::ComboBox>("Combo1");
    for (const std::string_view entry : kEntryWords) {
        combo.addItem(std::string(entry) + " files");
    }
}

void Drive1_Change(frame::Program& program, const ListsState& lists) {
    if (lists.puttingBack) {
        return;
    }
    auto& window = Me(program);
    window.control<forms::DirList>("Dir1").setPath(
        window.control<forms::DriveList>("Drive1").drive());
}

void Dir1_Change(frame::Program& program, const ListsState& lists) {
    if (lists.puttingBack) {
        return;
    }
    auto& window = Me(program);
    window.control<forms::FileList>("File1").setPath(window.control<forms::DirList>("Dir1").path());
}

// A change of drive or folder that the file system refused: the lists go back to the folder
// the file list still shows (the file list is the last to follow, so it is never left on the
// refused folder), the drive list to its drive, and the message is shown in a box.
bool Lists_Refused(frame::Program& program, ListsState& lists, int number) {
    if (!errors::isRefusal(number, errors::kFolderRefusals)) {
        return false;
    }
    auto& window = Me(program);
    const std::string shown = window.control<forms::FileList>("File1").path();
    {
        lists.puttingBack = true;
        struct Done {
            ListsState& lists;
            ~Done() { lists.puttingBack = false; }
        } done{lists};
        auto& Dir1 = window.control<forms::DirList>("Dir1");
        if (Dir1.path() != shown) {
            Dir1.setPath(shown);
        }
        auto& Drive1 = window.control<forms::DriveList>("Drive1");
        if (Drive1.drive() != shown.substr(0, 2)) {
            Drive1.setDrive(shown);
        }
    }
    frame::showRefusal(program.toolkit(), number);
    return true;
}

// A folder that is gone (or refused otherwise) when the file list reads it with the new
// pattern: the lists move up to its nearest ancestor that opens, and a box says why.
void Combo1_Click(frame::Program& program) {
    auto& window = Me(program);
    const int row = window.control<forms::ComboBox>("Combo1").listIndex();
    if (const int refused = frame::rereadMainLists(program.toolkit(), [&] {
            window.control<forms::FileList>("File1").setPattern(PatternForRow(row));
        })) {
        frame::showRefusal(program.toolkit(), refused);
    }
}

// The Copy/Move window's directory list starts in DOS's current directory: when another
// program took that away, a box says so and the window opens on its nearest ancestor.
void File1_DblClick(frame::Program& program) {
    auto& toolkit = program.toolkit();
    if (const int refused = frame::keepCurrentDirectory(program.dos())) {
        frame::showRefusal(toolkit, refused);
    }
    const std::string name = Me(program).control<forms::FileList>("File1").fileName();
    // Reaching the label loads the Copy/Move window, which runs its Load routine.
    toolkit.control<forms::Label>(frame::kCopyMoveWindow, frame::kCopyMoveLabel).setCaption(name);
    toolkit.window(frame::kCopyMoveWindow).show(1);
}

void AbtA_Click(frame::Program& program, int index) {
    switch (index) {
        case 0:
            program.toolkit().window(frame::kHowtoWindow).show(1);
            break;
        case 1:
            program.toolkit().window(frame::kAboutWindow).show(1);
            break;
        default:
            break;
    }
}

void cmdA_Click(frame::Program& program, int index) {
    switch (index) {
        case 0:
            ShowFileInfo(program);
            break;
        case 1:
            DeleteSelectedFile(program);
            break;
        case 2:
            frame::EndProgram();
        default:
            break;
    }
}

}  // namespace

forms::WindowDef MainDefinition(frame::Program& program) {
    using forms::ControlKind;
    using forms::EventKind;
    const auto lists = std::make_shared<ListsState>();
    forms::WindowDef def;
    def.name = std::string(kMainWindow);
    def.caption = "+ + + Orvane Software Tandril + + +";
    def.top = 1;
    def.left = 12;
    def.height = 21;
    def.width = 51;
    def.backColor = 7;
    def.foreColor = 0;
    def.controlBox = true;
    def.menus = {
        {.name = "mnuAbt",
         .caption = "About",
         .entries = {{.name = "AbtA", .index = 0, .caption = "How to copy/move files"},
                     {.name = "AbtA", .index = 1, .caption = "Orvane Software"}}},
    };
    def.controls = {
        {.kind = ControlKind::DirList,
         .name = "Dir1",
         .top = 4,
         .left = 28,
         .height = 10,
         .width = 19,
         .backColor = 7,
         .foreColor = 1,
         .tabIndex = 0},
        {.kind = ControlKind::FileList,
         .name = "File1",
         .top = 2,
         .left = 3,
         .height = 12,
         .width = 21,
         .backColor = 7,
         .foreColor = 1,
         .tabIndex = 1,
         .pattern = "*.*"},
        {.kind = ControlKind::DriveList,
         .name = "Drive1",
         .top = 3,
         .left = 28,
         .height = 1,
         .width = 19,
         .backColor = 7,
         .foreColor = 1,
         .tabIndex = 2},
        {.kind = ControlKind::CommandButton,
         .name = "cmdA",
         .index = 0,
         .top = 15,
         .left = 2,
         .height = 3,
         .width = 12,
         .backColor = 7,
         .tabIndex = 5,
         .caption = "&File info"},
        {.kind = ControlKind::CommandButton,
         .name = "cmdA",
         .index = 1,
         .top = 15,
         .left = 18,
         .height = 3,
         .width = 12,
         .backColor = 7,
         .tabIndex = 6,
         .caption = "&Delete"},
        {.kind = ControlKind::CommandButton,
         .name = "cmdA",
         .index = 2,
         .top = 15,
         .left = 35,
         .height = 3,
         .width = 12,
         .backColor = 7,
         .tabIndex = 7,
         .caption = "E&xit"},
        {.kind = ControlKind::ComboBox,
         .name = "Combo1",
         .top = 1,
         .left = 3,
         .height = 1,
         .width = 44,
         .backColor = 0,
         .foreColor = 15,
         .tabIndex = 3,
         .caption = " File extensions"},
        {.kind = ControlKind::ComboBox,
         .name = "Usage",
         .top = 14,
         .left = 2,
         .height = 1,
         .width = 45,
         .backColor = 7,
         .foreColor = 0,
         .tabIndex = 4,
         .caption = "            Usage log"},
    };
    def.routines = {
        {"Form", EventKind::Load, [&program](int) { Form_Load(program); }},
        {"Drive1", EventKind::Change, [&program, lists](int) { Drive1_Change(program, *lists); }},
        {"Dir1", EventKind::Change, [&program, lists](int) { Dir1_Change(program, *lists); }},
        {"Combo1", EventKind::Click, [&program](int) { Combo1_Click(program); }},
        {"File1", EventKind::DblClick, [&program](int) { File1_DblClick(program); }},
        {"AbtA", EventKind::Click, [&program](int index) { AbtA_Click(program, index); }},
        {"cmdA", EventKind::Click, [&program](int index) { cmdA_Click(program, index); }},
    };
    def.errorTraps = {
        {"Drive1",
         [&program, lists](int number) { return Lists_Refused(program, *lists, number); }},
        {"Dir1", [&program, lists](int number) { return Lists_Refused(program, *lists, number); }},
    };
    return def;
}

}  // namespace mainwin
