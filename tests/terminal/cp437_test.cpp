// The glyph each code page 437 byte shows as on the terminal.
#include "forms/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace forms::terminal {
namespace {

TEST(TerminalCp437, FrameFillAndPictureGlyphs) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {176, U'░'},  {201, U'╔'},  {205, U'═'},  {186, U'║'},  {199, U'╟'},  {196, U'─'},
        {182, U'╢'},  {200, U'╚'},  {188, U'╝'},  {187, U'╗'},  {0x01, U'☺'}, {0xDB, U'█'},
        {0x02, U'☻'}, {0x03, U'♥'}, {0x1F, U'▼'}, {0x7F, U'⌂'}, {0x00, U' '}, {'A', U'A'},
        {0x82, U'é'}, {0xE1, U'ß'}, {0xFE, U'■'},
    };
    for (const auto& [byte, glyph] : cases) {
        EXPECT_EQ(cp437ToUnicode(byte), glyph) << "byte " << int(byte);
    }
}

// No byte reaches the terminal as it is: every glyph is a printable character, and apart from
// byte 0 (a blank like the space) no two bytes look the same.
TEST(TerminalCp437, EveryByteHasItsOwnPrintableGlyph) {
    std::set<char32_t> seen;
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(byte));
        EXPECT_GE(glyph, U' ') << "byte " << byte;
        EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "byte " << byte;
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte;
    }
}

TEST(TerminalCp437, EveryGlyphMapsBackToItsByte) {
    for (int byte = 1; byte < 256; ++byte) {
        const auto ch = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(ch)), ch) << "byte " << byte;
    }
    EXPECT_EQ(unicodeToCp437(U' '), ' ');
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
}

}  // namespace
}  // namespace forms::terminal
