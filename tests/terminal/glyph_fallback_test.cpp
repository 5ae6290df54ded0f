// The code page's pictures on a terminal whose locale cannot show them.
#include "forms/terminal/glyph_fallback.h"

#include <gtest/gtest.h>

namespace forms::terminal {
namespace {

TEST(TerminalGlyphFallback, PicturesThroughTheAlternateSetOrAscii) {
    struct Case {
        std::uint8_t byte;
        char acs;
        char ascii;
    };
    const Case cases[] = {
        {0xB0, 'a', '#'},  // ░ the shade of the screen and the scroll bar's track
        {0xDB, '0', '#'},  // █ the scroll bar's thumb
        {0xFE, '0', '#'},  // ■ the control-box mark
        {0x1E, '-', '^'},  // ▲
        {0x1F, '.', 'v'},  // ▼ the drop-down arrow and the open folders
        {0x10, '+', '>'},  // ► the closed folders and the focus mark
        {0x11, ',', '<'},  // ◄
        {0xC4, 'q', '-'},  // ─
        {0xCD, 'q', '='},  // ═ a double frame becomes a single one
        {0xC9, 'l', '+'},  // ╔
        {0xBC, 'j', '+'},  // ╝
        {0xBA, 'x', '|'},  // ║
        {0xCC, 't', '+'},  // ╠
        {0x82, 0, 'e'},    // é: a letter without its accent
        {0x8E, 0, 'A'},    // Ä
        {0xE1, 0, 'B'},    // ß
        {'A', 0, 'A'},    {'~', 0, '~'}, {0x00, 0, ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const GlyphFallback fallback = glyphFallback(c.byte);
        EXPECT_EQ(fallback.acs, c.acs);
        EXPECT_EQ(fallback.ascii, c.ascii);
    }
}

TEST(TerminalGlyphFallback, EveryByteHasAPrintableAsciiStandIn) {
    for (int byte = 0; byte < 256; ++byte) {
        const char ascii = glyphFallback(static_cast<std::uint8_t>(byte)).ascii;
        EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << byte;
    }
}

}  // namespace
}  // namespace forms::terminal
