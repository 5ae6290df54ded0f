// DOS names of host names: own 8.3 names kept, the FAT basis rule, tails, case collisions,
// deterministic first assignment and names that stay with their files.
#include "dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <unordered_set>

#include "dos/code_page.h"
#include "dos/path.h"

namespace dos {
namespace {

std::vector<std::string> texts(const std::vector<ShortName>& names) {
    return {names.begin(), names.end()};
}

TEST(DosNames, OwnShortNamesAreKeptOnlyWhenValid) {
    struct Case {
        const char* host;
        bool own;
    };
    const Case cases[] = {
        {"readme.txt", true}, {"Makefile", true},       {"A.B", true},      {"README.TXT", true},
        {"PROGRA~1", true},   {"Program Files", false}, {".bashrc", false}, {"foo.tar.gz", false},
        {"a*b.txt", false},   {"longname1.txt", false}, {"a.text", false},  {"caf\xe9.txt", false},
        {"new\nline", false}, {"a+b", false},           {".", false},       {"..", false},
        {"x.", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOwnShortName(c.host), c.own) << c.host;
    }
}

TEST(DosNames, AliasesFollowTheFatBasisRule) {
    struct Case {
        const char* host;
        std::uint32_t tail;
        const char* alias;
    };
    const Case cases[] = {
        {"Program Files", 1, "PROGRA~1"},
        {".bashrc", 1, "BASHRC~1"},
        {"foo.tar.gz", 1, "FOOTAR~1.GZ"},
        {"a*b.txt", 1, "A_B~1.TXT"},
        {"new\nline", 1, "NEW_LI~1"},
        {"caf\xe9.txt", 1, "CAF_~1.TXT"},
        {"Program Files", 10, "PROGR~10"},
        {"Program Files", 123456, "P~123456"},
        {"report.backup", 2, "REPORT~2.BAC"},
        {"...", 1, "_~1"},
        {"   .  ", 1, "_~1"},
        {"x.y z", 1, "X~1.YZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatAlias(aliasBasis(c.host), c.tail), c.alias) << c.host;
    }
    EXPECT_EQ(formatAlias(aliasBasis("Program Files"), 10'000'000), "");
}

TEST(DosNames, AssignmentIsByByteOrderWithCaseCollisions) {
    // Sorted in byte order, as the folder cache hands them over.
    std::vector<std::string_view> hosts = {"PROGRA~1", "Program Data", "Program Files",
                                           "README.TXT", "readme.txt"};
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    auto names = assignDosNames(hosts, {}, reserved, index, tails);
    // The own name PROGRA~1 comes first, so the long names take the next tails.
    EXPECT_EQ(texts(names), (std::vector<std::string>{"PROGRA~1", "PROGRA~2", "PROGRA~3",
                                                      "README.TXT", "README~1.TXT"}));
    EXPECT_EQ(index.size(), hosts.size());
    EXPECT_EQ(index.find("readme.txt", names), 3);
    EXPECT_EQ(index.find("Readme~1.Txt", names), 4);
    EXPECT_EQ(index.find("README", names), -1);
}

TEST(DosNames, GivenNamesStayWhenANameThatSortsFirstAppears) {
    std::vector<std::string_view> before = {"Program Files", "readme.txt"};
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    auto first = assignDosNames(before, {}, reserved, index, tails);
    ASSERT_EQ(texts(first), (std::vector<std::string>{"PROGRA~1", "readme.txt"}));
    std::unordered_map<std::string_view, std::string_view> previous;
    for (std::size_t i = 0; i < before.size(); ++i) {
        previous[before[i]] = first[i];
    }

    std::vector<std::string_view> after = {"PROGRA~1.x", "Program Data", "Program Files",
                                           "README.TXT", "readme.txt"};
    auto names = assignDosNames(after, previous, reserved, index, tails);
    EXPECT_EQ(names[2], "PROGRA~1");
    EXPECT_EQ(names[4], "readme.txt");
    EXPECT_EQ(names[3], "README~1.TXT");  // the newcomer yields to the name already given
    EXPECT_EQ(names[1], "PROGRA~2");
    EXPECT_EQ(names[0], "PROGRA~1.x");  // an own name: the extension makes it another name
}

TEST(DosNames, ManyNamesOfOneBasisGetDistinctTails) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 1200; ++i) {
        hosts.push_back("Long File Name " + std::to_string(1000 + i));
    }
    std::sort(hosts.begin(), hosts.end());
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    auto names = assignDosNames(std::vector<std::string_view>(hosts.begin(), hosts.end()), {},
                                reserved, index, tails);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), hosts.size());
    EXPECT_EQ(names[0], "LONGFI~1");
    EXPECT_EQ(names[9], "LONGF~10");
    EXPECT_EQ(names[999], "LON~1000");
    for (const auto& n : names) {
        EXPECT_LE(n.size(), 8u) << n;
    }
}

TEST(DosNames, TailsRunThroughEveryLengthThenPastTheEnd) {
    // Every candidate refused until the millionth and some: the order they come in.
    struct Case {
        std::size_t at;
        const char* plain;
        const char* withExtension;
    };
    const Case cases[] = {
        {0, "PROGRA~1", "REPORT~1.BAC"},         {8, "PROGRA~9", "REPORT~9.BAC"},
        {9, "PROGR~10", "REPOR~10.BAC"},         {99, "PROG~100", "REPO~100.BAC"},
        {9'999, "PR~10000", "RE~10000.BAC"},     {99'999, "P~100000", "R~100000.BAC"},
        {999'998, "P~999999", "R~999999.BAC"},   {999'999, "~0000001", "~0000001.BAC"},
        {1'000'007, "~0000009", "~0000009.BAC"}, {1'000'008, "~000000A", "~000000A.BAC"},
        {1'000'033, "~000000Z", "~000000Z.BAC"}, {1'000'034, "~0000010", "~0000010.BAC"},
    };
    const std::size_t tried = cases[std::size(cases) - 1].at + 1;
    for (const char* host : {"Program Files", "report.backup"}) {
        const bool plain = host[0] == 'P';
        AliasTails tails;
        std::vector<std::string> seen;
        const std::string given = tails.next(aliasBasis(host), [&](std::string_view alias) {
            seen.emplace_back(alias);
            return seen.size() == tried;
        });
        ASSERT_EQ(seen.size(), tried);
        for (const Case& c : cases) {
            EXPECT_EQ(seen[c.at], plain ? c.plain : c.withExtension) << c.at;
        }
        EXPECT_EQ(given, seen.back());
        // Each candidate was tried once: the next name of the basis goes on from there.
        EXPECT_EQ(tails.next(aliasBasis(host), [](std::string_view) { return true; }),
                  plain ? "~0000011" : "~0000011.BAC");
        // A basis of its own still starts at its first tail.
        EXPECT_EQ(tails.next(aliasBasis("Pictures"), [](std::string_view) { return true; }),
                  "PICTUR~1");
    }
}

TEST(DosNames, AFolderPastTheLastTailStillNamesEveryEntryOnce) {
    // More names sharing their first letter and extension than P~999999 leaves room for,
    // with some own names spelled like the aliases they would get.
    std::vector<std::string> hosts;
    hosts.reserve(1'000'008);
    for (int i = 1; i <= 1'000'004; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Photos %07d.jpeg", i);  // in byte order already
        hosts.emplace_back(name);
    }
    for (const char* own : {"PHOTOS~1.JPE", "P~999999.JPE", "~0000002.JPE", "photo.jpe"}) {
        hosts.emplace_back(own);
    }
    std::sort(hosts.begin(), hosts.end());
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    const auto names = assignDosNames(std::vector<std::string_view>(hosts.begin(), hosts.end()), {},
                                      reserved, index, tails);
    std::unordered_set<std::string> unique;
    unique.reserve(names.size());
    std::vector<std::string> pastTheEnd;
    for (const ShortName& name : names) {
        ASSERT_EQ(checkName(name, false), NameCheck::Valid) << name;
        EXPECT_TRUE(unique.insert(upperName(name)).second) << name;
        if (name.view().front() == '~') {
            pastTheEnd.push_back(name.str());
        }
    }
    EXPECT_EQ(index.size(), hosts.size());
    // 1,000,004 aliases where 999,997 tails of PHOTOS are free (two are own names): seven
    // go past the end, around the own ~0000002.JPE.
    std::sort(pastTheEnd.begin(), pastTheEnd.end());
    EXPECT_EQ(pastTheEnd, (std::vector<std::string>{"~0000001.JPE", "~0000002.JPE", "~0000003.JPE",
                                                    "~0000004.JPE", "~0000005.JPE", "~0000006.JPE",
                                                    "~0000007.JPE", "~0000008.JPE"}));
}

TEST(DosNames, ListingsSortAsNamesCompareIgnoringCase) {
    // Names a listing holds, with bytes past 0x7F, prefixes of one another, twelve
    // characters and names equal ignoring case (which keep their order).
    const std::vector<std::string> pool = {"A",
                                           "A.B",
                                           "a.b",
                                           "AB",
                                           "A~1",
                                           "\x82T\x82",
                                           "\x90T\x82",
                                           "ZZZZZZZZ.ZZZ",
                                           "zzzzzzzz.zzy",
                                           "_~1.TXT",
                                           "~0000001",
                                           "PROGRA~1",
                                           "progr~10",
                                           "PROGRA~2",
                                           "\x9A",
                                           "\x81"
                                           "BER",
                                           "1",
                                           "10.TXT"};
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<ShortName> names;
        for (int i = 0; i < 40; ++i) {
            names.emplace_back(pool[random() % pool.size()]);
        }
        std::vector<ShortName> expected = names;
        std::stable_sort(expected.begin(), expected.end(), lessIgnoringCase);
        sortIgnoringCase(names);
        EXPECT_EQ(texts(names), texts(expected)) << "round " << round;
    }
}

// The DOS name a folder of one entry gives a host name, shown as its characters.
std::string nameShown(std::string_view host) {
    std::vector<std::string_view> hosts = {host};
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    return oemToHost(assignDosNames(hosts, {}, reserved, index, tails)[0]);
}

TEST(DosNames, HostNamesAreReadIntoTheCodePageOneCharacterAtATime) {
    struct Case {
        const char* host;
        const char* shown;
    };
    const Case cases[] = {
        // Valid 8.3 names in the code page keep their spelling and case.
        {"café.txt", "café.txt"},
        {"über", "über"},
        {"ÉTÉ.TXT", "ÉTÉ.TXT"},
        {"abcdefgé.txé", "abcdefgé.txé"},
        {"σφ.txt", "σφ.txt"},
        // Aliases in the code page's own upper case; a letter it has no capital of becomes
        // its plain capital.
        {"Übersicht.txt", "ÜBERSI~1.TXT"},
        {"Ñoño dir", "ÑOÑODI~1"},
        {"été 2024.txt", "ÉTÉ202~1.TXT"},
        {"à la carte", "ALACAR~1"},
        {"crème brûlée.txt", "CREMEB~1.TXT"},
        {"σφ long.txt", "ΣΦLONG~1.TXT"},
        // A character the code page lacks is one "_", whatever its length in bytes.
        {"日本.txt", "__~1.TXT"},
        {"\xF0\x9F\x98\x80.txt", "_~1.TXT"},
        {"a.t€", "A~1.T_"},
        {"♥.txt", "_~1.TXT"},
        // The code page's no-break space is no name character.
        {"a\xC2\xA0\x62", "A_B~1"},  // a, no-break space, b
        // Each byte that is not valid UTF-8 is one "_": Latin-1, a stray continuation, an
        // overlong form, a surrogate, a sequence cut short.
        {"caf\xE9.txt", "CAF_~1.TXT"},
        {"\x80x", "_X~1"},
        {"\xC0\xAF", "__~1"},
        {"\xED\xA0\x80", "___~1"},
        {"abc\xC3", "ABC_~1"},
        // Multi-byte characters cut at the 8- or 3-character boundary.
        {"abcdefghé.txt", "ABCDEF~1.TXT"},
        {"abcdefg\xC3.txt", "ABCDEF~1.TXT"},
        {"a.txté", "A~1.TXT"},
        {"a.tx\xC3", "A~1.TX_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameShown(c.host), c.shown) << c.host;
    }
}

TEST(DosNames, CodePageCaseRule) {
    EXPECT_TRUE(equalIgnoringCase("caf\x82.txt", "CAF\x90.TXT"));  // café, CAFÉ
    EXPECT_TRUE(equalIgnoringCase("\x81\xA4", "\x9A\xA5"));        // üñ, ÜÑ
    EXPECT_TRUE(equalIgnoringCase("\x85", "A"));                   // à has no capital: A
    EXPECT_TRUE(equalIgnoringCase("cr\x8Ame", "CREME"));           // crème, CREME
    EXPECT_FALSE(equalIgnoringCase("\x82", "E"));                  // é is not E (É is)
    EXPECT_TRUE(lessIgnoringCase("\x82", "\x91"));                 // É (90h) before æ (91h)
    EXPECT_EQ(upperName("\x87\x84\x86\x94\xE5\xED\x85\x98"), "\x80\x8E\x8F\x99\xE4\xE8\x41\x59");
    // Two host names equal ignoring case by the code page: the first in byte order keeps its
    // own name.
    std::vector<std::string_view> hosts = {"CAFÉ.TXT", "café.txt"};
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    auto names = assignDosNames(hosts, {}, reserved, index, tails);
    EXPECT_EQ(oemToHost(names[0]), "CAFÉ.TXT");
    EXPECT_EQ(oemToHost(names[1]), "CAFÉ~1.TXT");
}

TEST(DosNames, EveryCodePageCharacterGoesToTheHostAndBack) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string oem(1, static_cast<char>(byte));
        const OemName back = hostToOem(oemToHost(oem));
        EXPECT_EQ(back.bytes, oem) << byte;
        EXPECT_FALSE(back.lossy) << byte;
    }
    EXPECT_EQ(oemToHost("caf\x82"), "café");
    EXPECT_EQ(oemToHost("\xB0\xE1"), "░ß");
}

TEST(DosNames, AnAliasStaysWithItsHostNameAfterItIsGone) {
    NameIndex index;
    AliasTails tails;
    ReservedAliases reserved;
    std::vector<std::string_view> before = {"Report one.txt", "Report zero.txt"};
    auto first = assignDosNames(before, {}, reserved, index, tails);
    ASSERT_EQ(texts(first), (std::vector<std::string>{"REPORT~1.TXT", "REPORT~2.TXT"}));
    std::unordered_map<std::string_view, std::string_view> previous;
    for (std::size_t i = 0; i < before.size(); ++i) {
        previous[before[i]] = first[i];
    }

    // "Report one.txt" is gone and a newcomer of the same basis appears: it takes the lowest
    // tail that no name, present or gone, holds.
    std::vector<std::string_view> after = {"Report two.txt", "Report zero.txt"};
    auto names = assignDosNames(after, previous, reserved, index, tails);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"REPORT~3.TXT", "REPORT~2.TXT"}));
    EXPECT_TRUE(reserved.holds("report~1.txt"));
    EXPECT_EQ(index.find("REPORT~1.TXT", names), -1);

    // A later read keeps it reserved; the host name back in the folder gets it again.
    previous.clear();
    for (std::size_t i = 0; i < after.size(); ++i) {
        previous[after[i]] = names[i];
    }
    std::vector<std::string_view> back = {"Report one.txt", "Report two.txt", "Report zero.txt"};
    auto again = assignDosNames(back, previous, reserved, index, tails);
    EXPECT_EQ(texts(again),
              (std::vector<std::string>{"REPORT~1.TXT", "REPORT~3.TXT", "REPORT~2.TXT"}));
    EXPECT_FALSE(reserved.holds("REPORT~1.TXT"));
}

}  // namespace
}  // namespace dos
