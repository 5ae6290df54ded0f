// DOS names of host names: own 8.3 names kept, the FAT basis rule, tails, case collisions,
// deterministic first assignment and names that stay with their files.
#include "dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace dos {
namespace {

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
    auto names = assignDosNames(hosts, {}, index);
    // The own name PROGRA~1 comes first, so the long names take the next tails.
    EXPECT_EQ(names, (std::vector<std::string>{"PROGRA~1", "PROGRA~2", "PROGRA~3", "README.TXT",
                                               "README~1.TXT"}));
    EXPECT_EQ(index.size(), hosts.size());
    EXPECT_EQ(index.find("readme.txt", names), 3);
    EXPECT_EQ(index.find("Readme~1.Txt", names), 4);
    EXPECT_EQ(index.find("README", names), -1);
}

TEST(DosNames, GivenNamesStayWhenANameThatSortsFirstAppears) {
    std::vector<std::string_view> before = {"Program Files", "readme.txt"};
    NameIndex index;
    auto first = assignDosNames(before, {}, index);
    ASSERT_EQ(first, (std::vector<std::string>{"PROGRA~1", "readme.txt"}));
    std::unordered_map<std::string_view, std::string_view> previous;
    for (std::size_t i = 0; i < before.size(); ++i) {
        previous[before[i]] = first[i];
    }

    std::vector<std::string_view> after = {"PROGRA~1.x", "Program Data", "Program Files",
                                           "README.TXT", "readme.txt"};
    auto names = assignDosNames(after, previous, index);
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
    auto names =
        assignDosNames(std::vector<std::string_view>(hosts.begin(), hosts.end()), {}, index);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), hosts.size());
    EXPECT_EQ(names[0], "LONGFI~1");
    EXPECT_EQ(names[9], "LONGF~10");
    EXPECT_EQ(names[999], "LON~1000");
    for (const auto& n : names) {
        EXPECT_LE(n.size(), 8u) << n;
    }
}

}  // namespace
}  // namespace dos
