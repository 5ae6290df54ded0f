/*
 * Takes DOS names and paths apart and puts them back together as plain text, keeping no state
 * beyond one constant table of permitted bytes. A typed path goes through parsePath first, which
 * splits it without judging the names; absoluteComponents then resolves the result against a
 * current directory and runs checkName on each name it meets. The resolved list can be rendered
 * with qualifiedText or measured with directoryTextLength. Comparison, ordering and sorting share
 * one upper-casing rule, applied byte by byte, so names that compare equal also sort together.
 */
#include "dos/path.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "dos/code_page.h"

namespace dos {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isWildcard(char c) { return c == '?' || c == '*'; }

}  // namespace

namespace {

// Which bytes 8.3 names may hold, by byte: every name's every character is asked.
constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> table{};
    constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";
    for (int c = 0; c < 256; ++c) {
        // Space is refused with the control characters because the test is strictly above 0x20.
        // The period is in the refused list too, so checkName has to deal with it before it asks
        // the table.
        table[c] = c >= 0x80 ? c != 0xFF
                             : c > 0x20 && c != 0x7F &&
                                   kRefused.find(static_cast<char>(c)) == std::string_view::npos;
    }
    return table;
}();

}  // namespace

// The unsigned parameter keeps the index within 0 to 255; characters from 0x80 up would be
// negative where char is signed.
bool isNameChar(unsigned char c) { return kNameChars[c]; }

// Counts the characters on each side of a single period. "README.TXT" gives 6 and 3 and is Valid;
// "X." is Valid with an empty extension; a second period is Invalid wherever it stands.
NameCheck checkName(std::string_view name, bool allowWildcards) {
    if (name.empty()) {
        return NameCheck::Invalid;
    }
    std::size_t base = 0;
    std::size_t ext = 0;
    bool seenPeriod = false;
    bool tooLong = false;
    for (char c : name) {
        if (c == '.') {
            if (seenPeriod) {
                return NameCheck::Invalid;
            }
            seenPeriod = true;
            continue;
        }
        bool ok = isNameChar(static_cast<unsigned char>(c)) || (allowWildcards && isWildcard(c));
        if (!ok) {
            return NameCheck::Invalid;
        }
        if (seenPeriod) {
            if (++ext > 3) {
                // Only noted, as the scan must go on: a refused character later in the name makes
                // it Invalid, which outranks TooLong.
                tooLong = true;
            }
        } else if (++base > 8) {
            tooLong = true;
        }
    }
    // Catches names that start with their period, such as ".TXT", and "." itself.
    if (base == 0) {
        return NameCheck::Invalid;
    }
    return tooLong ? NameCheck::TooLong : NameCheck::Valid;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperAscii(c);
    }
    return out;
}

std::string upperName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperName(c);
    }
    return out;
}

// Both ends are passed to std::equal, so names of different lengths compare unequal instead of
// reading past the shorter one.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upperName(x) == upperName(y); });
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Without the casts, characters from 0x80 up would sort before the letters wherever char
        // is signed.
        return static_cast<unsigned char>(upperName(x)) < static_cast<unsigned char>(upperName(y));
    });
}

// Sorts small keys in place of the names, then moves each name once. Positions are held in 32
// bits, which bounds the number of names.
void sortIgnoringCase(std::vector<ShortName>& names) {
    struct Keyed {
        std::uint64_t high = 0;  // the first eight bytes of the upper case, the first highest
        std::uint32_t low = 0;   // the last four; a name's unused bytes are 0, below any byte
        // The name's position before sorting; it breaks ties, and later marks which places are
        // already filled.
        std::uint32_t index = 0;
    };
    std::vector<Keyed> keys(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        Keyed& key = keys[i];
        for (std::size_t at = 0; at < ShortName::kLongest; ++at) {
            const std::uint8_t byte =
                at < name.size() ? static_cast<std::uint8_t>(upperName(name[at])) : 0;
            if (at < 8) {
                // Earlier bytes end up in higher positions, so comparing integers compares text:
                // "ab" becomes 0x4142 followed by six zero bytes, which puts it after "A" and
                // before "B".
                key.high = key.high << 8 | byte;
            } else {
                key.low = key.low << 8 | byte;
            }
        }
        key.index = static_cast<std::uint32_t>(i);
    }
    std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.high != b.high) {
            return a.high < b.high;
        }
        // std::sort does not keep equal elements in order, so the original position decides
        // between names that differ in case alone.
        return a.low != b.low ? a.low < b.low : a.index < b.index;
    });
    // The names moved to their places along the cycles of the order, without a second copy
    // of them: entry j takes the name at keys[j].index, which then points at j itself.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Either the name was in place from the start or an earlier cycle has put it there.
        if (keys[i].index == i) {
            continue;
        }
        // The first slot of a cycle is overwritten at once, so its name is set aside to close the
        // cycle. With indexes 2, 0, 1, slot 0 takes name 2, slot 2 takes name 1, and slot 1 gets
        // the saved name 0.
        const ShortName first = names[i];
        std::size_t j = i;
        for (;;) {
            const std::size_t from = keys[j].index;
            keys[j].index = static_cast<std::uint32_t>(j);
            if (from == i) {
                names[j] = first;
                break;
            }
            names[j] = names[from];
            j = from;
        }
    }
}

// Names are not checked here, and `.` and `..` stay in the list. On an error `path` keeps whatever
// was read up to that point.
PathError parsePath(std::string_view text, DosPath& path) {
    path = DosPath{};
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // A drive does not make a path absolute: "C:A.TXT" gives drive C and a relative component, and
    // "C:" alone gives no components.
    if (text.size() >= 2 && text[1] == ':') {
        char letter = text[0];
        letter = upperAscii(letter);
        if (letter < 'A' || letter > 'Z') {
            return PathError::InvalidDrive;
        }
        path.drive = letter;
        text.remove_prefix(2);
    }
    if (!text.empty() && isSeparator(text.front())) {
        path.absolute = true;
        text.remove_prefix(1);
    }
    while (!text.empty()) {
        auto end = std::find_if(text.begin(), text.end(), isSeparator);
        auto length = static_cast<std::size_t>(end - text.begin());
        if (length == 0) {
            return PathError::Malformed;  // a doubled separator
        }
        path.components.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
        if (!text.empty()) {
            text.remove_prefix(1);
            // Set when nothing follows the separator, as in "DOCS\". A lone "\" was consumed above
            // and sets `absolute` instead.
            if (text.empty()) {
                path.trailingSeparator = true;
            }
        }
    }
    return PathError::None;
}

// `absolute` is cleared before the inputs are read, so it must not be the same vector as
// `currentDirectory`. On a failed check it holds what was resolved so far, without the refused
// component, and `badIsLast` has meaning only then.
NameCheck absoluteComponents(const DosPath& path, const std::vector<std::string>& currentDirectory,
                             bool lastMayHoldWildcards, std::vector<std::string>& absolute,
                             bool& badIsLast) {
    badIsLast = false;
    absolute.clear();
    if (!path.absolute) {
        absolute = currentDirectory;
    }
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        const std::string& c = path.components[i];
        if (c == ".") {
            continue;
        }
        if (c == "..") {
            // From {"DOCS"}, "..\A.TXT" gives {"A.TXT"}; with the list empty there is nothing to
            // remove and the path stays at the root.
            if (!absolute.empty()) {
                absolute.pop_back();
            }
            continue;
        }
        bool last = i + 1 == path.components.size();
        // Each name is checked as it is met, so a bad one is reported even if a later `..` would
        // have removed it.
        NameCheck check = checkName(c, last && lastMayHoldWildcards);
        if (check != NameCheck::Valid) {
            badIsLast = last;
            return check;
        }
        absolute.push_back(upperName(c));
    }
    return NameCheck::Valid;
}

// With no components the result is the root, "C:\", the one case that ends in a backslash.
std::string qualifiedText(char drive, const std::vector<std::string>& components) {
    std::string out;
    out += drive;
    out += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            out += '\\';
        }
        out += upperName(components[i]);
    }
    return out;
}

// Counts the first `count` components, or all of them if there are fewer: {"DOCS", "OLD"} with 2
// gives 4 + 1 + 3 = 8.
std::size_t directoryTextLength(const std::vector<std::string>& components, std::size_t count) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        length += components[i].size() + (i > 0 ? 1 : 0);
    }
    return length;
}

}  // namespace dos
