// The message box's window: its buttons and the layout of its text, centred on the screen.
#pragma once

#include <string_view>

#include "forms/window_def.h"

namespace forms {

/// The message-box types the toolkit offers.
namespace boxtype {
inline constexpr int kOkOnly = 0;
inline constexpr int kYesNo = 4;
}  // namespace boxtype

/// The answers of the message box.
namespace answer {
inline constexpr int kOk = 1;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace answer

/// The definition of a message box of `type` (boxtype::kOkOnly or boxtype::kYesNo). Its
/// buttons are the control array "Answer"; the routine `answered` receives the pressed
/// button's index.
WindowDef messageBoxDef(std::string_view message, int type, std::string_view title, int screenWidth,
                        int screenHeight, Routine answered);

/// The answer code of button `index` of a box of `type`.
int messageBoxAnswer(int type, int index);

}  // namespace forms
