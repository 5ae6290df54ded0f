// Journeys through the main window, the File information box, the Delete command and the
// Help and About windows.
#include "mainwin/main_window.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "forms/combo_box.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/list_box.h"
#include "frame/window_names.h"
#include "mainwin/file_info.h"
#include "program_fixture.h"
#include "support/without_root.h"

namespace program_test {
namespace {

using Key = forms::KeyEvent::Key;
using test_support::readFile;
using test_support::writeFile;

// Fixture for journeys on the default screen. A test queues keys and checks on script(), and
// nothing happens until run() plays them in order. Checks capture by reference, so whatever they
// use must still exist when run() is called.
class MainWindow : public HeadlessProgramTest {
  protected:
    // The controls are looked up by window and control name on each call, so a test can write its
    // steps before the program has started.
    forms::FileList& file1() { return toolkit().control<forms::FileList>("Main", "File1"); }
    forms::DirList& dir1() { return toolkit().control<forms::DirList>("Main", "Dir1"); }
    forms::ComboBox& combo1() { return toolkit().control<forms::ComboBox>("Main", "Combo1"); }
    forms::DriveList& drive1() { return toolkit().control<forms::DriveList>("Main", "Drive1"); }

    // Keeps the list's own order, so comparing the result with a vector tests the sorting as well
    // as the contents.
    std::vector<std::string> fileNames() {
        std::vector<std::string> names;
        for (int i = 0; i < file1().listCount(); ++i) {
            names.push_back(file1().list(i));
        }
        return names;
    }
    /// Selects `name` in the file list, as a click on it would.
    void select(const std::string& name) {
        // The match is exact, including case, and an alias must be given as it is listed. A
        // missing name is reported without stopping the script, so the steps after it run with the
        // earlier selection.
        for (int i = 0; i < file1().listCount(); ++i) {
            if (file1().list(i) == name) {
                file1().setListIndex(i);
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }
    /// Whether some screen row holds `text` (UTF-8).
    bool onScreen(const std::string& text) const {
        // The text must lie within one of rows 0 to 24; a text broken over two rows is not found.
        // The comparison respects case, which lets a test tell README.TXT in a box from readme.txt
        // in the list.
        for (int y = 0; y < 25; ++y) {
            if (row(y).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(MainWindow, StartsCentredInTheProgramsColoursAndExitEndsWithZero) {
    script()
        .check([&] {
            auto& main = toolkit().window("Main");
            EXPECT_EQ(main.left(), 14);
            EXPECT_EQ(main.top(), 2);
            // Expected screen settings by index. Entry 3 and entries 13 to 15 just hold their
            // places: the loop asks that setting 3 is not zero and leaves 13 to 15 unchecked.
            const int expected[18] = {15, 1,  14, 255, 1, 0, 7,   176, 8,
                                      1,  14, 4,  14,  0, 0, 255, 1,   15};
            for (int i = 0; i < 18; ++i) {
                if (i == 3) {
                    EXPECT_NE(toolkit().screenSetting(i), 0) << i;
                } else if (i < 13 || i > 15) {
                    EXPECT_EQ(toolkit().screenSetting(i), expected[i]) << i;
                }
            }
            // Row 2 is the window's top row, so the title is searched for within it: the frame and
            // the shade outside the window share that row.
            EXPECT_NE(row(2).find("+ + + Orvane Software Tandril + + +"), std::string::npos)
                << row(2);
            // The frame of the active window: bright white on blue.
            EXPECT_EQ(screen().attrAt(14, 2), forms::makeAttr(1, 15));
            // Outside every window: the light shade in light grey on black.
            EXPECT_EQ(screen().charAt(0, 0), 176);
            // makeAttr takes the background first and the foreground second: (0, 7) is light grey
            // on black, as (1, 15) above is bright white on blue.
            EXPECT_EQ(screen().attrAt(0, 0), forms::makeAttr(0, 7));
        })
        .alt('x');
    // run() gives the program's exit code. The checks report their own failures, so a zero here
    // speaks for the ending alone.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reportText(), "");
}

TEST_F(MainWindow, TypeFilterListsItsEntriesInOrderAndSelectsTheirPatterns) {
    // The names are in lower case while the patterns are in upper case, so a match shows that case
    // is ignored. "noext" has no dot and must still be counted under *.*.
    for (const char* name : {"a.me", "b.txt", "c.bat", "noext"}) {
        writeFile(hostC() / name, "x");
    }
    script()
        .check([&] {
            // The loop below indexes 31 rows, so a wrong count has to stop this check first.
            // ASSERT_EQ returns from the lambda alone; the script still goes on to Alt+X.
            ASSERT_EQ(combo1().listCount(), 31);
            for (int i = 0; i < 31; ++i) {
                EXPECT_EQ(combo1().list(i), std::string(mainwin::kEntryWords[i]) + " files");
            }
            // The loop takes its words from kEntryWords, so an error in that table would pass it.
            // These two literals pin the wording, and the second also pins the padding after a
            // short extension.
            EXPECT_EQ(combo1().list(1), "BAT: Batch files");
            EXPECT_EQ(combo1().list(18), "ME:  Read.Me files");
            // No type has been chosen yet: the start state lists everything, which gives all four
            // files.
            EXPECT_EQ(file1().pattern(), "*.*");
            EXPECT_EQ(fileNames().size(), 4u);

            combo1().setListIndex(18);
            EXPECT_EQ(file1().pattern(), "*.ME");
            EXPECT_EQ(fileNames(), std::vector<std::string>{"a.me"});
            // Going back to row 0 before the next type shows that *.* can be chosen again after a
            // narrower pattern.
            combo1().setListIndex(0);
            EXPECT_EQ(file1().pattern(), "*.*");
            combo1().setListIndex(26);
            EXPECT_EQ(fileNames(), std::vector<std::string>{"b.txt"});
        })
        .alt('x');
    EXPECT_EQ(run(), 0);
}

// Needs no window: PatternForRow is called directly. The rows are samples from both ends and the
// middle, with -1, 31 and 1000 standing for rows outside 0 to 30, which give "*." with an empty
// extension.
TEST(MainWindowPatterns, EveryRowSelectsItsExtension) {
    const struct {
        int row;
        const char* pattern;
    } cases[] = {{0, "*.*"},   {1, "*.BAT"},  {2, "*.BAK"}, {11, "*.FRM"}, {12, "*.FON"},
                 {18, "*.ME"}, {30, "*.WRI"}, {-1, "*."},   {31, "*."},    {1000, "*."}};
    for (const auto& c : cases) {
        EXPECT_EQ(mainwin::PatternForRow(c.row), c.pattern) << c.row;
    }
}

TEST_F(MainWindow, ChangingTheDriveKeepsTheChosenType) {
    writeFile(hostD() / "notes.txt", "x");
    // The file that the filter must hide: if the change of drive reset the pattern to *.*, the
    // list would hold two names.
    writeFile(hostD() / "tool.exe", "x");
    script()
        .check([&] {
            // The type is chosen before the drive, since the test is about whether the choice
            // survives the change.
            combo1().setListIndex(26);  // TXT: Text files
            drive1().setDrive("D:");
            EXPECT_EQ(dir1().path(), "D:\\");
            EXPECT_EQ(file1().path(), "D:\\");
            EXPECT_EQ(file1().pattern(), "*.TXT");
            EXPECT_EQ(fileNames(), std::vector<std::string>{"notes.txt"});
        })
        .alt('x');
    EXPECT_EQ(run(), 0);
}

TEST_F(MainWindow, OpeningADirectoryListsItsFiles) {
    writeFile(hostC() / "docs" / "letter.doc", "x");
    script()
        .check([&] {
            // Setting the path on the directory list alone must carry over to the file list, which
            // is not touched here.
            dir1().setPath("C:\\docs");
            EXPECT_EQ(file1().path(), "C:\\docs");
            EXPECT_EQ(fileNames(), std::vector<std::string>{"letter.doc"});
        })
        .alt('x');
    EXPECT_EQ(run(), 0);
}

TEST_F(MainWindow, ListsStartInTheCurrentDirectorySpelledAsItsNames) {
    writeFile(hostC() / "Work" / "docs" / "a.txt", "x");
    // The directory is changed before run(), because the program takes its starting folder from
    // DOS. A clear carry means success; a failed change would leave the start in another folder
    // and make the checks below meaningless. The upper-case spelling differs from the disk's
    // Work\docs on purpose.
    ASSERT_FALSE(dos().changeDirectory("C:\\WORK\\DOCS").carry);
    script()
        .check([&] {
            EXPECT_EQ(dir1().path(), "C:\\Work\\docs");
            EXPECT_EQ(file1().path(), "C:\\Work\\docs");
            EXPECT_EQ(fileNames(), std::vector<std::string>{"a.txt"});
        })
        .alt('x');
    EXPECT_EQ(run(), 0);
}

TEST_F(MainWindow, DeleteAsksWithTheUpperCaseNameAndYesDeletes) {
    writeFile(hostC() / "dos" / "readme.txt", "keep me not");
    // A neighbour in the same folder, to show that Delete removes the selected file and nothing
    // beside it.
    writeFile(hostC() / "dos" / "other.txt", "keep me");
    script()
        .check([&] {
            // A folder below the root, whose path has no backslash at its end; the next test
            // covers C:\, whose path does.
            dir1().setPath("C:\\dos");
            select("readme.txt");
        })
        .alt('d')
        .check([&] {
            // The list shows readme.txt in lower case and onScreen respects case, so README.TXT
            // can come from the question box but not from the list.
            EXPECT_TRUE(onScreen("Delete file?"));
            EXPECT_TRUE(onScreen("README.TXT"));
        })
        .type("y")
        .check([&] { EXPECT_EQ(fileNames(), std::vector<std::string>{"other.txt"}); })
        .alt('x');
    EXPECT_EQ(run(), 0);
    // The list check above shows what the window believes; these two look at the host's disk
    // itself.
    EXPECT_FALSE(test_support::fs::exists(hostC() / "dos" / "readme.txt"));
    EXPECT_EQ(readFile(hostC() / "dos" / "other.txt"), "keep me");
}

TEST_F(MainWindow, DeleteInTheRootAndNoLeavesTheFile) {
    writeFile(hostC() / "config.bak", "old");
    writeFile(hostC() / "keep.bak", "mine");
    // Two deletions in one run: "No" must leave both files listed, and the command must then work
    // again. The second file is selected anew by name, so the test does not rely on where the
    // selection stands after a refusal.
    script()
        .check([&] { select("keep.bak"); })
        .alt('d')
        .type("n")
        .check([&] { EXPECT_EQ(fileNames().size(), 2u); })
        .check([&] { select("config.bak"); })
        .alt('d')
        .key(Key::Enter)  // the default button: Yes
        .check([&] { EXPECT_EQ(fileNames(), std::vector<std::string>{"keep.bak"}); })
        .alt('x');
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(test_support::fs::exists(hostC() / "config.bak"));
    EXPECT_EQ(readFile(hostC() / "keep.bak"), "mine");
}

// --- Refusals: a message, and the program goes on -------------------------------------------

/// What a journey's scene is set with: the drives' host folders, the main window's Dir1 and
/// the DOS layer.
struct Scene {
    // All four members are references that serve for the length of one scene call. A scene uses
    // them at once and must not keep them.
    const path& c;
    const path& d;
    forms::DirList& dir1;
    dos::Dos& dos;
};

/// A change of drive or folder, a File info or a Delete that the file system refuses.
struct Refusal {
    // Also the end of the test's name, so it must be unique in the table and made of letters and
    // digits, as GoogleTest requires.
    const char* title;
    /// Sets the scene once the lists are shown (what another program does meanwhile).
    std::function<void(const Scene&)> scene;
    /// The user's keys that meet the refusal.
    std::function<void(forms::Script&)> keys;
    // Looked for within one screen row while the box is open, and expected to be gone after Enter.
    const char* message;
    // The folder both lists must show after the message. In the type filter cases this is an
    // ancestor of the folder the scene opened, not that folder itself.
    const char* folder;  ///< where the lists stay
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Refusal's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.title; }

// WithParamInterface is mixed in because MainWindow already brings the test base class;
// TestWithParam would add a second one.
class MainWindowRefusal : public MainWindow, public ::testing::WithParamInterface<Refusal> {
  protected:
    MainWindowRefusal() {
        // The file that the root's Delete cases act on through Home, so it has to remain the first
        // one listed in C:\.
        writeFile(hostC() / "top.txt", "top");
        // Eight nested folders: the case opens the seventh and then tries the eighth. Seven names
        // with six backslashes make 62 characters below the root; the eighth brings that to 71.
        writeFile(hostC() / "AAAAAAAA" / "BBBBBBBB" / "CCCCCCCC" / "DDDDDDDD" / "EEEEEEEE" /
                      "FFFFFFFF" / "GGGGGGGG" / "HHHHHHHH" / "deep.txt",
                  "deep");
        writeFile(hostC() / "work" / "plan.txt", "plan");
        // "gone" is the last row when Dir1 stands in C:\work, which openLastRow relies on. Its
        // file gives File info and Delete something to select before the folder disappears.
        writeFile(hostC() / "work" / "gone" / "was.txt", "was");
        writeFile(hostD() / "SUB" / "d.txt", "d");
    }

    /// Runs the user's journey: the box with the refusal's message and no title, OK, and
    /// the lists, DOS's current drive and the disk as they were; the program goes on to Exit.
    void expectRefused(const Refusal& refusal) {
        // Both are filled in while the script plays and read by a later step, so they live outside
        // the lambdas and are captured by reference.
        Disk before;
        std::string drive;
        script().check([&] {
            // The scene comes before the snapshot, so that its own removals and renames count as
            // the starting state. Taken the other way round, expectDisk would blame the program
            // for them.
            refusal.scene(Scene{hostC(), hostD(), dir1(), dos()});
            before = disk();
            // The first two characters of the path: "C:\work" gives "C:", the form that
            // drive1().drive() is compared with.
            drive = dir1().path().substr(0, 2);
        });
        // Called now, while the script is being written: it queues the keys between the scene
        // above and the checks below.
        refusal.keys(script());
        script()
            .check([&] {
                EXPECT_TRUE(onScreen(refusal.message)) << refusal.message;
                // The refusal must replace the information box, and the question must be closed by
                // the time the message is up.
                EXPECT_FALSE(onScreen("File information"));
                EXPECT_FALSE(onScreen("Delete file?"));
                // The box's title bar is empty, as the copy error box's is.
                auto* box = toolkit().activeWindow();
                // A fatal check, since the next line reads through the pointer.
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->caption(), "");
                // An empty caption alone would not prove that a box opened; the active window must
                // also be a different one from the main window.
                EXPECT_NE(box, &toolkit().window(frame::kMainWindow));
            })
            .key(Key::Enter)
            .check([&] {
                EXPECT_FALSE(onScreen(refusal.message));
                // One Enter must close the box and hand the focus back to the main window, which
                // Alt+X then needs.
                EXPECT_EQ(toolkit().activeWindow(), &toolkit().window(frame::kMainWindow));
                EXPECT_EQ(dir1().path(), refusal.folder);
                EXPECT_EQ(file1().path(), refusal.folder);
                EXPECT_EQ(drive1().drive(), drive);
                // DOS numbers drives from 0 for A, so "C:" gives 'C' - 'A' = 2. The drive list and
                // DOS are checked apart because either could be left on the refused drive.
                EXPECT_EQ(dos().currentDrive(), drive[0] - 'A');
                expectDisk(before);
            })
            .alt('x');
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(reportText(), "");
    }
};

// The keys of the journeys: Dir1 has the focus at start; Drive1 is two Tabs on.
void openLastRow(forms::Script& s) { s.key(Key::End).key(Key::Enter); }
// Alt+Down opens the drop-down, Down moves one row from C: to D:, and Enter takes it. The script
// must therefore start with C: chosen.
void chooseDriveD(forms::Script& s) {
    s.key(Key::Tab).key(Key::Tab).event(forms::KeyEvent{.code = Key::Down, .alt = true});
    s.key(Key::Down).key(Key::Enter);
}
// Tab moves from Dir1 to the file list and Home selects its first row; without a selection, Alt+F
// would show nothing.
void fileInfoOnFirstFile(forms::Script& s) { s.key(Key::Tab).key(Key::Home).alt('f'); }
// The "y" is queued without looking at the question, so the message that the journey expects is
// the answer to a confirmed delete.
void deleteFirstFile(forms::Script& s) { s.key(Key::Tab).key(Key::Home).alt('d').type("y"); }
// The type filter is three Tabs on: its drop-down, then its first type (BAT files).
void chooseAType(forms::Script& s) {
    s.key(Key::Tab).key(Key::Tab).key(Key::Tab).key(Key::F4).key(Key::Down).key(Key::Enter);
}

TEST_P(MainWindowRefusal, ShowsTheMessageAndGoesOn) { expectRefused(GetParam()); }

// The table is built before a fixture exists, so its lambdas capture nothing and reach the test
// through their Scene or Script argument.
const Refusal kRefusals[] = {
    {.title = "FolderGone",
     .scene =
         [](const Scene& t) {
             // The path is set while "gone" is still there, so the directory list goes on showing
             // a row whose folder has been removed.
             t.dir1.setPath("C:\\work");
             test_support::removeTree(t.c / "work" / "gone");
         },
     .keys = openLastRow,
     .message = "Path not found",
     .folder = "C:\\work"},
    // Seven folders of eight letters fill DOS's path; the eighth is one too deep.
    {.title = "FolderDeeperThanDosPaths",
     .scene =
         [](const Scene& t) {
             // The scene stops at the deepest folder that can be opened; its one subfolder is the
             // last row, which the keys then try.
             t.dir1.setPath(
                 "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG");
         },
     .keys = openLastRow,
     .message = "Path not found",
     .folder = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG"},
    {.title = "DriveNotReady",
     .scene = [](const Scene& t) { test_support::removeTree(t.d); },
     .keys = chooseDriveD,
     .message = "Disk not ready",
     .folder = "C:\\"},
    // The drive list takes the drive, its directory is gone: the drive list goes back too.
    {.title = "DrivesDirectoryGone",
     .scene =
         [](const Scene& t) {
             // DOS keeps a current directory for each drive, so this prepares D: while C: stays
             // current. Choosing D: later leads to SUB, which is no longer there.
             ASSERT_FALSE(t.dos.changeDirectory("D:\\SUB").carry);
             test_support::removeTree(t.d / "SUB");
         },
     .keys = chooseDriveD,
     .message = "Path not found",
     .folder = "C:\\"},
    {.title = "FileInfoInAFolderGone",
     .scene =
         [](const Scene& t) {
             t.dir1.setPath("C:\\work\\gone");
             test_support::removeTree(t.c / "work" / "gone");
         },
     .keys = fileInfoOnFirstFile,
     .message = "Path not found",
     .folder = "C:\\work\\gone"},
    {.title = "DeleteReadOnly",
     .scene = [](const Scene& t) { test_support::makeReadOnly(t.c / "top.txt"); },
     .keys = deleteFirstFile,
     .message = "Path/File access error",
     .folder = "C:\\"},
    {.title = "DeleteFileGone",
     .scene = [](const Scene& t) { test_support::fs::remove(t.c / "top.txt"); },
     .keys = deleteFirstFile,
     .message = "File not found",
     .folder = "C:\\"},
    {.title = "DeleteInAFolderGone",
     .scene =
         [](const Scene& t) {
             t.dir1.setPath("C:\\work\\gone");
             test_support::removeTree(t.c / "work" / "gone");
         },
     .keys = deleteFirstFile,
     .message = "Path not found",
     .folder = "C:\\work\\gone"},
    // The disk is write-protected (a read-only file system): the delete's critical error.
    {.title = "DeleteOnAWriteProtectedDisk",
     .scene =
         [](const Scene& t) {
             // Fails the first Delete call with a critical error while the file stays as it is.
             // The message differs from the read-only file's, so the two causes have to be told
             // apart.
             t.dos.injectFault({.function = dos::Function::Delete,
                                .nth = 1,
                                .kind = dos::Fault::Kind::Critical,
                                .code = dos::critical::kWriteProtected,
                                .extended = dos::err::kWriteProtect});
         },
     .keys = deleteFirstFile,
     .message = "Permission denied",
     .folder = "C:\\"},
    // The type filter re-reads a folder that another program renamed away: the lists move up
    // to its nearest ancestor that is there, the drive's root when the folder above is gone
    // too.
    {.title = "TypeFilterInAFolderRenamedAway",
     .scene =
         [](const Scene& t) {
             // Renamed within C:\work, so the parent survives and is the nearest folder the lists
             // can move up to.
             t.dir1.setPath("C:\\work\\gone");
             test_support::fs::rename(t.c / "work" / "gone", t.c / "work" / "elsewhere");
         },
     .keys = chooseAType,
     .message = "Path not found",
     .folder = "C:\\work"},
    {.title = "TypeFilterInAFolderWhoseParentIsRenamedAway",
     .scene =
         [](const Scene& t) {
             // Renaming the parent takes "gone" along with it: neither C:\work\gone nor C:\work
             // exists, and the search upwards ends at C:\.
             t.dir1.setPath("C:\\work\\gone");
             test_support::fs::rename(t.c / "work", t.c / "moved");
         },
     .keys = chooseAType,
     .message = "Path not found",
     .folder = "C:\\"},
};

// The titles become the test names, so a failing case can be picked out by name with a filter.
INSTANTIATE_TEST_SUITE_P(Refusals, MainWindowRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.title); });

// Folders that only their owner may read, met by a user who is not root: opening one in the
// directory list, and File info in a folder below one.
TEST_F(MainWindow, UnreadableFoldersShowTheAccessErrorAndTheProgramGoesOn) {
    writeFile(hostC() / "mine" / "a.txt", "a");
    writeFile(hostC() / "open" / "inner" / "b.txt", "b");
    for (const auto& folder : {hostC(), hostD()}) {
        test_support::fs::permissions(folder, test_support::fs::perms::all);
    }
    // What the drives hold while every folder can still be read, by any user.
    const Disk before = disk();
    // Only its owner may read it; a user who is not root owns it, and is refused by no rights.
    ::chmod((hostC() / "mine").c_str(), ::geteuid() == 0 ? 0700 : 0);
    // The user who runs the program owns "open", so that the script can take its rights away.
    if (const passwd* nobody = ::getpwnam("nobody"); nobody != nullptr && ::geteuid() == 0) {
        ASSERT_EQ(::chown((hostC() / "open").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    script()
        .key(Key::Home)
        .key(Key::Down)
        .key(Key::Enter)  // mine
        .check([&] { EXPECT_TRUE(onScreen("Path/File access error")); })
        .key(Key::Enter)
        .check([&] {
            EXPECT_EQ(dir1().path(), "C:\\");
            EXPECT_EQ(file1().path(), "C:\\");
            dir1().setPath("C:\\open\\inner");
            ASSERT_EQ(::chmod((hostC() / "open").c_str(), 0), 0);
        })
        .key(Key::Tab)
        .key(Key::Home)
        .alt('f')
        .check([&] {
            EXPECT_TRUE(onScreen("Path/File access error"));
            EXPECT_FALSE(onScreen("File information"));
        })
        .key(Key::Enter)
        .check([&] { EXPECT_EQ(file1().path(), "C:\\open\\inner"); })
        .alt('x');
    const auto skipped = test_support::runWithoutRoot([&] {
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(reportText(), "");
    });
    if (skipped) {
        GTEST_SKIP() << *skipped;
    }
    // The rights the test took are given back, so that any user can read what stayed.
    for (const char* folder : {"mine", "open"}) {
        ASSERT_EQ(::chmod((hostC() / folder).c_str(), 0700), 0) << folder;
    }
    expectDisk(before);
}

// Started in a folder that the user may enter but not list (another user's, mode 0711): the
// access refusal in a box, the lists on the nearest folder that lists, and the program goes on.
TEST_F(MainWindow, StartedInAFolderItMayEnterButNotListShowsTheAccessErrorAndGoesOn) {
    writeFile(hostC() / "closed" / "inner.txt", "i");
    writeFile(hostC() / "top.txt", "t");
    for (const auto& folder : {hostC(), hostD()}) {
        test_support::fs::permissions(folder, test_support::fs::perms::all);
    }
    // Root's folder for everyone to enter; the user's own one that only lets its owner in.
    ASSERT_EQ(::chmod((hostC() / "closed").c_str(), ::geteuid() == 0 ? 0711 : 0311), 0);
    if (::geteuid() != 0) {
        if (DIR* listed = ::opendir((hostC() / "closed").c_str()); listed != nullptr) {
            ::closedir(listed);
            GTEST_SKIP() << "the user may list a folder of mode 0311 anyway";
        }
    }
    script()
        .check([&] {
            EXPECT_TRUE(onScreen("Path/File access error"));
            EXPECT_EQ(dir1().path(), "C:\\");
            EXPECT_EQ(file1().path(), "C:\\");
        })
        .key(Key::Enter)
        .check([&] {
            EXPECT_FALSE(onScreen("Path/File access error"));
            EXPECT_EQ(fileNames(), (std::vector<std::string>{"top.txt"}));
        })
        .alt('x');
    const Disk before = disk();
    const auto skipped = test_support::runWithoutRoot([&] {
        ASSERT_FALSE(dos().changeDirectory("C:\\closed").carry);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(reportText(), "");
    });
    if (skipped) {
        GTEST_SKIP() << *skipped;
    }
    expectDisk(before);
}

TEST_F(MainWindow, DeleteWithNoFileSelectedDoesNothing) {
    // The list must not be empty: the case is a file that is listed but not selected, as at the
    // start.
    writeFile(hostC() / "only.txt", "stays");
    const Disk before = disk();
    script().alt('d').check([&] { EXPECT_FALSE(onScreen("Delete file?")); }).alt('x');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reportText(), "");
    expectDisk(before);
}

// The listed alias's file was renamed away by another program, and a newcomer that would
// have taken the alias appeared: Delete finds no file by that name, says so in a box and
// deletes nothing.
TEST_F(MainWindow, DeleteOfAListedAliasWhoseFileIsGoneIsFileNotFound) {
    // The name does not fit DOS's eight-and-three form, so it is listed under the alias
    // REPORT~1.TXT.
    writeFile(hostC() / "Report one.txt", "listed");
    script()
        .check([&] {
            // Selected before the rename, so that the program holds an alias whose file has left.
            // If the alias were worked out afresh at the delete, "Report two.txt" could answer to
            // it and be lost.
            select("REPORT~1.TXT");
            test_support::fs::rename(hostC() / "Report one.txt", hostC() / "Renamed.dat");
            writeFile(hostC() / "Report two.txt", "newcomer");
        })
        .alt('d')
        .type("y")
        .check([&] { EXPECT_TRUE(onScreen("File not found")); })
        .key(Key::Enter)
        .alt('x');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reportText(), "");
    // The contents are compared as well as the names, which shows that neither file was deleted or
    // exchanged for the other.
    EXPECT_EQ(readFile(hostC() / "Report two.txt"), "newcomer");
    EXPECT_EQ(readFile(hostC() / "Renamed.dat"), "listed");
}

TEST(FileInfoBoxText, FiveFramedRowsOf41Characters) {
    // The listing line has 37 characters; a space on either side makes 39 and the two borders 41,
    // the width of each row.
    const std::string box = mainwin::FileInfoBox("README.TXT       1234 05-03-94 02:07p");
    const std::string expected = "\xC9" + std::string(39, '\xCD') +
                                 "\xBB\r"
                                 "\xBA     FILE         SIZE   DATE    TIME  \xBA\r"
                                 "\xC7" +
                                 std::string(39, '\xC4') +
                                 "\xB6\r"
                                 "\xBA README.TXT       1234 05-03-94 02:07p \xBA\r"
                                 "\xC8" +
                                 std::string(39, '\xCD') + "\xBC";
    EXPECT_EQ(box, expected);
    // A row takes 42 characters with its carriage return, so the fourth row starts at 3 * 42 =
    // 126. A blank line must keep the full width.
    EXPECT_EQ(mainwin::FileInfoBox(std::string(37, ' ')).substr(3 * 42, 41),
              "\xBA" + std::string(39, ' ') + "\xBA");
}

TEST_F(MainWindow, FileInfoShowsTheListingLineOfTheSelectedFile) {
    // The cases cover the edges of the format: sizes end in column 21 whether they have one digit
    // or five, 14:07 becomes 02:07p, five past midnight becomes 12:05a, and the year 2000 is
    // written 00.
    struct Case {
        const char* name;
        std::size_t size;
        int year, month, day, hour, minute;
        const char* line;
    } const cases[] = {
        {"README.TXT", 1234, 1994, 5, 3, 14, 7, "║ README.TXT       1234 05-03-94 02:07p ║"},
        {"COMMAND.COM", 54645, 1993, 9, 30, 6, 20, "║ COMMAND.COM     54645 09-30-93 06:20a ║"},
        {"A", 0, 2000, 1, 1, 0, 5, "║ A                   0 01-01-00 12:05a ║"},
    };
    for (const auto& c : cases) {
        writeFile(hostC() / "info" / c.name, std::string(c.size, 'x'));
        // Set as local time, because the listing shows the local clock; a UTC time would make the
        // expected lines depend on the machine's time zone.
        test_support::setLocalTime(hostC() / "info" / c.name, c.year, c.month, c.day, c.hour,
                                   c.minute);
    }
    auto& s = script();
    s.check([&] { dir1().setPath("C:\\info"); });
    for (const auto& c : cases) {
        // The name is copied into the lambda, as the line is below, because the steps run after
        // this loop has ended and its variable is gone.
        s.check([&, name = std::string(c.name)] { select(name); })
            .alt('f')
            .check([&, line = std::string(c.line)] {
                EXPECT_TRUE(onScreen("File information"));
                EXPECT_TRUE(onScreen("╔═══════════════════════════════════════╗"));
                EXPECT_TRUE(onScreen("║     FILE         SIZE   DATE    TIME  ║"));
                EXPECT_TRUE(onScreen("╟───────────────────────────────────────╢"));
                EXPECT_TRUE(onScreen(line)) << line;
                EXPECT_TRUE(onScreen("╚═══════════════════════════════════════╝"));
            })
            .key(Key::Enter);
    }
    s.check([&] {
         // The directory list's path stays DOS's current directory.
         std::string current;
         // Drive 0 means the current drive. DOS gives the path without the drive and the leading
         // backslash, and here in upper case, so C:\info comes back as INFO.
         dos().currentDirectory(0, current);
         EXPECT_EQ(current, "INFO");
     }).alt('x');
    EXPECT_EQ(run(), 0);
}

TEST_F(MainWindow, FileInfoWithNoFileSelectedShowsNothing) {
    // A file is there to be selected, so the missing box is due to the missing selection and not
    // to an empty folder.
    writeFile(hostC() / "a.txt", "x");
    script().alt('f').check([&] { EXPECT_FALSE(onScreen("File information")); }).alt('x');
    EXPECT_EQ(run(), 0);
}

TEST_F(MainWindow, HelpListsItsLinesAfreshOnEveryOpening) {
    auto& s = script();
    // The second round would find 66 lines instead of 33 if opening the window added to an old
    // list.
    for (int opening = 0; opening < 2; ++opening) {
        // F10 goes to the menu bar, the first Enter opens the menu, and the second takes its first
        // item.
        s.key(Key::F10)
            .key(Key::Enter)
            .key(Key::Enter)
            .check([&] {
                auto& help = toolkit().window(frame::kHowtoWindow);
                EXPECT_EQ(help.left(), 7);
                EXPECT_EQ(help.top(), 4);
                auto& list = help.control<forms::ListBox>("List1");
                // Stops the check before rows up to 32 are read from a list that may be shorter.
                ASSERT_EQ(list.listCount(), 33);
                EXPECT_EQ(list.list(0), "                COPYING/MOVING FILES");
                EXPECT_EQ(list.list(32), "Click on Yes to delete file or No to exit function.");
                for (int empty : {1, 14, 17, 21, 22, 27, 28}) {
                    EXPECT_EQ(list.list(empty), "") << empty;
                }
                EXPECT_TRUE(onScreen("How to copy/move files"));
            })
            .alt('e')
            .check([&] { EXPECT_FALSE(toolkit().isLoaded(frame::kHowtoWindow)); });
    }
    s.alt('x');
    EXPECT_EQ(run(), 0);
}

TEST_F(MainWindow, AboutClosesOnlyThroughItsExitButton) {
    // The same menu as for Help, with one Down to reach the second item. Ctrl+F4 and Esc are then
    // pressed while the window is open and must leave it loaded; Alt+E closes it.
    script()
        .key(Key::F10)
        .key(Key::Enter)
        .key(Key::Down)
        .key(Key::Enter)
        .check([&] {
            auto& about = toolkit().window("About");
            EXPECT_EQ(about.left(), 11);
            EXPECT_EQ(about.top(), 3);
            EXPECT_TRUE(onScreen("About Orvane Software"));
            EXPECT_TRUE(onScreen("Orvane Software"));
            // No control box: the frame takes settings 1 and 2, yellow on blue.
            EXPECT_EQ(screen().attrAt(11, 3), forms::makeAttr(1, 14));
        })
        .ctrl(Key::F4)
        .key(Key::Esc)
        .check([&] { EXPECT_TRUE(toolkit().isLoaded("About")); })
        .alt('e')
        .check([&] { EXPECT_FALSE(toolkit().isLoaded("About")); })
        .alt('x');
    EXPECT_EQ(run(), 0);
}

// Where CenterForm puts each window on a screen of the terminal's size.
struct ScreenSize {
    int width;
    int height;
    // The expected top left corner of one window, in character cells counted from 0.
    struct Place {
        std::string_view window;
        int left;
        int top;
    };
    // The main window must come first: the test takes places[0].top as the row in which to look
    // for the title.
    std::vector<Place> places;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// The size goes to the base class's constructor, so the screen already has it when the program
// starts.
class OnEveryScreen : public HeadlessProgramTest, public ::testing::WithParamInterface<ScreenSize> {
  protected:
    OnEveryScreen() : HeadlessProgramTest(GetParam().width, GetParam().height) {}
};

TEST_P(OnEveryScreen, WindowsAreCentredOnTheRealHeightAndWidth) {
    const ScreenSize& size = GetParam();
    script()
        .check([&] {
            EXPECT_EQ(toolkit().screenWidth(), size.width);
            EXPECT_EQ(toolkit().screenHeight(), size.height);
            // The keys open none of these windows; each is asked for by name and its position
            // read, so a window need not be on top to be checked.
            for (const auto& place : size.places) {
                auto& window = toolkit().window(place.window);
                EXPECT_EQ(window.left(), place.left) << place.window;
                EXPECT_EQ(window.top(), place.top) << place.window;
            }
            // The shade fills the screen's last row and column.
            EXPECT_EQ(screen().charAt(size.width - 1, size.height - 1), 176);
            const int top = size.places[0].top;
            EXPECT_NE(row(top).find("+ + + Orvane Software Tandril + + +"), std::string::npos)
                << row(top);
        })
        .alt('x');
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OnEveryScreen,
                         ::testing::Values(ScreenSize{80,
                                                      23,
                                                      {{frame::kMainWindow, 14, 1},
                                                       {frame::kCopyMoveWindow, 28, 2},
                                                       {frame::kHowtoWindow, 7, 3},
                                                       {frame::kAboutWindow, 11, 2}}},
                                           ScreenSize{80,
                                                      24,
                                                      {{frame::kMainWindow, 14, 1},
                                                       {frame::kCopyMoveWindow, 28, 2},
                                                       {frame::kHowtoWindow, 7, 4},
                                                       {frame::kAboutWindow, 11, 3}}},
                                           ScreenSize{80,
                                                      25,
                                                      {{frame::kMainWindow, 14, 2},
                                                       {frame::kCopyMoveWindow, 28, 3},
                                                       {frame::kHowtoWindow, 7, 4},
                                                       {frame::kAboutWindow, 11, 3}}},
                                           ScreenSize{100,
                                                      30,
                                                      {{frame::kMainWindow, 24, 4},
                                                       {frame::kCopyMoveWindow, 38, 5},
                                                       {frame::kHowtoWindow, 17, 7},
                                                       {frame::kAboutWindow, 21, 6}}}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(MainWindow, ClosingTheMainWindowEndsTheProgram) {
    // No Alt+X follows: closing the main window must end the program by itself, with the same exit
    // code as the Exit command.
    script().ctrl(Key::F4);
    EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace program_test
