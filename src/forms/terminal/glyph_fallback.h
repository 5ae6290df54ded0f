// What a cell shows when the user's locale cannot show the Unicode character of its CP437
// byte (LANG unset, C, POSIX, Latin-1): a line, block or arrow of the terminal's alternate
// character set, or an ASCII stand-in.
#pragma once

#include <cstdint>

namespace forms::terminal {

/// The two ways a CP437 byte can be shown without its Unicode character.
struct GlyphFallback {
    /// The character's letter in the alternate set (the VT100 letters of terminfo's acsc:
    /// 'q' a horizontal line, 'a' a shade, '0' a block, '.' an arrow down, ...), 0 for none.
    /// ncurses draws it as the terminal's own line or block, or as ASCII where the terminal's
    /// description names none.
    char acs = 0;
    /// The printable ASCII character shown when there is no alternate-set letter.
    char ascii = '?';
};

/// The fallback of CP437 byte `byte`: the double lines become single ones, accented letters
/// their plain letters; ASCII bytes stand for themselves.
GlyphFallback glyphFallback(std::uint8_t byte);

}  // namespace forms::terminal
