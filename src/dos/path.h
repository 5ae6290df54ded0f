// DOS path syntax: drive letters, `\`-separated components, 8.3 name checks, `.` and `..`,
// and the qualified text of a path. Pure: no host access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/code_page.h"
#include "dos/short_name.h"

namespace dos {

/// How one path component measures up against DOS's name rules.
enum class NameCheck {
    Valid,    ///< a name DOS accepts (wildcards only where allowed)
    TooLong,  ///< more than 8 characters before the period or 3 after it
    Invalid,  ///< empty, a character DOS refuses, or a wildcard where a name is required
};

/// Checks one component ("README.TXT", "*.BAK"); `.` and `..` are not names.
NameCheck checkName(std::string_view name, bool allowWildcards);

/// Whether `c` may appear in a DOS name (wildcards excluded): printable ASCII but the
/// refused marks, and the code page's characters from 0x80 up to 0xFE (0xFF shows as a blank).
bool isNameChar(unsigned char c);

/// ASCII upper-casing: only `a`..`z` change, whatever the locale (drive letters, access keys).
constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string upperAscii(std::string_view text);

/// The upper case of DOS names, the code page's own (é → É, è → E), whatever the locale: the
/// one the aliases, the comparisons and the names shown in capitals use.
inline char upperName(char c) { return upperCp437(c); }
std::string upperName(std::string_view text);

/// Whether two names are the same by DOS's rule (equal after upperName).
bool equalIgnoringCase(std::string_view a, std::string_view b);

/// Whether `a` sorts before `b` by DOS's rule: bytes compared unsigned after upperName.
bool lessIgnoringCase(std::string_view a, std::string_view b);
/// Sorts `names` as lessIgnoringCase orders them (names equal ignoring case keep their order),
/// each compared by its upper case packed into two integers: a listing of a million names
/// sorts in a fraction of the time name-by-name comparisons take.
void sortIgnoringCase(std::vector<ShortName>& names);

/// A DOS path taken apart: "C:\DOCS\..\A.TXT" -> drive C, absolute, {"DOCS", "..", "A.TXT"}.
struct DosPath {
    std::optional<char> drive;  ///< upper case when given
    bool absolute = false;      ///< starts at the drive's root
    std::vector<std::string> components;
    bool trailingSeparator = false;  ///< ends in `\` after at least one component
};

/// Why a path cannot be taken apart.
enum class PathError { None, InvalidDrive, Malformed };

/// Splits `text` (trailing blanks dropped, `/` accepted as `\`). Doubled separators and a
/// drive that is not a letter are errors.
PathError parsePath(std::string_view text, DosPath& path);

/// The absolute components of `path` seen from `currentDirectory` (components of the
/// drive's current directory), `.` and `..` resolved (`..` at the root stays there).
/// Returns the check of the first component that is not a valid DOS name (Valid when all
/// are) and whether that one is the path's last; `lastMayHoldWildcards` allows `?` and `*`
/// in the last one.
NameCheck absoluteComponents(const DosPath& path, const std::vector<std::string>& currentDirectory,
                             bool lastMayHoldWildcards, std::vector<std::string>& absolute,
                             bool& badIsLast);

/// "C:\DIR\NAME.EXT" in upper case.
std::string qualifiedText(char drive, const std::vector<std::string>& components);

/// The longest qualified text DOS holds (its 128-byte buffer less the NUL).
inline constexpr std::size_t kMaxQualifiedLength = 127;
/// The longest current directory DOS holds, without drive and leading backslash.
inline constexpr std::size_t kMaxDirectoryLength = 63;

/// The length of "DIR\SUB" for the given components (no leading backslash).
std::size_t directoryTextLength(const std::vector<std::string>& components, std::size_t count);

}  // namespace dos
