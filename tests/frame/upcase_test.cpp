#include "frame/upcase.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(Upcase, AsciiLettersOnly) {
    EXPECT_EQ(frame::upcase("readme.txt"), "README.TXT");
    EXPECT_EQ(frame::upcase("C:\\temp\\a-b_1~2.z"), "C:\\TEMP\\A-B_1~2.Z");
    EXPECT_EQ(frame::upcase(""), "");
    for (int b = 0; b < 0x80; ++b) {
        const char c = static_cast<char>(b);
        const char upper = b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : c;
        EXPECT_EQ(frame::upcase(std::string(1, c)), std::string(1, upper)) << b;
    }
}

// Every byte of the code page's upper half and its upper case: the capitals the code page
// has, plain capitals for the accented letters and the ordinal indicators it has none for,
// every other byte itself (no letter becomes a line-drawing or Greek character).
TEST(Upcase, EveryByteOfTheUpperHalf) {
    constexpr unsigned char kUpper[128] = {
        // 80h: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
        0x80, 0x9A, 0x90, 'A', 0x8E, 'A', 0x8F, 0x80, 'E', 'E', 'E', 'I', 'I', 'I', 0x8E, 0x8F,
        // 90h: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
        0x90, 0x92, 0x92, 'O', 0x99, 'O', 'U', 'U', 'Y', 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
        // A0h: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
        'A', 'I', 'O', 'U', 0xA5, 0xA5, 'A', 'O', 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
        // B0h-DFh: shades, lines and blocks
        0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE,
        0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD,
        0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC,
        0xDD, 0xDE, 0xDF,
        // E0h: α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
        0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE4, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xE8, 0xEE,
        0xEF,
        // F0h: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ no-break space
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE,
        0xFF};
    for (int b = 0x80; b <= 0xFF; ++b) {
        char name[8];
        std::snprintf(name, sizeof name, "%02Xh", b);
        EXPECT_EQ(frame::upcase(std::string(1, static_cast<char>(b))),
                  std::string(1, static_cast<char>(kUpper[b - 0x80])))
            << name;
    }
}

TEST(Upcase, NamesWithAccentsAreCapitalsWithoutLineDrawing) {
    // bâton.txt, crème.txt, café, Ñoño: the bytes of code page 437.
    EXPECT_EQ(frame::upcase("b\x83ton.txt"), "BATON.TXT");
    EXPECT_EQ(frame::upcase("cr\x8Ame.txt"), "CREME.TXT");
    EXPECT_EQ(frame::upcase("caf\x82"), "CAF\x90");
    EXPECT_EQ(frame::upcase("\xA5o\xA4o"), "\xA5O\xA5O");
}

// The names a file list shows keep the ordinal indicators and ÿ as they are; the question and
// the usage log show them as the plain capitals A, O and Y.
TEST(Upcase, OrdinalIndicatorsAndYWithDiaeresisArePlainCapitals) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"n\xA6.txt", "NA.TXT"},  // nª.txt
        {"\xA7"
         "rden.doc",
         "ORDEN.DOC"},  // ºrden.doc
        {"\x98"
         "es",
         "YES"},  // ÿes
        {"\xA6\xA7\x98", "AOY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame::upcase(c.name), c.shown) << c.name;
    }
}

}  // namespace
