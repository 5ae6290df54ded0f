// Code page 437: the character set of the cell screen (the DOS layer's code page), and its
// Unicode forms for display and for tests that read the screen back as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

/// The Unicode character that shows CP437 byte `byte`: the control range 0x01-0x1F and 0x7F
/// give their pictures (☺ ☻ ♥ ... ⌂); byte 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

/// A row of CP437 bytes as UTF-8 text, so that a test can compare it with a readable literal.
std::string cp437ToUtf8(std::string_view bytes);

/// The CP437 byte of a Unicode character (typed at the keyboard or written in a test), if the
/// code page has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

/// UTF-8 text as CP437 bytes (characters the code page lacks become '?').
std::string utf8ToCp437(std::string_view text);

}  // namespace forms
