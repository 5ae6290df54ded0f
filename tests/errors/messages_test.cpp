// The message table: the texts of the numbers, and "Unprintable error" for any other.
#include "errors/messages.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorMessages, KnownAndUnknownNumbers) {
    struct Case {
        int number;
        const char* text;
    } const cases[] = {
        {5, "Illegal function call"},
        {53, "File not found"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {271, "Invalid screen mode"},
        {380, "Invalid property value"},
        {400, "Form already displayed; can't show form modally"},
        {422, "Property not found"},
        {431, "No currently active form"},
        {255, "Unprintable error"},
        {0, "Unprintable error"},
        {77, "Unprintable error"},  // a library number without a text
        {32767, "Unprintable error"},
        {-1, "Unprintable error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errors::message(c.number), c.text) << c.number;
    }
}

}  // namespace
