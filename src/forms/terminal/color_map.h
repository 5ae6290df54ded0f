// How a DOS colour attribute is shown on a terminal of 256, 16, 8 or no colours.
#pragma once

#include <cstdint>

namespace forms::terminal {

/// What the terminal offers: a 256-colour palette, the 16 ANSI colours, only the 8 plain
/// ones, or none.
enum class ColorDepth : std::uint8_t { Mono, Colors8, Colors16, Colors256 };

/// The terminal colours and attributes that show one DOS attribute.
struct CellColors {
    short fore = 7;        ///< terminal colour number of the text
    short back = 0;        ///< terminal colour number of the background
    bool bold = false;     ///< bright text on a terminal without bright colours
    bool reverse = false;  ///< a highlight (a dark, coloured background) without colours
    /// Which of the depth's combinations this is (0 .. colorPairsNeeded - 1).
    short combination = 0;
    friend bool operator==(const CellColors&, const CellColors&) = default;
};

/// The ANSI colour of a DOS colour number 0..15 (DOS 0..7 -> ANSI 0 4 2 6 1 5 3 7, DOS 8..15
/// the bright forms of the same, ANSI 8..15).
short ansiColor(std::uint8_t dosColor);

/// The xterm-256 palette index nearest to the standard VGA colour of DOS colour 0..15, so that
/// the screen looks the same whatever colours the user's theme gives the first 16 indexes.
short vgaColor(std::uint8_t dosColor);

/// How an attribute (background high nibble, foreground low nibble) is shown. On 8 colours a
/// bright foreground is drawn bold in its plain colour and a bright background in its plain
/// colour; plain text on the bright form of its own colour (grey on white) and bright text on
/// the plain form of its own light colour (white on grey: an access key on a button) would
/// then vanish, so they are drawn in black (not bold, which many terminals show as dark grey),
/// or in grey on a dark colour, and every text stays readable. Without colours the window's
/// own light backgrounds are the terminal's normal video, the dark, coloured backgrounds of
/// highlights (the focused list entry, frames, menus) reverse video, and only the bright
/// colours above dark grey bold.
CellColors cellColors(std::uint8_t attr, ColorDepth depth);

/// The number of attribute combinations that need a colour pair of their own at a depth.
int colorPairsNeeded(ColorDepth depth);

/// The colour pair number that shows `colors` when the terminal has `pairsAvailable` pairs.
/// Pair 0 is the terminal's own default and cannot be set; when there are pairs to spare every
/// combination gets one from 1 up, otherwise light grey on black (DOS attribute 07h, the
/// usual default) takes pair 0 and black on black its number.
short colorPairNumber(const CellColors& colors, ColorDepth depth, int pairsAvailable);

}  // namespace forms::terminal
