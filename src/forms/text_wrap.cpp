// Line breaking for labels and message boxes.
#include "forms/text_wrap.h"

namespace forms {

// The list starts with one empty line, so empty text gives one line and a trailing break gives a
// final empty one: "a\r\n" becomes "a" and "". A line feed followed by a carriage return counts as
// two breaks.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

std::vector<std::string> wrapText(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width <= 0) {
        return lines;
    }
    const auto limit = static_cast<std::size_t>(width);
    for (const std::string& paragraph : splitLines(text)) {
        std::string_view rest(paragraph);
        if (rest.empty()) {
            lines.emplace_back();
            continue;
        }
        // Each pass removes at least one character, so the loop ends. At width 7 "hello world"
        // gives "hello " (the blank stays) and "world"; at width 5 the blank at index 5 is
        // dropped, giving "hello" and "world"; "abcdefgh" at width 5 is cut into "abcde" and
        // "fgh".
        while (!rest.empty()) {
            if (rest.size() <= limit) {
                lines.emplace_back(rest);
                break;
            }
            // The blank just past the width may end the line too: the line is full.
            const std::size_t blank = rest.find_last_of(' ', limit);
            if (blank == std::string_view::npos) {
                lines.emplace_back(rest.substr(0, limit));
                rest.remove_prefix(limit);
            } else if (blank == limit) {
                lines.emplace_back(rest.substr(0, limit));
                rest.remove_prefix(limit + 1);
            } else {
                lines.emplace_back(rest.substr(0, blank + 1));
                rest.remove_prefix(blank + 1);
            }
        }
    }
    return lines;
}

}  // namespace forms
