// Qualified names (60h), current directories (3Bh/47h) and current drives (0Eh/19h), and
// malformed paths of every request.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "dos/dos.h"
#include "temp_folder.h"

namespace dos {
namespace {

using testing::TempFolder;

// Mounts two temporary host folders as drives C: and D: of one Dos that starts on C:, so each test
// sees the same small tree. The tests pass DOS names to that Dos and check its answers, or the
// host files behind them.
class DosPathTest : public ::testing::Test {
  protected:
    DosPathTest() {
        // This body runs after dos_ is built, so these entries appear on drives already in use.
        // Host names are lowercase while the tests also ask for them in capitals, as DOCS and
        // README.TXT.
        std::filesystem::create_directories(c_ / "docs" / "old");
        // Not a DOS name as it stands: too long and with a space. The tests reach it as PROGRA~1.
        std::filesystem::create_directories(d_ / "Program Files");
        testing::writeFile(c_ / "docs" / "readme.txt", "hello");
    }
    TempFolder c_;
    TempFolder d_;
    // Declared after both folders because it is built from their paths, and destroyed before them.
    Dos dos_{{Drive{'C', c_.path()}, Drive{'D', d_.path()}}, 'C'};
};

TEST_F(DosPathTest, QualifiesRelativeAndAbsoluteNames) {
    ASSERT_TRUE(dos_.changeDirectory("C:\\DOCS\\OLD"));
    struct Case {
        const char* name;
        const char* qualified;
    };
    // `..` stops at the root, so C:\..\..\A.B gives C:\A.B. A drive without a backslash uses that
    // drive's own current directory: C:x lands in DOCS\OLD, but D:x in the root of D:. A.B and X
    // were never created, so a name need not exist to be qualified.
    const Case cases[] = {
        {"readme.txt", "C:\\DOCS\\OLD\\README.TXT"},
        {"..\\readme.txt", "C:\\DOCS\\README.TXT"},
        {"readme.txt   ", "C:\\DOCS\\OLD\\README.TXT"},
        {"C:\\..\\..\\A.B", "C:\\A.B"},
        {".", "C:\\DOCS\\OLD"},
        {"..\\..", "C:\\"},
        {"C:x", "C:\\DOCS\\OLD\\X"},
        {"D:x", "D:\\X"},
        {"d:\\progra~1\\.\\a.txt", "D:\\PROGRA~1\\A.TXT"},
        {"*.TXT", "C:\\DOCS\\OLD\\*.TXT"},
        {"/docs/a", "C:\\DOCS\\A"},
        {"C:\\", "C:\\"},
    };
    for (const Case& c : cases) {
        std::string q;
        Status s = dos_.qualify(c.name, q);
        EXPECT_FALSE(s.carry) << c.name;
        EXPECT_EQ(q, c.qualified) << c.name;
    }
}

TEST_F(DosPathTest, RefusesWhatDosRefuses) {
    struct Case {
        std::string name;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"", err::kPathNotFound},
        {"E:\\A.TXT", err::kInvalidDrive},
        {"1:A", err::kInvalidDrive},
        {"C:\\\\DOCS", err::kPathNotFound},
        {"C:\\LONGFOLDERNAME\\A", err::kPathNotFound},
        {"C:\\A|B\\C", err::kPathNotFound},
        {"C:\\" + std::string(200, 'A'), err::kPathNotFound},
        {"C:\\" + std::string(130, 'A'), err::kPathNotFound},
    };
    for (const Case& c : cases) {
        // A marker value, to show that a refused name leaves the output string untouched.
        std::string q = "unchanged";
        Status s = dos_.qualify(c.name, q);
        EXPECT_TRUE(s.carry) << c.name;
        EXPECT_EQ(s.ax, c.code) << c.name;
        EXPECT_EQ(q, "unchanged") << c.name;
    }
}

TEST_F(DosPathTest, ChangeDirectoryChangesOnlyThePathsDrive) {
    ASSERT_TRUE(dos_.changeDirectory("D:\\PROGRA~1"));
    // Two numberings meet here: currentDrive counts from 0, so 2 is C:, while currentDirectory
    // counts from 1, so 4 is D:, and takes 0 for the current drive.
    EXPECT_EQ(dos_.currentDrive(), 2);
    std::string path;
    ASSERT_TRUE(dos_.currentDirectory(4, path));
    EXPECT_EQ(path, "PROGRA~1");
    ASSERT_TRUE(dos_.currentDirectory(0, path));
    // The root is reported as an empty string; the path comes without a drive or a leading
    // backslash.
    EXPECT_EQ(path, "");
    ASSERT_TRUE(dos_.changeDirectory("docs\\old"));
    ASSERT_TRUE(dos_.currentDirectory(3, path));
    EXPECT_EQ(path, "DOCS\\OLD");
    ASSERT_TRUE(dos_.changeDirectory(".."));
    ASSERT_TRUE(dos_.currentDirectory(0, path));
    EXPECT_EQ(path, "DOCS");
    EXPECT_EQ(dos_.currentDirectory(5, path).ax, err::kInvalidDrive);

    // The current directory is now DOCS, so readme.txt does exist there and is refused for being a
    // file. The check after the loop shows that no failed change moved the directory.
    for (const char* bad : {"", "NOWHERE", "readme.txt", "C:\\DOCS\\\\OLD", "Q:\\", "*.*"}) {
        Status s = dos_.changeDirectory(bad);
        EXPECT_TRUE(s.carry) << bad;
        EXPECT_EQ(s.ax, std::string(bad) == "Q:\\" ? err::kInvalidDrive : err::kPathNotFound)
            << bad;
    }
    ASSERT_TRUE(dos_.currentDirectory(0, path));
    EXPECT_EQ(path, "DOCS");
}

TEST_F(DosPathTest, SelectDriveKeepsTheDriveOnAnInvalidLetter) {
    // The low byte counts letters up to the last drive, not drives: A to D make 4, though only C:
    // and D: exist.
    EXPECT_EQ(dos_.selectDrive(3).ax & 0xFF, 4);
    EXPECT_EQ(dos_.currentDrive(), 3);
    dos_.selectDrive(7);
    EXPECT_EQ(dos_.currentDrive(), 3);
    dos_.selectDrive(200);
    EXPECT_EQ(dos_.currentDrive(), 3);
    std::string q;
    ASSERT_TRUE(dos_.qualify("x", q));
    EXPECT_EQ(q, "D:\\X");
    EXPECT_EQ(dos_.driveLetters(), (std::vector<char>{'C', 'D'}));
}

TEST_F(DosPathTest, MalformedPathsGetDosErrorsFromEveryRequest) {
    // The last entry would fit README.TXT if a wildcard were expanded; the file still being there
    // at the end shows that deleteFile did not do so.
    const std::string bad[] = {"",
                               "C:\\..\\..",
                               "C:\\\\x",
                               "E:x",
                               "C:\\A*B",
                               std::string(200, 'x'),
                               "C:\\DOCS\\",
                               "C:",
                               "\\\\host\\x",
                               "C:\\DOCS\\?EADME.TXT"};
    for (const std::string& p : bad) {
        std::uint8_t attributes = 0;
        bool same = false;
        EXPECT_TRUE(dos_.open(p).carry) << p;
        EXPECT_TRUE(dos_.create(p).carry) << p;
        EXPECT_TRUE(dos_.deleteFile(p).carry) << p;
        EXPECT_TRUE(dos_.sameFile(p, p, same).carry) << p;
        // A host path may come back for a malformed name, for instance one that leads to a folder,
        // but it must not lead to a regular file.
        EXPECT_FALSE(dos_.hostPath(p) && std::filesystem::is_regular_file(*dos_.hostPath(p))) << p;
        EXPECT_TRUE(dos_.getAttributes(p, attributes).carry) << p;
    }
    EXPECT_TRUE(std::filesystem::exists(c_ / "docs" / "readme.txt"));
}

TEST_F(DosPathTest, ArbitraryBytesGetAResultAndLeaveOtherFilesAlone) {
    // Paths of bytes DOS paths are made of, and some they are not: every request answers
    // with a result, and the file no path here can name keeps its bytes.
    const std::string alphabet = std::string("Aa.\\/:*? ~1CDx\xff\x01", 17);  // with its NUL
    // The fixed seed repeats the same 3000 paths on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int n = 0; n < 3000; ++n) {
        std::string path;
        std::size_t length = random() % 90;
        for (std::size_t i = 0; i < length; ++i) {
            // The alphabet has no R, E or M, so README.TXT cannot be spelled out. Only a wrongly
            // expanded wildcard or a misread path could reach it.
            path += alphabet[random() % alphabet.size()];
        }
        std::string out;
        std::uint8_t attributes = 0;
        bool same = false;
        std::vector<DirEntry> entries;
        FindRecord record;
        // Set again on each pass because record is a new object each time.
        dos_.setDiskTransferArea(&record);
        dos_.qualify(path, out);
        dos_.getAttributes(path, attributes);
        dos_.sameFile(path, "C:\\DOCS\\README.TXT", same);
        dos_.searchDirectory(path, "*.*", EntryKind::Files, entries);
        if (!dos_.findFirst(path, 0x37).carry) {
            dos_.findNext();
        }
        Status opened = dos_.open(path, static_cast<std::uint8_t>(random() % 4));
        if (!opened.carry) {
            // Closed at once, so that handles do not pile up over the passes.
            dos_.close(opened.ax);
        }
        Status created = dos_.create(path);
        if (!created.carry) {
            dos_.close(created.ax);
            dos_.deleteFile(path);
        }
        // Comes late in the pass, so a change that succeeds alters where the next pass's relative
        // paths start.
        dos_.changeDirectory(path);
        dos_.hostPath(path);
    }
    EXPECT_EQ(testing::readFile(c_ / "docs" / "readme.txt"), "hello");
}

TEST(DosDefaultDrive, StartsInTheWorkingDirectory) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "Some Folder");
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(folder / "Some Folder");
    Dos dos;
    // The working directory belongs to the whole process, so it is put back before any assertion
    // can leave the test. The checks below therefore rely on what Dos took in when it was built.
    std::filesystem::current_path(saved);
    EXPECT_EQ(dos.driveLetters(), std::vector<char>{'C'});
    EXPECT_EQ(dos.currentDrive(), 2);
    std::string path;
    ASSERT_TRUE(dos.currentDirectory(0, path));
    // Only the ending is fixed, since the folders above depend on where temporary files live.
    EXPECT_TRUE(path.ends_with("\\SOMEFO~1")) << path;
    auto host = dos.hostPath("C:\\" + path);
    ASSERT_TRUE(host);
    // Compares the files themselves, not the spelling of their paths, which links could make
    // differ.
    EXPECT_TRUE(std::filesystem::equivalent(*host, folder / "Some Folder"));
}

// A working directory deeper than DOS's current directory holds (63 characters below the
// root): the drive starts at its deepest ancestor that fits, not at the root.
TEST(DosDefaultDrive, StartsAtTheDeepestAncestorThatFitsWhenTooDeep) {
    // "tdXXXXXX" is a DOS name as it is, whatever other tests make beside it meanwhile.
    TempFolder folder("td");
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::string top;
    Dos(/*in the working directory*/).currentDirectory(0, top);
    // An empty path would mean the root, and the lengths below could not be built on it.
    ASSERT_FALSE(top.empty()) << "the temporary folder has no DOS path";

    // Folders of eight letters below it, until the DOS path is two folders past the limit.
    std::string full = top;
    std::string expected = top;
    std::filesystem::path host = folder.path();
    // Each folder adds 9 characters, a backslash and 8 letters. If top has 12, the lengths 21, 30,
    // 39, 48 and 57 fit and expected stops at 57; 66, 75 and 84 do not, and 84 ends the loop.
    for (char letter = 'A'; full.size() <= 63 + 18; ++letter) {
        const std::string name(8, letter);
        host /= name;
        full += "\\" + name;
        if (full.size() <= 63) {
            expected = full;
        }
    }
    std::filesystem::create_directories(host);
    std::filesystem::current_path(host);
    Dos dos;
    std::filesystem::current_path(saved);

    std::string path;
    ASSERT_TRUE(dos.currentDirectory(0, path));
    EXPECT_EQ(path, expected);
}

}  // namespace
}  // namespace dos
