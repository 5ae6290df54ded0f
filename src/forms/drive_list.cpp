// The drive list.
#include "forms/drive_list.h"

#include <algorithm>

#include "dos/path.h"
#include "errors/numbers.h"
#include "errors/runtime_error.h"
#include "forms/cell_screen.h"
#include "forms/entry_list.h"
#include "forms/list_source.h"
#include "forms/toolkit.h"
#include "forms/window.h"

namespace forms {
namespace {

// Shows the current drive on one line and makes another drive DOS's current one when it is picked.
// The letters and their texts are read once, at construction, into parallel vectors, and current_
// indexes both. Picks by the user, in the open list or by keys on the closed line, go through
// choose, which closes the list and calls setDrive under the window's error trap. A program calls
// setDrive directly, so its errors reach the caller.
constexpr std::uint8_t kDropMark = 0x1F;  // ▼ at the right end of the line

}  // namespace

DriveList::DriveList(Window& window, const ControlDef& def) : DropDownControl(window, def) {
    const dos::Dos& dos = window.toolkit().dos();
    letters_ = dos.driveLetters();
    for (char letter : letters_) {
        shown_.push_back(std::string(1, letter) + ":");
    }
    const char currentLetter = static_cast<char>('A' + dos.currentDrive());
    const auto found = std::find(letters_.begin(), letters_.end(), currentLetter);
    // Falls back to the first entry when DOS's current drive is not in the table. With no drives
    // at all the index is still 0, which is why drive() tests for an empty list before using it.
    current_ = found == letters_.end() ? 0 : static_cast<int>(found - letters_.begin());
    view_.setCount(listCount());
}

std::string DriveList::drive() const {
    return letters_.empty() ? std::string() : shown_[static_cast<std::size_t>(current_)];
}

void DriveList::setDrive(std::string_view drive, std::source_location where) {
    if (drive.empty()) {
        throw errors::RuntimeError(errors::rt::kDeviceUnavailable, where);
    }
    const char letter = dos::upperAscii(drive[0]);
    const auto found = std::find(letters_.begin(), letters_.end(), letter);
    dos::Dos& dos = window().toolkit().dos();
    // Comes before any change, so an error thrown here leaves DOS's current drive and current_ as
    // they were.
    checkDrive(dos, letter, where);
    if (found == letters_.end()) {
        throw errors::RuntimeError(errors::rt::kDeviceUnavailable, where);
    }
    // DOS numbers drives from 0, so 'D' gives 3. The drive is selected even when it is already the
    // current entry; only the event is left out then.
    dos.selectDrive(static_cast<std::uint8_t>(letter - 'A'));
    const int entry = static_cast<int>(found - letters_.begin());
    const bool changed = entry != current_;
    // Stored before Change is raised, so that a handler asking for the drive gets the new one.
    current_ = entry;
    if (changed) {
        raise(EventKind::Change);
    }
}

std::string DriveList::list(int index, std::source_location where) const {
    checkEntryIndex(index, listCount(), where);
    return shown_[static_cast<std::size_t>(index)];
}

int DriveList::openingEntry() const { return current_; }

std::string_view DriveList::entryText(int entry) const {
    return shown_[static_cast<std::size_t>(entry)];
}

void DriveList::chosen(int entry) { choose(entry, std::source_location::current()); }

void DriveList::choose(int entry, std::source_location where) {
    closePopup();
    if (entry >= 0 && entry < listCount()) {
        const std::string drive = shown_[static_cast<std::size_t>(entry)];
        userChoice([&] { setDrive(drive, where); });
    }
}

void DriveList::draw(Surface& surface, const DrawContext& context) const {
    const std::uint8_t colour = textAttr(context);
    surface.fill(Rect{0, 0, width(), height()}, ' ', colour);
    // The drive shown is the list's current entry: while the list has the focus (and its
    // drop-down is closed) its line is in the highlight colours, as a focused list's entry is.
    const std::uint8_t line =
        context.focused && !dropped() && enabled() ? currentEntryAttr(context) : colour;
    surface.fill(Rect{0, 0, width() - 1, 1}, ' ', line);
    surface.text(0, 0, drive(), line);
    if (context.focused && !dropped() && enabled()) {
        surface.markFocus(Rect{0, 0, width() - 1, 1});
    }
    surface.put(width() - 1, 0, kDropMark, inverseAttr());
}

bool DriveList::key(const KeyEvent& key) {
    // An open list answers every key here, so the code below runs only while the list is closed.
    if (const auto used = dropDownKey(key)) {
        return *used;
    }
    if (key.alt || key.ctrl) {
        return false;
    }
    // On the closed line the keys choose a drive at once.
    view_.select(current_);
    bool moved = false;
    if (view_.navigate(key, entryTexts(), moved)) {
        if (moved) {
            // When the drive is refused, current_ keeps the old entry although the view has moved
            // on. Selecting current_ before each navigation brings the two together again.
            choose(view_.current(), std::source_location::current());
        }
        return true;
    }
    return false;
}

void DriveList::mouse(const MouseEvent& mouse, int, int) {
    if (mouse.action == MouseEvent::Action::Press && mouse.button == 1) {
        if (dropped()) {
            closePopup();
        } else {
            open();
        }
    }
}

}  // namespace forms
