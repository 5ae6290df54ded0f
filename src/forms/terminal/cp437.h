// The Unicode glyph of each code page 437 byte, so that the terminal shows the cell screen's
// bytes as the characters they stand for and never receives a data byte as it is.
#pragma once

#include <cstdint>
#include <optional>

namespace forms::terminal {

/// The Unicode character shown for a code page 437 byte. The control range 0x01-0x1F and 0x7F
/// give their glyphs (☺ ☻ ♥ ... ⌂); byte 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

/// The code page 437 byte of a Unicode character typed at the keyboard, if the code page has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

}  // namespace forms::terminal
