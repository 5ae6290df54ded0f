// Breaking a caption into the lines of a label or a message box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

/// Splits `text` into lines of at most `width` characters. A carriage return (or a line
/// feed, or the pair) starts a new line. A line breaks after the last blank that still fits;
/// a blank just past the width ends the line and is dropped; a word longer than the width is
/// cut at the width.
std::vector<std::string> wrapText(std::string_view text, int width);

/// Splits `text` at carriage returns (or line feeds, or the pair) only.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace forms
