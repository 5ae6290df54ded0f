// DOS colour attributes on terminals of 256, 16, 8 and no colours.
#include "forms/terminal/color_map.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace forms::terminal {
namespace {

TEST(TerminalColorMap, DosColoursToAnsi) {
    const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int dos = 0; dos < 16; ++dos) {
        EXPECT_EQ(ansiColor(static_cast<std::uint8_t>(dos)), expected[dos]) << "DOS " << dos;
    }
}

TEST(TerminalColorMap, SixteenColoursShowEveryAttributeExactly) {
    // Bright white on blue, yellow on red, black on light grey.
    EXPECT_EQ(cellColors(0x1F, ColorDepth::Colors16), (CellColors{15, 4, false, false, 0x1F}));
    EXPECT_EQ(cellColors(0x4E, ColorDepth::Colors16), (CellColors{11, 1, false, false, 0x4E}));
    EXPECT_EQ(cellColors(0x70, ColorDepth::Colors16), (CellColors{0, 7, false, false, 0x70}));
    EXPECT_EQ(cellColors(0x97, ColorDepth::Colors16), (CellColors{7, 12, false, false, 0x97}));
}

TEST(TerminalColorMap, TwoHundredFiftySixColoursUseTheVgaPalette) {
    // Bright white and light grey (the access-key letters on a button) stay far apart.
    EXPECT_EQ(cellColors(0x7F, ColorDepth::Colors256), (CellColors{231, 248, false, false, 0x7F}));
    EXPECT_EQ(cellColors(0x4E, ColorDepth::Colors256), (CellColors{227, 124, false, false, 0x4E}));
    EXPECT_EQ(cellColors(0x08, ColorDepth::Colors256), (CellColors{240, 16, false, false, 0x08}));
    EXPECT_EQ(cellColors(0x93, ColorDepth::Colors256), (CellColors{37, 63, false, false, 0x93}));
}

TEST(TerminalColorMap, EightColoursUseBoldAndPlainBackgrounds) {
    struct Case {
        std::uint8_t attr;
        CellColors colors;
    };
    const Case cases[] = {
        {0x1F, {7, 4, true, false, 1 * 8 + 7}},  // bright white: bold light grey
        {0x4E, {3, 1, true, false, 4 * 8 + 6}},  // yellow: bold brown
        {0x07, {7, 0, false, false, 7}},
        {0x9E, {3, 4, true, false, 1 * 8 + 6}},  // light blue background: plain blue
        {0x78, {0, 7, true, false, 7 * 8 + 0}},  // dark grey on grey: bold black
        // Plain text on the bright form of its own colour would vanish.
        {0xF7, {0, 7, false, false, 7 * 8 + 0}},  // grey on white: black on grey
        {0x91, {7, 4, false, false, 1 * 8 + 7}},  // blue on light blue: grey on blue
        {0x80, {7, 0, false, false, 0 * 8 + 7}},  // black on dark grey: grey on black
        // So would bright text on a light colour of its own hue: an access key on a button.
        // Black, not bold: bold black is dark grey in xterm, faint on the buttons' grey.
        {0x7F, {0, 7, false, false, 7 * 8 + 0}},  // white on grey: black on grey
        {0x3B, {0, 6, false, false, 3 * 8 + 0}},  // light cyan on cyan: black on cyan
        {0x6E, {0, 3, false, false, 6 * 8 + 0}},  // yellow on brown: black on brown
        {0x19, {4, 4, true, false, 1 * 8 + 1}},   // light blue on blue: bold blue, bright
        {0x08, {0, 0, true, false, 0}},           // dark grey on black: bold black, bright
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellColors(c.attr, ColorDepth::Colors8), c.colors) << "attr " << int(c.attr);
    }
}

// On 8 colours no text is drawn in its own background's colour unless the attribute itself
// asks for it (the same colour in both nibbles).
TEST(TerminalColorMap, EightColoursKeepEveryTextReadable) {
    for (int attr = 0; attr < 256; ++attr) {
        const int fore = attr & 0x0F;
        const int back = attr >> 4;
        if (fore == back) {
            continue;
        }
        const CellColors colors = cellColors(static_cast<std::uint8_t>(attr), ColorDepth::Colors8);
        EXPECT_TRUE(colors.fore != colors.back || colors.bold) << "attr " << attr;
    }
}

TEST(TerminalColorMap, PairNumbersFitTheTerminal) {
    struct Case {
        ColorDepth depth;
        int pairsAvailable;
    };
    for (const Case c : {Case{ColorDepth::Colors16, 65536}, Case{ColorDepth::Colors16, 256},
                         Case{ColorDepth::Colors8, 64}, Case{ColorDepth::Colors8, 256}}) {
        // Each combination has one pair number, all distinct and within the terminal's pairs.
        std::map<short, short> pairOfCombination;
        std::set<short> pairs;
        for (int attr = 0; attr < 256; ++attr) {
            const CellColors colors = cellColors(static_cast<std::uint8_t>(attr), c.depth);
            const short pair = colorPairNumber(colors, c.depth, c.pairsAvailable);
            EXPECT_GE(pair, 0);
            EXPECT_LT(pair, c.pairsAvailable);
            const auto [it, inserted] = pairOfCombination.emplace(colors.combination, pair);
            EXPECT_EQ(it->second, pair);
            if (inserted) {
                EXPECT_TRUE(pairs.insert(pair).second) << "pair " << pair << " used twice";
            }
        }
        EXPECT_EQ(static_cast<int>(pairs.size()), colorPairsNeeded(c.depth));
        // The terminal's default pair is only ever light grey on black.
        const bool spare = c.pairsAvailable > colorPairsNeeded(c.depth);
        EXPECT_EQ(pairs.count(0), spare ? 0u : 1u);
        if (!spare) {
            EXPECT_EQ(colorPairNumber(cellColors(0x07, c.depth), c.depth, c.pairsAvailable), 0);
        }
    }
}

TEST(TerminalColorMap, MonochromeShowsHighlightsReversed) {
    // A window's light background is normal video, so that the focused entry (yellow on
    // red) and the frames and menus on blue stand out reversed.
    EXPECT_EQ(cellColors(0x70, ColorDepth::Mono), (CellColors{7, 0, false, false, 0}));
    EXPECT_EQ(cellColors(0xF0, ColorDepth::Mono), (CellColors{7, 0, false, false, 0}));
    EXPECT_EQ(cellColors(0x4E, ColorDepth::Mono), (CellColors{7, 0, true, true, 0}));
    EXPECT_EQ(cellColors(0x1F, ColorDepth::Mono), (CellColors{7, 0, true, true, 0}));
    EXPECT_EQ(cellColors(0x0F, ColorDepth::Mono), (CellColors{7, 0, true, false, 0}));
    EXPECT_EQ(cellColors(0x07, ColorDepth::Mono), (CellColors{7, 0, false, false, 0}));
    // Dark grey is dimmer than the normal text: the shadow over text and disabled entries
    // are not made brighter by bold.
    EXPECT_EQ(cellColors(0x08, ColorDepth::Mono), (CellColors{7, 0, false, false, 0}));
    EXPECT_EQ(cellColors(0x78, ColorDepth::Mono), (CellColors{7, 0, false, false, 0}));
    EXPECT_EQ(cellColors(0x19, ColorDepth::Mono), (CellColors{7, 0, true, true, 0}));
}

}  // namespace
}  // namespace forms::terminal
