// The code page 437 <-> Unicode table and the conversions built on it.
#include "dos/code_page.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dos {
namespace {

// Byte 0 is a blank; 0x01-0x1F and 0x7F are the code page's pictures, not control codes.
constexpr std::array<char16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The characters of bytes 0x80-0xFF by their Unicode value, for reading host names.
constexpr auto kUpperHalf = [] {
    std::array<std::pair<char16_t, std::uint8_t>, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = {kGlyphs[0x80 + i], static_cast<std::uint8_t>(0x80 + i)};
    }
    std::sort(table.begin(), table.end());
    return table;
}();

// The code page's own upper case, as DOS's upper-case table for it has it: a..z, the small
// letters whose capitals the code page has, and the accented small letters it has no capital
// for as their plain capitals (â → A, è → E), so that no letter becomes a line-drawing or
// Greek character.
constexpr auto kUpper = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    }
    constexpr std::pair<std::uint8_t, std::uint8_t> kPairs[] = {
        {0x87, 0x80},  // ç Ç
        {0x81, 0x9A},  // ü Ü
        {0x82, 0x90},  // é É
        {0x84, 0x8E},  // ä Ä
        {0x86, 0x8F},  // å Å
        {0x91, 0x92},  // æ Æ
        {0x94, 0x99},  // ö Ö
        {0xA4, 0xA5},  // ñ Ñ
        {0xE5, 0xE4},  // σ Σ
        {0xED, 0xE8},  // φ Φ
        {0x83, 'A'},   // â
        {0x85, 'A'},   // à
        {0xA0, 'A'},   // á
        {0x88, 'E'},   // ê
        {0x89, 'E'},   // ë
        {0x8A, 'E'},   // è
        {0x8B, 'I'},   // ï
        {0x8C, 'I'},   // î
        {0x8D, 'I'},   // ì
        {0xA1, 'I'},   // í
        {0x93, 'O'},   // ô
        {0x95, 'O'},   // ò
        {0xA2, 'O'},   // ó
        {0x96, 'U'},   // û
        {0x97, 'U'},   // ù
        {0xA3, 'U'},   // ú
        {0x98, 'Y'},   // ÿ
    };
    for (auto [small, capital] : kPairs) {
        table[small] = capital;
    }
    return table;
}();

// The code page byte of a character above ASCII, if the code page has it.
std::optional<std::uint8_t> upperHalfByte(char32_t ch) {
    auto it = std::lower_bound(kUpperHalf.begin(), kUpperHalf.end(), ch,
                               [](const auto& entry, char32_t c) { return entry.first < c; });
    if (it == kUpperHalf.end() || it->first != ch) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) {
        return static_cast<std::uint8_t>(ch);
    }
    if (auto byte = upperHalfByte(ch)) {
        return byte;
    }
    // The pictures of the control range; byte 0 and the blank both show as U+0020, and the
    // blank is the one meant.
    for (int byte = 1; byte < 0x20; ++byte) {
        if (kGlyphs[static_cast<std::size_t>(byte)] == ch) {
            return static_cast<std::uint8_t>(byte);
        }
    }
    if (ch == kGlyphs[0x7F]) {
        return std::uint8_t{0x7F};
    }
    return std::nullopt;
}

const std::array<std::uint8_t, 256> kUpperCp437 = kUpper;

std::optional<Utf8Char> decodeUtf8(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80) {
        return Utf8Char{lead, 1};
    }
    std::size_t length = 0;
    char32_t ch = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;  // a continuation byte, an overlong lead, or no lead at all
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        ch = ch << 6 | (next & 0x3F);
    }
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return std::nullopt;
    }
    return Utf8Char{ch, length};
}

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

OemName hostToOem(std::string_view hostName) {
    OemName name;
    name.bytes.reserve(hostName.size());
    while (!hostName.empty()) {
        const auto c = static_cast<std::uint8_t>(hostName[0]);
        if (c < 0x80) {
            name.bytes.push_back(static_cast<char>(c));
            hostName.remove_prefix(1);
            continue;
        }
        std::optional<Utf8Char> decoded = decodeUtf8(hostName);
        std::optional<std::uint8_t> byte;
        if (decoded) {
            byte = upperHalfByte(decoded->ch);
        }
        name.bytes.push_back(byte ? static_cast<char>(*byte) : '_');
        name.lossy = name.lossy || !byte;
        hostName.remove_prefix(decoded ? decoded->length : 1);
    }
    return name;
}

std::string oemToHost(std::string_view oem) {
    std::string host;
    host.reserve(oem.size());
    for (char c : oem) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            host.push_back(c);
        } else {
            appendUtf8(host, kGlyphs[byte]);
        }
    }
    return host;
}

}  // namespace dos
