#include "forms/terminal/glyph_fallback.h"

#include <array>
#include <string_view>

namespace forms::terminal {

namespace {

// ASCII stand-ins of the bytes 0x80..0xFF: letters without their accents, Greek letters and
// signs by their look (the lines, blocks and arrows go through the alternate set first).
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--24!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><||/~o..Vn2# ";  // F0

// The pictures of the control range 0x00..0x1F.
constexpr std::string_view kLowAscii =
    " @@******ooMFdd*"   // 00
    "><|!PS_|^v><L-^v";  // 10

// The bytes drawn by one letter of the alternate set: the single and double frames alike
// (lines, corners, tees and crosses), the shades and blocks, the arrows and a few signs.
struct AlternateLetter {
    char acs;
    std::string_view bytes;
};
constexpr AlternateLetter kAlternateLetters[] = {
    {'q', "\xC4\xCD"},                  // ─ ═
    {'x', "\xB3\xBA"},                  // │ ║
    {'l', "\xDA\xC9\xD5\xD6"},          // ┌ ╔ ╒ ╓
    {'k', "\xBF\xBB\xB7\xB8"},          // ┐ ╗ ╖ ╕
    {'m', "\xC0\xC8\xD3\xD4"},          // └ ╚ ╙ ╘
    {'j', "\xD9\xBC\xBD\xBE"},          // ┘ ╝ ╜ ╛
    {'t', "\xC3\xCC\xC6\xC7"},          // ├ ╠ ╞ ╟
    {'u', "\xB4\xB9\xB5\xB6"},          // ┤ ╣ ╡ ╢
    {'w', "\xC2\xCB\xD1\xD2"},          // ┬ ╦ ╤ ╥
    {'v', "\xC1\xCA\xCF\xD0"},          // ┴ ╩ ╧ ╨
    {'n', "\xC5\xCE\xD7\xD8"},          // ┼ ╬ ╫ ╪
    {'a', "\xB0\xB1\xB2"},              // ░ ▒ ▓
    {'0', "\xDB\xDC\xDD\xDE\xDF\xFE"},  // █ ▄ ▌ ▐ ▀ ■
    {'-', "\x1E\x18"},                  // ▲ ↑
    {'.', "\x1F\x19"},                  // ▼ ↓
    {'+', "\x10\x1A"},                  // ► →
    {',', "\x11\x1B"},                  // ◄ ←
    {'`', "\x04"},                      // ♦
    {'~', "\x07\xF9\xFA"},              // • ∙ ·
    {'f', "\xF8"},                      // °
    {'g', "\xF1"},                      // ±
    {'y', "\xF3"},                      // ≤
    {'z', "\xF2"},                      // ≥
    {'{', "\xE3"},                      // π
    {'}', "\x9C"},                      // £
};

// The alternate-set letter of every byte, 0 for none.
constexpr std::array<char, 256> kAlternateSet = [] {
    std::array<char, 256> letters{};
    for (const AlternateLetter& letter : kAlternateLetters) {
        for (char byte : letter.bytes) {
            letters[static_cast<std::uint8_t>(byte)] = letter.acs;
        }
    }
    return letters;
}();

}  // namespace

GlyphFallback glyphFallback(std::uint8_t byte) {
    GlyphFallback result;
    if (byte >= 0x20 && byte < 0x7F) {
        result.ascii = static_cast<char>(byte);
        return result;
    }
    if (byte < 0x20) {
        result.ascii = kLowAscii[byte];
    } else if (byte == 0x7F) {
        result.ascii = '^';
    } else {
        result.ascii = kHighAscii[byte - 0x80];
    }
    result.acs = kAlternateSet[byte];
    return result;
}

}  // namespace forms::terminal
