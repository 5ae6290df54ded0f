// DOS wildcard matching of 4Eh/4Fh and the toolkit's lists: the pattern and the name are
// compared as 8 + 3 character fields, `*` fills the rest of its field with `?`, and `?`
// matches any character or the blank padding. Pure.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace dos {

/// A pattern in DOS's 11-character form ("????????TXT").
struct Pattern {
    std::array<char, 11> fields{};
};

/// The 11-character form of `pattern`, upper case; nothing when it is not a valid name
/// specification (a field over 8 or 3 characters finds nothing).
std::optional<Pattern> compilePattern(std::string_view pattern);

/// Whether the DOS name `name` (a valid 8.3 name, any case) matches.
bool matches(const Pattern& pattern, std::string_view name);

}  // namespace dos
