// Code page 437, the OEM code page of the DOS layer and of the cell screen: its characters and
// their Unicode forms, its upper case, and host names (UTF-8) read into it and written back.
// Pure: no host access.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

/// The Unicode character that shows byte `byte`: the control range 0x01-0x1F and 0x7F give
/// their pictures (☺ ☻ ♥ ... ⌂); byte 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

/// The byte that shows Unicode character `ch` (a picture gives its control byte), if the code
/// page has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

/// The code page's upper case by byte, the table behind `upperCp437`.
extern const std::array<std::uint8_t, 256> kUpperCp437;

/// The code page's own upper case: a..z, the letters whose capital it has (é → É, ü → Ü,
/// ñ → Ñ), the accented letters it has no capital for as their plain capitals (â → A, è → E,
/// ÿ → Y), every other byte as it is. Inline: names are hashed, compared and sorted by it.
inline char upperCp437(char c) {
    return static_cast<char>(kUpperCp437[static_cast<std::uint8_t>(c)]);
}

/// One character decoded from UTF-8 at the start of `text`: its value and its length in
/// bytes. Nothing when the bytes there are not one valid UTF-8 character (a stray or cut
/// sequence, an overlong form, a surrogate, a value beyond U+10FFFF).
struct Utf8Char {
    char32_t ch = 0;
    std::size_t length = 0;
};
std::optional<Utf8Char> decodeUtf8(std::string_view text);

/// Appends `ch` to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t ch);

/// A host name read into the code page one character at a time: ASCII as it is, a character
/// the code page has as its byte, any other character and each byte that is not valid UTF-8
/// as one `_`, which makes the name lossy.
struct OemName {
    std::string bytes;
    bool lossy = false;
};
OemName hostToOem(std::string_view hostName);

/// The host name (UTF-8) of a name in the code page, for a file the layer makes.
std::string oemToHost(std::string_view oem);

}  // namespace dos
