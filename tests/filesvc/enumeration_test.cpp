// Counting, naming, listing and qualifying files through the DOS layer on real folders.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "temp_drives.h"

namespace filesvc_test {
namespace {

using dos::Fault;
using dos::Function;

using Enumeration = TempDrives;

std::vector<std::string> blankArray(const std::string& specification, std::size_t count,
                                    std::size_t length) {
    std::vector<std::string> array(count + 1, std::string(length, ' '));
    array[0] = specification;
    return array;
}

TEST_F(Enumeration, AnEmptyDirectoryCountsNothingButNamesNothingAsAnError) {
    EXPECT_EQ(services_.FileCount("C:\\*.*"), 0);
    EXPECT_EQ(services_.ErrPending(), 0);

    // Both routines have the same signature, so one loop runs them through member pointers.
    // Elements of 40 characters are long enough for either.
    for (auto fill :
         {&filesvc::FileServices::ReadFileNames, &filesvc::FileServices::ReadFileInfo}) {
        auto array = blankArray("C:\\*.*", 1, 40);
        (services_.*fill)(array);
        EXPECT_EQ(services_.DOSError(), 53);
        EXPECT_EQ(array[1], std::string(40, ' '));
    }
}

TEST_F(Enumeration, HiddenFilesAreFoundAndDirectoriesAreNot) {
    writeFile(onC("DOCS/.hidden"), "h");
    writeFile(onC("DOCS/PLAIN.TXT"), "p");
    // A folder whose name matches both *.* and *.TXT, so that only its being a directory can keep
    // it out.
    fs::create_directory(onC("DOCS/SUB.TXT"));

    EXPECT_EQ(services_.FileCount("C:\\DOCS\\*.*"), 2);
    auto names = blankArray("C:\\DOCS\\*.*", 2, 12);
    services_.ReadFileNames(names);
    EXPECT_EQ(services_.ErrPending(), 0);
    std::vector<std::string> found = {names[1], names[2]};
    // The order found follows the host folder, so the names are sorted before comparing.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"HIDDEN~1    ", "PLAIN.TXT   "}));

    auto lines = blankArray("C:\\DOCS\\*.TXT", 1, 37);
    services_.ReadFileInfo(lines);
    // Name and size fill the first 21 columns. The date and time after them depend on when the
    // test runs and are not compared.
    EXPECT_EQ(lines[1].substr(0, 21), "PLAIN.TXT           1");
}

TEST_F(Enumeration, FailuresOfTheFourRoutines) {
    fs::create_directories(onC("DOCS"));
    writeFile(onC("DOCS/A.TXT"), "a");
    // 8 characters of path, 68 letters and 3 of pattern make 79, one over the limit.
    const std::string tooLong = "C:\\DOCS\\" + std::string(68, 'A') + "*.*";  // 79
    struct Case {
        const char* what;
        std::string specification;
        std::int16_t countError;  // FileCount's error number
        std::int16_t fillError;   // ReadFileNames' and ReadFileInfo's
        std::int16_t nameError;   // FullName's
    };
    // Finding nothing is a count of 0 without error but 53 for the fills. FullName does not need
    // the path to exist, so a missing directory is no error for it, while a missing drive is.
    const std::vector<Case> cases = {
        {"empty", "", 64, 64, 64},
        {"79 characters", tooLong, 64, 64, 64},
        {"no such directory", "C:\\NONE\\*.*", 76, 76, 0},
        {"no such drive", "Q:\\*.*", 77, 77, 77},
        {"no match", "C:\\DOCS\\*.BAK", 0, 53, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(services_.FileCount(c.specification), 0);
        EXPECT_EQ(services_.DOSError(), c.countError);

        auto names = blankArray(c.specification, 1, 12);
        services_.ReadFileNames(names);
        EXPECT_EQ(services_.DOSError(), c.fillError);
        EXPECT_EQ(names[1], std::string(12, ' '));

        auto lines = blankArray(c.specification, 1, 37);
        services_.ReadFileInfo(lines);
        EXPECT_EQ(services_.DOSError(), c.fillError);
        EXPECT_EQ(lines[1], std::string(37, ' '));

        const std::string full = services_.FullName(c.specification);
        EXPECT_EQ(services_.DOSError(), c.nameError);
        if (c.nameError != 0) {
            // On failure the name comes back as it was given.
            EXPECT_EQ(full, c.specification);
        }
    }
}

TEST_F(Enumeration, SeventyEightCharactersAreSearched) {
    // C:\ and 36 times ".\": 75 characters that name the root, then the name.
    writeFile(onC("ABC.TXT"), "x");
    std::string path = "C:\\";
    for (int i = 0; i < 36; ++i) {
        path += ".\\";
    }
    ASSERT_EQ((path + "*.*").size(), 78u);
    EXPECT_EQ(services_.FileCount(path + "*.*"), 1) << services_.DOSError();
    EXPECT_EQ(services_.ErrPending(), 0);
    EXPECT_EQ(services_.FullName(path + "X.Y"), "C:\\X.Y");
    // One character more makes 79, and the refusal is 64, not a plain count of zero. FullName has
    // the same limit, as "X.Y" and "XX.Y" show.
    EXPECT_EQ(services_.FileCount(path + "A*.*"), 0);
    EXPECT_EQ(services_.DOSError(), 64);
    EXPECT_EQ(services_.FullName(path + "XX.Y"), path + "XX.Y");
    EXPECT_EQ(services_.DOSError(), 64);
}

TEST_F(Enumeration, ElementsAreFilledToTheirLengthAndNoFurther) {
    writeFile(onC("ABCDEFGH.TXT"), "x");
    // Exactly 12 characters: the whole name, no blank after it.
    auto names = blankArray("C:\\*.*", 1, 12);
    services_.ReadFileNames(names);
    EXPECT_EQ(services_.ErrPending(), 0);
    EXPECT_EQ(names[1], "ABCDEFGH.TXT");

    // Longer: blanks to its end, over whatever it held.
    names = {"C:\\*.*", std::string(16, '#')};
    services_.ReadFileNames(names);
    EXPECT_EQ(names[1], "ABCDEFGH.TXT    ");

    // A listing line keeps what lies beyond column 37.
    std::vector<std::string> lines = {"C:\\*.*", std::string(37, ' ') + "xyz"};
    services_.ReadFileInfo(lines);
    EXPECT_EQ(services_.ErrPending(), 0);
    EXPECT_EQ(lines[1].size(), 40u);
    EXPECT_EQ(lines[1].substr(0, 22), "ABCDEFGH.TXT        1 ");
    EXPECT_EQ(lines[1].substr(37), "xyz");
}

TEST_F(Enumeration, AShortElementStopsTheFillWithEarlierElementsWritten) {
    writeFile(onC("A.TXT"), "a");
    writeFile(onC("B.TXT"), "b");
    writeFile(onC("C.TXT"), "c");
    struct Case {
        void (filesvc::FileServices::*fill)(std::vector<std::string>&);
        std::size_t length;
    };
    for (const auto& c : {Case{&filesvc::FileServices::ReadFileNames, 12},
                          Case{&filesvc::FileServices::ReadFileInfo, 37}}) {
        // Element 2 is one character too short, with a good element on either side of it.
        std::vector<std::string> array = {"C:\\*.TXT", std::string(c.length, ' '),
                                          std::string(c.length - 1, '#'),
                                          std::string(c.length, '#')};
        (services_.*c.fill)(array);
        EXPECT_EQ(services_.DOSError(), 83);
        // The first letter is left out because any of the three files may come first.
        EXPECT_EQ(array[1].substr(1, 4), ".TXT");
        // The short element is left untouched rather than given a cut-off name, and the good one
        // after it is not reached.
        EXPECT_EQ(array[2], std::string(c.length - 1, '#'));
        EXPECT_EQ(array[3], std::string(c.length, '#'));
    }
}

TEST_F(Enumeration, MoreFilesThanElementsWritesNothingPastTheLast) {
    writeFile(onC("A.TXT"), "a");
    writeFile(onC("B.TXT"), "b");
    writeFile(onC("C.TXT"), "c");
    auto names = blankArray("C:\\*.TXT", 2, 12);
    services_.ReadFileNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_NE(names[1], std::string(12, ' '));
    EXPECT_NE(names[2], std::string(12, ' '));

    // With no element to fill, the array must not grow.
    std::vector<std::string> onlySpecification = {"C:\\*.TXT"};
    services_.ReadFileInfo(onlySpecification);
    EXPECT_EQ(onlySpecification.size(), 1u);

    // An empty array has no specification at all and gives the same number as an empty one.
    std::vector<std::string> none;
    services_.ReadFileNames(none);
    EXPECT_EQ(services_.DOSError(), 64);
}

TEST_F(Enumeration, ListingLinesFromTheDisk) {
    struct Case {
        const char* name;
        std::size_t size;
        int year, month, day, hour, minute;
        const char* line;
    };
    // Midnight is 12 at night with "a", noon is 12 with "p", and the year 2000 prints as 00. A DOS
    // date cannot go below 1980, so the file from 1975 shows the first moment of that year.
    const std::vector<Case> cases = {
        {"README.TXT", 1234, 1994, 5, 3, 14, 7, "README.TXT       1234 05-03-94 02:07p"},
        {"COMMAND.COM", 54645, 1993, 9, 30, 6, 20, "COMMAND.COM     54645 09-30-93 06:20a"},
        {"A", 0, 2000, 1, 1, 0, 5, "A                   0 01-01-00 12:05a"},
        {"B", 1, 1980, 1, 1, 12, 0, "B                   1 01-01-80 12:00p"},
        {"C", 1, 1999, 12, 31, 23, 59, "C                   1 12-31-99 11:59p"},
        {"D", 1, 2024, 2, 29, 9, 30, "D                   1 02-29-24 09:30a"},
        {"E", 1, 1975, 6, 15, 10, 0, "E                   1 01-01-80 12:00a"},
    };
    for (const auto& c : cases) {
        const fs::path path = onC(std::string("LIST/") + c.name);
        writeFile(path, std::string(c.size, 'x'));
        setLocalTime(path, c.year, c.month, c.day, c.hour, c.minute);
        // The specification names one file exactly, so a single element is enough although LIST
        // keeps filling up.
        auto lines = blankArray(std::string("C:\\LIST\\") + c.name, 1, 37);
        services_.ReadFileInfo(lines);
        EXPECT_EQ(services_.ErrPending(), 0) << c.name;
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST_F(Enumeration, SizesOfTwoGigabytesAndMoreAreNeitherNegativeNorWrapped) {
    struct Case {
        std::uintmax_t size;
        const char* column;
    };
    // 2 gigabytes have ten digits and the column has eight places, so the size is given in units
    // of 1024, rounded down: 5,000,000,000 / 1024 is 4882812.5 and shows as 4882812K.
    const std::vector<Case> cases = {
        {2ull << 30, "2097152K"},
        {3ull << 30, "3145728K"},
        // Beyond the record's 32 bits: the second size word carries the rest.
        {(4ull << 30) - 1, "4194303K"},
        {4ull << 30, "4194304K"},
        {5'000'000'000ull, "4882812K"},
        {5ull << 30, "5242880K"},
    };
    for (const auto& c : cases) {
        const fs::path path = onC("BIG/BIG.DAT");
        // Each round starts the same file again from empty before it is stretched to its size.
        writeFile(path, "");
        fs::resize_file(path, c.size);  // sparse: takes no room
        auto lines = blankArray("C:\\BIG\\BIG.DAT", 1, 37);
        services_.ReadFileInfo(lines);
        EXPECT_EQ(services_.ErrPending(), 0);
        EXPECT_EQ(lines[1].substr(13, 8), c.column) << c.size;
    }
}

TEST_F(Enumeration, ACountThatDoesNotFitSixteenBitsIsAnError) {
    // Names 0 to 32766 make 32767 files, the largest count a signed 16-bit result holds.
    for (int i = 0; i < 32767; ++i) {
        writeFile(onC("MANY/" + std::to_string(i)), "");
    }
    EXPECT_EQ(services_.FileCount("C:\\MANY\\*.*"), 32767);
    EXPECT_EQ(services_.ErrPending(), 0);

    writeFile(onC("MANY/LAST"), "");
    // One file more gives 0 and an error, not a count wrapped to -32768.
    EXPECT_EQ(services_.FileCount("C:\\MANY\\*.*"), 0);
    EXPECT_EQ(services_.DOSError(), 67);
}

TEST_F(Enumeration, CriticalErrorsStopAtTheRecoveryPoint) {
    writeFile(onC("A.TXT"), "a");
    writeFile(onC("B.TXT"), "b");
    Fault fault;
    fault.kind = Fault::Kind::Critical;
    fault.code = dos::critical::kNotReady;

    fault.function = Function::FindNext;
    dos_.injectFault(fault);
    // FindFirst has already found one file when FindNext fails, yet the result is 0 and not the
    // partial count of 1.
    EXPECT_EQ(services_.FileCount("C:\\*.TXT"), 0);
    EXPECT_EQ(services_.DOSError(), 71);

    dos_.injectFault(fault);
    auto names = blankArray("C:\\*.TXT", 2, 12);
    services_.ReadFileNames(names);
    EXPECT_EQ(services_.DOSError(), 71);
    EXPECT_NE(names[1], std::string(12, ' '));  // written before the failing request
    EXPECT_EQ(names[2], std::string(12, ' '));

    // Failing on the first request leaves no element written, unlike the failure in FindNext
    // above.
    fault.function = Function::FindFirst;
    dos_.injectFault(fault);
    auto lines = blankArray("C:\\*.TXT", 2, 37);
    services_.ReadFileInfo(lines);
    EXPECT_EQ(services_.DOSError(), 71);
    EXPECT_EQ(lines[1], std::string(37, ' '));

    fault.function = Function::Qualify;
    dos_.injectFault(fault);
    // The name comes back unqualified when the request fails.
    EXPECT_EQ(services_.FullName("A.TXT"), "A.TXT");
    EXPECT_EQ(services_.DOSError(), 71);
}

TEST_F(Enumeration, FullNameQualifiesAgainstTheCurrentDirectory) {
    fs::create_directories(onC("DOCS/OLD"));
    ASSERT_FALSE(dos_.changeDirectory("C:\\DOCS").carry);
    struct Case {
        std::string name;
        std::string full;
    };
    // Case is raised and trailing blanks are dropped. D: still stands at its root, so "d:new.txt"
    // lands there. "C:..\..\Z" climbs two levels from C:\DOCS, which is only one deep, and stops
    // at the root.
    const std::vector<Case> cases = {
        {"readme.txt", "C:\\DOCS\\README.TXT"}, {"readme.txt      ", "C:\\DOCS\\README.TXT"},
        {"OLD\\..\\x.y", "C:\\DOCS\\X.Y"},      {"\\A.B", "C:\\A.B"},
        {"d:new.txt", "D:\\NEW.TXT"},           {"C:..\\..\\Z", "C:\\Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(services_.FullName(c.name), c.full) << c.name;
        EXPECT_EQ(services_.ErrPending(), 0) << c.name;
    }
    EXPECT_EQ(services_.FullName(""), "");
    EXPECT_EQ(services_.DOSError(), 64);
}

}  // namespace
}  // namespace filesvc_test
