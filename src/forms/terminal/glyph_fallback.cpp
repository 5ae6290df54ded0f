#include "forms/terminal/glyph_fallback.h"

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
    switch (byte) {
        case 0xC4:  // ─
        case 0xCD:  // ═
            result.acs = 'q';
            break;
        case 0xB3:  // │
        case 0xBA:  // ║
            result.acs = 'x';
            break;
        case 0xDA:  // ┌
        case 0xC9:  // ╔
        case 0xD5:
        case 0xD6:
            result.acs = 'l';
            break;
        case 0xBF:  // ┐
        case 0xBB:  // ╗
        case 0xB7:
        case 0xB8:
            result.acs = 'k';
            break;
        case 0xC0:  // └
        case 0xC8:  // ╚
        case 0xD3:
        case 0xD4:
            result.acs = 'm';
            break;
        case 0xD9:  // ┘
        case 0xBC:  // ╝
        case 0xBD:
        case 0xBE:
            result.acs = 'j';
            break;
        case 0xC3:  // ├
        case 0xCC:  // ╠
        case 0xC6:
        case 0xC7:
            result.acs = 't';
            break;
        case 0xB4:  // ┤
        case 0xB9:  // ╣
        case 0xB5:
        case 0xB6:
            result.acs = 'u';
            break;
        case 0xC2:  // ┬
        case 0xCB:  // ╦
        case 0xD1:
        case 0xD2:
            result.acs = 'w';
            break;
        case 0xC1:  // ┴
        case 0xCA:  // ╩
        case 0xCF:
        case 0xD0:
            result.acs = 'v';
            break;
        case 0xC5:  // ┼
        case 0xCE:  // ╬
        case 0xD7:
        case 0xD8:
            result.acs = 'n';
            break;
        case 0xB0:  // ░ ▒ ▓
        case 0xB1:
        case 0xB2:
            result.acs = 'a';
            break;
        case 0xDB:  // █ ▄ ▌ ▐ ▀ ■
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
        case 0xFE:
            result.acs = '0';
            break;
        case 0x1E:  // ▲ ↑
        case 0x18:
            result.acs = '-';
            break;
        case 0x1F:  // ▼ ↓
        case 0x19:
            result.acs = '.';
            break;
        case 0x10:  // ► →
        case 0x1A:
            result.acs = '+';
            break;
        case 0x11:  // ◄ ←
        case 0x1B:
            result.acs = ',';
            break;
        case 0x04:  // ♦
            result.acs = '`';
            break;
        case 0x07:  // • ∙ ·
        case 0xF9:
        case 0xFA:
            result.acs = '~';
            break;
        case 0xF8:  // °
            result.acs = 'f';
            break;
        case 0xF1:  // ±
            result.acs = 'g';
            break;
        case 0xF3:  // ≤
            result.acs = 'y';
            break;
        case 0xF2:  // ≥
            result.acs = 'z';
            break;
        case 0xE3:  // π
            result.acs = '{';
            break;
        case 0x9C:  // £
            result.acs = '}';
            break;
        default:
            break;
    }
    return result;
}

}  // namespace forms::terminal
