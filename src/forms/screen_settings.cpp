// Defaults and checks of the screen settings.
#include "forms/screen_settings.h"

#include "errors/numbers.h"
#include "errors/runtime_error.h"

namespace forms {

// Fills the settings table with defaults listed in index order, then guards later changes: `set`
// checks a value by the kind of its setting before storing it. A rejected value throws before the
// table is touched, so the old one stays.
ScreenSettings::ScreenSettings()
    : values_{15, 7, 0, 255, 0, 0, 7, 176, 8, 7, 0, 0, 7, 0, 8, 0, 0, 15} {}

bool ScreenSettings::set(int index, int value, int screenWidth, std::source_location where) {
    if (index < 0 || index >= setting::kCount) {
        throw errors::RuntimeError(errors::rt::kPropertyNotFound, where);
    }
    std::uint8_t stored = 0;
    // Switches accept any number: 1 and -1 are both stored as 255, so they compare equal below.
    if (index == setting::kShadow || index == setting::kSwitch15) {
        stored = value != 0 ? 255 : 0;
    } else if (index == setting::kDesktopFill) {
        if (value < 0 || value > 255) {
            throw errors::RuntimeError(errors::rt::kInvalidPropertyValue, where);
        }
        if (value == 0 && screenWidth != 80) {
            throw errors::RuntimeError(errors::rt::kInvalidScreenMode, where);
        }
        stored = static_cast<std::uint8_t>(value);
    } else {
        if (value < 0 || value > 15) {
            throw errors::RuntimeError(errors::rt::kInvalidPropertyValue, where);
        }
        stored = static_cast<std::uint8_t>(value);
    }
    auto& slot = values_[static_cast<std::size_t>(index)];
    // Compares the normalised value, so setting a switch from 255 to 1 reports no change.
    const bool changed = slot != stored || index == setting::kDesktopFill;
    slot = stored;
    return changed;
}

}  // namespace forms
