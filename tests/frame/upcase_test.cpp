#include "frame/upcase.h"

#include <gtest/gtest.h>

namespace {

TEST(Upcase, AsciiLettersOnly) {
    EXPECT_EQ(frame::upcase("readme.txt"), "README.TXT");
    EXPECT_EQ(frame::upcase("C:\\temp\\a-b_1~2.z"), "C:\\TEMP\\A-B_1~2.Z");
    EXPECT_EQ(frame::upcase(""), "");
}

TEST(Upcase, CodePage850SmallLettersBecomeCapitals) {
    struct Case {
        unsigned char small, capital;
    };
    const Case cases[] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
        {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
        {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
        {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
        {0xA4, 0xA5}, {0xC6, 0xC7}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED}, {0x98, 'Y'},
        {0xA6, 'A'},  {0xA7, 'O'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame::upcase(std::string(1, static_cast<char>(c.small))),
                  std::string(1, static_cast<char>(c.capital)))
            << std::hex << int(c.small);
    }
}

TEST(Upcase, EveryOtherByteIsUnchanged) {
    const std::string changed =
        "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x91\x93"
        "\x94\x95\x96\x97\x98\x9B\xA0\xA1\xA2\xA3\xA4\xA6\xA7\xC6\xE4"
        "\xE7\xEC";
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if ((b >= 'a' && b <= 'z') || changed.find(c) != std::string::npos) {
            continue;
        }
        EXPECT_EQ(frame::upcase(std::string(1, c)), std::string(1, c)) << b;
    }
}

}  // namespace
