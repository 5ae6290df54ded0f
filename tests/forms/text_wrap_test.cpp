// Line breaking of labels and message boxes.
#include "forms/text_wrap.h"

#include <gtest/gtest.h>

namespace forms {
namespace {

struct WrapCase {
    const char* text;
    int width;
    std::vector<std::string> lines;
};

TEST(TextWrap, BreaksAfterTheLastBlankThatFits) {
    const WrapCase cases[] = {
        {"short", 10, {"short"}},
        {"one two three", 8, {"one two ", "three"}},
        // A blank just past the width ends the full line and is dropped.
        {"abcd efgh", 4, {"abcd", "efgh"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"a\rb\r\nc\nd", 10, {"a", "b", "c", "d"}},
        {"\rtop", 10, {"", "top"}},
        {"For God so loved the world that he gave his only Son.           John 3:16",
         26,
         {"For God so loved the world", "that he gave his only Son.", "          John 3:16"}},
        // Padding with blanks puts each item on a line of its own.
        {"Orvane Software           1 Main Street",
         26,
         {"Orvane Software           ", "1 Main Street"}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(wrapText(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
    }
}

}  // namespace
}  // namespace forms
