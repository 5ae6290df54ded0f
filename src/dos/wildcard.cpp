/*
 * Compiles a search pattern once so that many names can be tested against it. Pattern and name are
 * split at their first period and laid out by the same filler, which makes the comparison a plain
 * walk over positions. Only the pattern side expands a star.
 */
#include "dos/wildcard.h"

#include "dos/path.h"

namespace dos {

namespace {

// Fills one field of the 11-character form; false when the part is longer than the field.
bool fillField(std::string_view part, char* field, std::size_t width, bool expandStar) {
    std::size_t at = 0;
    for (char c : part) {
        // Tested before the width, so a star after eight base characters still fits; the rest of
        // the part is not read.
        if (expandStar && c == '*') {
            while (at < width) {
                field[at++] = '?';
            }
            return true;
        }
        if (at == width) {
            return false;
        }
        field[at++] = upperName(c);
    }
    while (at < width) {
        field[at++] = ' ';
    }
    return true;
}

}  // namespace

std::optional<Pattern> compilePattern(std::string_view pattern) {
    if (checkName(pattern, true) != NameCheck::Valid) {
        return std::nullopt;
    }
    std::size_t period = pattern.find('.');
    std::string_view base = pattern.substr(0, period);
    // Without a period the extension is blank: `*` becomes eight `?` and three blanks, which
    // rejects `A.TXT`.
    std::string_view ext =
        period == std::string_view::npos ? std::string_view{} : pattern.substr(period + 1);
    Pattern compiled;
    if (!fillField(base, compiled.fields.data(), 8, true)) {
        return std::nullopt;
    }
    if (!fillField(ext, compiled.fields.data() + 8, 3, true)) {
        return std::nullopt;
    }
    return compiled;
}

bool matches(const Pattern& pattern, std::string_view name) {
    std::size_t period = name.find('.');
    std::string_view base = name.substr(0, period);
    std::string_view ext =
        period == std::string_view::npos ? std::string_view{} : name.substr(period + 1);
    std::array<char, 11> fields{};
    if (!fillField(base, fields.data(), 8, false)) {
        return false;
    }
    if (!fillField(ext, fields.data() + 8, 3, false)) {
        return false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A blank in the pattern is literal: `A?.TXT` matches `A.TXT` but not `ABC.TXT`, whose
        // third character meets a blank.
        if (pattern.fields[i] != '?' && pattern.fields[i] != fields[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace dos
