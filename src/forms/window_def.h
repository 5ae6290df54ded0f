// The definition table of a window: its placement, look, menus, controls and the event
// routines bound to them. A window module writes one table; the toolkit creates the window
// from it on every load.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace forms {

/// The events the toolkit raises in a window's routines.
enum class EventKind {
    Load,      ///< the window is loaded, before it is first shown (control name "Form")
    Click,     ///< a button pressed, a menu entry chosen, a combo or list entry chosen
    Change,    ///< a drive list's drive, a directory list's path, a combo's text changed
    DblClick,  ///< a list entry double-clicked (or Enter on it)
};

/// An event routine. It receives the element index of a control array, -1 for a control
/// that is not an array element (and for `Load`).
using Routine = std::function<void(int index)>;

/// Binds a routine to an event of a control (by name, ignoring case) or of the window
/// itself (control name "Form").
struct EventBinding {
    std::string control{};
    EventKind event = EventKind::Click;
    Routine routine{};
};

/// Takes a refusal of what the user chose in a list: the number of a run-time error raised
/// while a directory list opened the directory the user chose, or a drive list took the drive
/// the user chose, the routines of the events this raised included. It returns whether it
/// handled the error; an error it leaves goes on as if there were no trap, to the default
/// error report.
using ErrorTrap = std::function<bool(int number)>;

/// Binds an error trap to a control of the window (by name, ignoring case).
struct ErrorTrapBinding {
    std::string control{};
    ErrorTrap trap{};
};

enum class ControlKind { CommandButton, Label, DriveList, DirList, FileList, ComboBox, ListBox };

/// One control of the table. Position and size are relative to the window's interior (row 0
/// is the first row under the menu bar).
struct ControlDef {
    ControlKind kind = ControlKind::Label;
    std::string name{};
    int index = -1;  ///< element of a control array (from 0), or -1
    int top = 0;
    int left = 0;
    int height = 1;
    int width = 1;
    int backColor = 7;
    int foreColor = 0;  ///< not used by command buttons (their captions take setting 4)
    int tabIndex = 0;
    /// Button or label caption ("&" marks a button's access key); a combo box's initial text.
    std::string caption{};
    std::string pattern = "*.*";  ///< a file list's pattern
    bool enabled = true;
    bool visible = true;
    bool tabStop = true;  ///< labels never take the focus
};

/// A menu-bar entry with the entries of its drop-down menu, or one of those entries.
struct MenuDef {
    std::string name{};
    int index = -1;         ///< element of a menu control array, or -1
    std::string caption{};  ///< "&" marks the access key
    bool enabled = true;
    std::vector<MenuDef> entries{};  ///< only for menu-bar entries
};

/// A whole window. Position and size count the one-cell border and the menu bar.
struct WindowDef {
    std::string name{};  ///< the window's name, matched ignoring case
    std::string caption{};
    int left = 0;
    int top = 0;
    int width = 20;
    int height = 10;
    int backColor = 7;
    int foreColor = 0;
    bool controlBox = true;
    bool visible = true;  ///< whether start-up shows the window after loading it
    int windowState = 0;  ///< 0 normal, 1 minimized, 2 maximized
    std::vector<MenuDef> menus{};
    std::vector<ControlDef> controls{};
    std::vector<EventBinding> routines{};
    std::vector<ErrorTrapBinding> errorTraps{};
};

}  // namespace forms
