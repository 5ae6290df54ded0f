// DOS wildcard matching as 8 + 3 character fields.
#include "dos/wildcard.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(DosWildcard, MatchesByFields) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Name and extension are compared separately. `*` alone leaves the extension empty, so it
    // takes MAKEFILE but not README.TXT. `?` also accepts the end of a field, so `A?` matches A
    // and AB but not ABC.
    const Case cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "MAKEFILE", true},
        {"*.TXT", "readme.txt", true},
        {"*.TXT", "README.TX", false},
        {"?EADME.*", "README.TXT", true},
        {"?EADME.*", "readme", true},
        {"?EADME.*", "EADME.TXT", false},
        {"*", "MAKEFILE", true},
        {"*", "README.TXT", false},
        {"R*.T?T", "ROOT.TXT", true},
        {"R*E.TXT", "RX.TXT", true},  // everything after `*` in a field is ignored, as DOS does
        {"A?", "A", true},
        {"A?", "AB", true},
        {"A?", "ABC", false},
        {"FOOTAR~1.GZ", "footar~1.gz", true},
    };
    for (const Case& c : cases) {
        auto pattern = compilePattern(c.pattern);
        // Stops here on a refused pattern, because the next line dereferences it.
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(matches(*pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST(DosWildcard, PatternsNoNameCanMatchAreRefused) {
    // In turn: empty, a name over 8 characters, an extension over 3, a second dot, a space and a
    // bar.
    for (const char* p : {"", "LONGERNAME.TXT", "A.TEXT", "A.B.C", "A B", "A|B"}) {
        EXPECT_FALSE(compilePattern(p)) << p;
    }
}

}  // namespace
}  // namespace dos
