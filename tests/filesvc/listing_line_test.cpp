// The listing line and the number formatting behind it, from find records made here.
#include "filesvc/listing_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

dos::FindRecord makeRecord(const std::string& name, std::uint64_t size, int year, int month,
                           int day, int hour, int minute) {
    dos::FindRecord record;
    const auto date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
    const auto time = static_cast<std::uint16_t>(hour << 11 | minute << 5);
    record.bytes[21] = 0x20;
    record.bytes[22] = time & 0xFF;
    record.bytes[23] = time >> 8;
    record.bytes[24] = date & 0xFF;
    record.bytes[25] = date >> 8;
    for (int i = 0; i < 4; ++i) {
        record.bytes[26 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    record.sizeHigh = static_cast<std::uint32_t>(size >> 32);
    for (std::size_t i = 0; i < name.size(); ++i) {
        record.bytes[30 + i] = static_cast<std::uint8_t>(name[i]);
    }
    return record;
}

TEST(ListingLine, MatchesTheExamples) {
    EXPECT_EQ(filesvc::ListingLine(makeRecord("README.TXT", 1234, 1994, 5, 3, 14, 7)),
              "README.TXT       1234 05-03-94 02:07p");
    EXPECT_EQ(filesvc::ListingLine(makeRecord("COMMAND.COM", 54645, 1993, 9, 30, 6, 20)),
              "COMMAND.COM     54645 09-30-93 06:20a");
    EXPECT_EQ(filesvc::ListingLine(makeRecord("A", 0, 2000, 1, 1, 0, 5)),
              "A                   0 01-01-00 12:05a");
}

TEST(ListingLine, ColumnsForEdgeValues) {
    struct Case {
        dos::FindRecord record;
        std::string line;
    };
    const std::vector<Case> cases = {
        // The size column, full and nearly empty; 12-character names.
        {makeRecord("ABCDEFGH.TXT", 99'999'999, 1980, 1, 1, 12, 0),
         "ABCDEFGH.TXT 99999999 01-01-80 12:00p"},
        {makeRecord("B", 0, 1999, 12, 31, 23, 59), "B                   0 12-31-99 11:59p"},
        // Years and the two ends of the year field.
        {makeRecord("C", 1, 2024, 2, 29, 11, 59), "C                   1 02-29-24 11:59a"},
        {makeRecord("D", 1, 2107, 1, 1, 0, 0), "D                   1 01-01-07 12:00a"},
        // Values no calendar has are shown as they are; hours 24 to 31 take "p".
        {makeRecord("E", 1, 1990, 0, 0, 24, 61), "E                   1 00-00-90 12:61p"},
        {makeRecord("F", 1, 1990, 13, 31, 31, 63), "F                   1 13-31-90 19:63p"},
        // Sizes that need 9 or more digits: never negative, never wider than the column.
        {makeRecord("G", 100'000'000, 1990, 1, 1, 1, 1), "G              97656K 01-01-90 01:01a"},
        {makeRecord("H", 0x8000'0000u, 1990, 1, 1, 1, 1), "H            2097152K 01-01-90 01:01a"},
        {makeRecord("I", 0xFFFF'FFFFu, 1990, 1, 1, 1, 1), "I            4194303K 01-01-90 01:01a"},
        // 4 GiB and more: the record's own size word and the second one together.
        {makeRecord("J", 0x1'0000'0000u, 1990, 1, 1, 1, 1),
         "J            4194304K 01-01-90 01:01a"},
        {makeRecord("K", 5'000'000'000u, 1990, 1, 1, 1, 1),
         "K            4882812K 01-01-90 01:01a"},
        {makeRecord("L", 10'000'000'000'000u, 1990, 1, 1, 1, 1),
         "L            9536743M 01-01-90 01:01a"},
    };
    for (const auto& c : cases) {
        const std::string line = filesvc::ListingLine(c.record);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.size(), filesvc::kListingLineLength) << line;
    }
}

TEST(ListingLine, LongToText) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {7, "7"},
        {1234, "1234"},
        {-1, "-1"},
        {-1234, "-1234"},
        {2'147'483'647, "2147483647"},
        {-2'147'483'647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filesvc::LongToText(c.value), c.text) << c.value;
    }
}

TEST(ListingLine, PutTwoDigitsKeepsTheLeadingZero) {
    std::string text = "x";
    for (int value : {0, 5, 10, 99}) {
        filesvc::PutTwoDigits(text, value);
    }
    EXPECT_EQ(text, "x00051099");
}

TEST(ListingLine, SizeTextFitsEightCharacters) {
    struct Case {
        std::uint64_t size;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {99'999'999, "99999999"},
        {100'000'000, "97656K"},
        {10'239'998'976, "9999999K"},      // the largest figure still in K
        {10'240'000'000, "9765M"},         // past it, in M
        {10'485'759'000'000, "9999999M"},  // the largest figure still in M
        {20'000'000'000'000, "18626G"},
        {UINT64_MAX, "9999999G"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filesvc::SizeText(c.size), c.text) << c.size;
    }
}

}  // namespace
