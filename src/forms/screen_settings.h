// The 18 screen settings: the colours, switches and fill character that apply to the whole
// screen and every window, with their defaults and the checks on a new value.
#pragma once

#include <array>
#include <cstdint>
#include <source_location>

namespace forms {

/// Indexes of the screen settings, by what each colours or controls.
namespace setting {
inline constexpr int kAccessKey = 0;       ///< access-key letter in menus and captions
inline constexpr int kPlainFrameBack = 1;  ///< frame of the active window without control box
inline constexpr int kPlainFrameFore = 2;
inline constexpr int kShadow = 3;       ///< switch: shadow under the active window
inline constexpr int kButtonText = 4;   ///< command-button captions
inline constexpr int kDesktopBack = 5;  ///< the area outside all windows
inline constexpr int kDesktopFore = 6;
inline constexpr int kDesktopFill = 7;   ///< character code of that area's fill
inline constexpr int kDisabledText = 8;  ///< disabled menu entries and controls
inline constexpr int kMenuBack = 9;
inline constexpr int kMenuText = 10;
inline constexpr int kMenuHighlightBack = 11;
inline constexpr int kMenuHighlightText = 12;
inline constexpr int kShadowBack = 13;  ///< the shadow's colours
inline constexpr int kShadowFore = 14;
inline constexpr int kSwitch15 = 15;      ///< switch kept for the program; draws nothing
inline constexpr int kBoxFrameBack = 16;  ///< frame of the active window with control box
inline constexpr int kBoxFrameFore = 17;
inline constexpr int kCount = 18;
}  // namespace setting

class ScreenSettings {
  public:
    ScreenSettings();

    /// The stored value (switches read 0 or 255).
    std::uint8_t get(int index) const { return values_[static_cast<std::size_t>(index)]; }
    bool shadowOn() const { return get(setting::kShadow) != 0; }

    /// Checks and stores a value; returns whether the screen must be repainted (the value
    /// differs from the stored one, or the setting is the fill character, which is always
    /// applied). Raises 422 for an index outside 0..17, 380 for a value out of range, 271 for
    /// fill character 0 on a screen that is not 80 columns wide.
    bool set(int index, int value, int screenWidth,
             std::source_location where = std::source_location::current());

  private:
    std::array<std::uint8_t, setting::kCount> values_;
};

}  // namespace forms
