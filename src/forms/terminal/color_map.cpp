#include "forms/terminal/color_map.h"

#include <array>

namespace forms::terminal {

short ansiColor(std::uint8_t dosColor) {
    // DOS orders the colour bits blue, green, red; ANSI orders them red, green, blue.
    static constexpr std::array<short, 8> kPlain = {0, 4, 2, 6, 1, 5, 3, 7};
    const short plain = kPlain[dosColor & 0x07];
    return static_cast<short>((dosColor & 0x08) != 0 ? plain + 8 : plain);
}

short vgaColor(std::uint8_t dosColor) {
    static constexpr std::array<short, 16> kVga = {16,  19, 34, 37, 124, 127, 130, 248,
                                                   240, 63, 83, 87, 203, 207, 227, 231};
    return kVga[dosColor & 0x0F];
}

CellColors cellColors(std::uint8_t attr, ColorDepth depth) {
    const std::uint8_t fore = attr & 0x0F;
    const std::uint8_t back = static_cast<std::uint8_t>(attr >> 4);
    CellColors colors;
    switch (depth) {
        case ColorDepth::Colors256:
            colors.fore = vgaColor(fore);
            colors.back = vgaColor(back);
            colors.combination = attr;
            break;
        case ColorDepth::Colors16:
            colors.fore = ansiColor(fore);
            colors.back = ansiColor(back);
            colors.combination = attr;
            break;
        case ColorDepth::Colors8: {
            std::uint8_t plainFore = fore & 0x07;
            const std::uint8_t plainBack = back & 0x07;
            // The light colours' bright forms are near alike in the terminals' own palettes:
            // bright text on a light colour of its own hue is drawn black as well.
            const bool light = plainBack == 7 || plainBack == 3 || plainBack == 6;
            const bool plainOnBright = (back & 0x08) != 0 && (fore & 0x08) == 0;
            const bool brightOnLight = (fore & 0x08) != 0 && (back & 0x08) == 0 && light;
            // Such text drawn black stays plain: bold black is the terminals' dark grey, faint
            // on the light colours.
            const bool substituted = plainFore == plainBack && (plainOnBright || brightOnLight);
            if (substituted) {
                plainFore = light ? 0 : 7;
            }
            colors.fore = ansiColor(plainFore);
            colors.back = ansiColor(plainBack);
            colors.bold = (fore & 0x08) != 0 && !substituted;
            colors.combination = static_cast<short>(plainBack * 8 + plainFore);
        } break;
        case ColorDepth::Mono:
            // Without colours: black and the light backgrounds (light grey and the bright
            // colours but dark grey) are normal video, the dark coloured ones reversed;
            // bright text is bold, but dark grey (the shadow, disabled entries), which is
            // dimmer than the normal text, not brighter. The colour numbers stay the
            // terminal's plain white on black.
            colors.reverse = back != 0 && (back < 7 || back == 8) && back != (fore & 0x0F);
            colors.bold = fore > 8;
            break;
    }
    return colors;
}

int colorPairsNeeded(ColorDepth depth) {
    switch (depth) {
        case ColorDepth::Colors256:
        case ColorDepth::Colors16:
            return 256;
        case ColorDepth::Colors8:
            return 64;
        case ColorDepth::Mono:
            return 0;
    }
    return 0;
}

}  // namespace forms::terminal

namespace forms::terminal {

short colorPairNumber(const CellColors& colors, ColorDepth depth, int pairsAvailable) {
    const int needed = colorPairsNeeded(depth);
    if (needed == 0) {
        return 0;
    }
    if (pairsAvailable > needed) {
        return static_cast<short>(colors.combination + 1);
    }
    // The combination of light grey on black swaps numbers with black on black.
    const short usual = cellColors(0x07, depth).combination;
    if (colors.combination == usual) {
        return 0;
    }
    return colors.combination == 0 ? usual : colors.combination;
}

}  // namespace forms::terminal
