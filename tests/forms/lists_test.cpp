// The drive, directory and file lists over temporary drives C: and D:.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/path.h"
#include "errors/runtime_error.h"
#include "fixture.h"
#include "forms/dir_list.h"
#include "forms/drive_list.h"
#include "forms/file_list.h"
#include "forms/list_view.h"
#include "support/host_files.h"

namespace forms {
namespace {

using K = KeyEvent::Key;

/// A browser window whose lists follow one another as the program's main window does.
class Lists : public testing::ToolkitTest {
  protected:
    // Googletest builds a fresh fixture for each test, so a test may delete files or whole folders
    // without disturbing the others. The names mix upper and lower case on purpose: plain byte
    // order would put B.DAT before a.bat, so the listing tests can tell the two orders apart.
    Lists() {
        c_.file("readme.txt");
        c_.file("B.DAT");
        c_.file("a.bat");
        c_.file("NOEXT");
        c_.file(".profile");  // hidden
        c_.file("ro.txt");
        chmod((c_.path() / "ro.txt").c_str(), 0444);
        c_.folder("DOCS/OLD");
        c_.folder("DOCS/NEW");
        c_.folder("src");
        c_.folder(".git");  // hidden
        c_.file("DOCS/NOTE.TXT");
        d_.file("D1.TXT");
        d_.folder("WORK");
        d_.file("WORK/PLAN.TXT");

        // The controls appear on the screen one cell right of and below their own positions: Dir1
        // at left 25, top 2 starts at screen (26, 3), and File1 at left 1, top 0 starts at (2, 1).
        // The tests give screen coordinates, so moving a control here means changing them too.
        WindowDef def{.name = "Browser", .left = 0, .top = 0, .width = 60, .height = 16};
        // The scripts rely on the tab order: the focus starts in Dir1, one Tab reaches File1, two
        // reach Drive1 and a third comes back to Dir1.
        def.controls = {
            {.kind = ControlKind::DirList,
             .name = "Dir1",
             .top = 2,
             .left = 25,
             .height = 8,
             .width = 20,
             .backColor = 7,
             .foreColor = 1,
             .tabIndex = 0},
            {.kind = ControlKind::FileList,
             .name = "File1",
             .top = 0,
             .left = 1,
             .height = 8,
             .width = 20,
             .backColor = 7,
             .foreColor = 1,
             .tabIndex = 1},
            {.kind = ControlKind::DriveList,
             .name = "Drive1",
             .top = 0,
             .left = 25,
             .height = 1,
             .width = 20,
             .backColor = 7,
             .foreColor = 1,
             .tabIndex = 2},
        };
        // A new drive sets the directory list's path, whose own Change then sets the file list's
        // path. The routines look the controls up when they run, because none exist yet while the
        // definition is being filled in.
        def.routines = {
            {"Drive1", EventKind::Change, [this](int) { dir().setPath(drive().drive()); }},
            {"Dir1", EventKind::Change,
             [this](int) {
                 // Noted before the file list follows, so the change is on record even if setting
                 // the file list's path raises an error.
                 changes_.push_back(dir().path());
                 file().setPath(dir().path());
             }},
            {"File1", EventKind::DblClick, [this](int) { opened_.push_back(file().fileName()); }},
        };
        // The trap's result decides what becomes of the error: true takes it, false lets it go on
        // out of the event loop.
        def.errorTraps = {
            {"Dir1", [this](int number) { return trap("Dir1", number); }},
            {"Drive1", [this](int number) { return trap("Drive1", number); }},
        };
        toolkit_.define(def);
    }

    Window& browser() { return toolkit_.window("Browser"); }
    DirList& dir() { return browser().control<DirList>("Dir1"); }
    FileList& file() { return browser().control<FileList>("File1"); }
    DriveList& drive() { return browser().control<DriveList>("Drive1"); }
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (int i = 0; i < file().listCount(); ++i) {
            names.push_back(file().list(i));
        }
        return names;
    }
    // Gives the number of the runtime error that the call raises, or 0 when it raises none. Other
    // exceptions pass through and fail the test.
    static int errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const errors::RuntimeError& error) {
            return error.number();
        }
        return 0;
    }

    /// Notes an error that reached a trap; the trap takes it while `trapsTake_`.
    bool trap(const std::string& control, int number) {
        // The entry is the control's name and the error number, such as "Dir1 76", noted whether
        // or not the trap then takes the error.
        trapped_.push_back(control + " " + std::to_string(number));
        return trapsTake_;
    }

    // Dir1's path at each of its Change events, in order; a path that raises no Change leaves no
    // entry.
    std::vector<std::string> changes_;
    std::vector<std::string> opened_;
    std::vector<std::string> trapped_;
    bool trapsTake_ = true;
};

// The two ways of finding an entry by its letter are checked against each other rather than
// against fixed answers, so a difference in any starting position shows up as a failure.
TEST(ListLetters, HalvingASortedListFindsTheEntryTheScanFinds) {
    // Entries in DOS name order, with runs of one letter in both cases and bytes past 0x7F.
    std::vector<std::string> names = {"123",       "1A",     "A.TXT",   "ab",      "AC~1",
                                      "b~1",       "B2",     "bb",      "C",       "CAF~1",
                                      "\x82T\x82", "\x90TE", "ZZZ.ZZZ", "~0000001"};
    // Halving is right only on entries in the order that its comparison uses, so the names are
    // sorted with the DOS comparison instead of relying on the order they are written in.
    std::sort(names.begin(), names.end(), dos::lessIgnoringCase);
    // The views point into `names`, which therefore must not change while the lists are reading
    // from it.
    const ListView::EntryText text = [&](int i) {
        return std::string_view(names[static_cast<std::size_t>(i)]);
    };
    // Letters without an entry matter as much as those with one: 0 comes before all the names, 9
    // falls after the two that start with 1, and D and X fall between C and Z.
    std::string letters = "019ABCabcDXZz~_";
    letters += "\x82\x90";
    for (const char letter : letters) {
        // Char may be signed, so the cast keeps a byte such as 0x82 at 130 instead of letting it
        // become negative.
        const KeyEvent key{.code = K::Char, .ch = static_cast<std::uint8_t>(letter)};
        // Starts at -1, which is no current entry, and goes on to the last entry: 14 names give 15
        // starting points for each letter.
        for (int current = -1; current < static_cast<int>(names.size()); ++current) {
            ListView halving;
            ListView scanning;
            // The one difference between the two lists. Rows, count and starting entry are the
            // same, so a different result can come only from the way of searching.
            halving.setSortedByName(true);
            for (ListView* view : {&halving, &scanning}) {
                view->setRows(5);
                view->setCount(static_cast<int>(names.size()));
                view->select(current);
                bool moved = false;
                view->navigate(key, text, moved);
            }
            EXPECT_EQ(halving.current(), scanning.current())
                << "letter " << int(static_cast<unsigned char>(letter)) << " from " << current;
        }
    }
}

TEST_F(Lists, FileListShowsNormalArchiveAndReadOnlyFilesSortedByName) {
    EXPECT_EQ(file().path(), "C:\\");
    // The folders and the hidden .profile are missing, while the read-only ro.txt is there. Case
    // does not count in the order: a.bat comes before B.DAT.
    EXPECT_EQ(files(),
              (std::vector<std::string>{"a.bat", "B.DAT", "NOEXT", "readme.txt", "ro.txt"}));
    EXPECT_EQ(file().fileName(), "") << "nothing is selected at first";
    std::vector<std::string> tree;
    // The root is open, so its own folders follow it, but DOCS is closed and its OLD and NEW do
    // not appear. The entries are full paths, not the bare names that the screen shows.
    for (int i = 0; i < dir().listCount(); ++i) {
        tree.push_back(dir().list(i));
    }
    EXPECT_EQ(tree, (std::vector<std::string>{"C:\\", "C:\\DOCS", "C:\\src"}))
        << "hidden directories are left out";
}

TEST_F(Lists, IndexesOutOfRangeRaiseTheirErrors) {
    // The five files have indexes 0 to 4, so 5 is the first one out of range. Reading an entry
    // there raises 381, while selecting it raises 380.
    EXPECT_EQ(errorOf([&] { file().list(5); }), 381);
    EXPECT_EQ(errorOf([&] { file().setListIndex(5); }), 380);
    EXPECT_EQ(errorOf([&] { file().setListIndex(-2); }), 380);
    EXPECT_EQ(errorOf([&] { dir().list(-1); }), 381);
    EXPECT_EQ(errorOf([&] { drive().list(2); }), 381);
    EXPECT_EQ(errorOf([&] { file().setListIndex(4); }), 0);
    EXPECT_EQ(file().fileName(), "ro.txt");
}

TEST_F(Lists, PatternNarrowsTheListAndStaysWhenThePathChanges) {
    // The pattern is in capitals and the matching files are in small letters, so this also checks
    // that matching ignores case.
    file().setPattern("*.TXT");
    EXPECT_EQ(files(), (std::vector<std::string>{"readme.txt", "ro.txt"}));
    // A pattern that ends in a dot takes names without an extension, which leaves NOEXT alone.
    file().setPattern("*.");
    EXPECT_EQ(files(), (std::vector<std::string>{"NOEXT"}));
    file().setPattern("*.TXT");
    file().setPath("C:\\DOCS");
    EXPECT_EQ(files(), (std::vector<std::string>{"NOTE.TXT"}));
    EXPECT_EQ(file().pattern(), "*.TXT");
}

TEST_F(Lists, RefreshRereadsAndKeepsTheSelectedName) {
    // Once a.bat is gone, readme.txt moves from index 3 to index 2. A refresh that kept the index
    // instead of the name would leave ro.txt selected.
    file().setListIndex(3);
    ASSERT_EQ(file().fileName(), "readme.txt");
    std::filesystem::remove(c_.path() / "a.bat");
    file().refresh();
    EXPECT_EQ(files(), (std::vector<std::string>{"B.DAT", "NOEXT", "readme.txt", "ro.txt"}));
    EXPECT_EQ(file().fileName(), "readme.txt");
    // When the selected name itself is gone, the selection is cleared and does not pass to a
    // neighbour.
    std::filesystem::remove(c_.path() / "readme.txt");
    file().refresh();
    EXPECT_EQ(file().fileName(), "");
}

TEST_F(Lists, DirectoryTreeReadsAsAPicture) {
    std::vector<std::string> rows;
    // The picture is taken inside the event loop, when the screen has been drawn, and Ctrl+F4 then
    // closes the window so that the loop ends. The script must be complete before the loop runs.
    script().check([&] { rows = screen().rows(26, 3, 20, 8); }).ctrl(K::F4);
    toolkit_.start("Browser");
    // Given in small letters, yet the tree shows DOCS as it is spelled on the disk. With DOCS
    // open, the tree holds the way down to it and its own folders, so src is not drawn.
    dir().setPath("c:\\docs");
    toolkit_.run();
    // clang-format off
    const std::vector<std::string> expected = {
        "▼C:\\                ",
        " ▼DOCS              ",
        "  ►NEW              ",
        "  ►OLD              ",
        "                    ",
        "                    ",
        "                    ",
        "                    ",
    };
    // clang-format on
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(screen().attrAt(26, 4), makeAttr(0, 7))
        << "the focused list's current entry in settings 11 and 12";
    // NEW, one row below the open directory, has the control's own colours. The background comes
    // first in makeAttr: 7 and 1 are Dir1's backColor and foreColor.
    EXPECT_EQ(screen().attrAt(26, 5), makeAttr(7, 1));
}

TEST_F(Lists, CurrentEntryOfAListWithoutFocusInSwappedColours) {
    // With 4 and 14 the focus colours differ both from the list's own 7 and 1 and from the swapped
    // 1 and 7, so the checks can tell the three apart.
    toolkit_.setScreenSetting(setting::kMenuHighlightBack, 4);
    toolkit_.setScreenSetting(setting::kMenuHighlightText, 14);
    script()
        .key(K::Tab)
        .key(K::Down)  // File1: a.bat
        .check([&] {
            EXPECT_EQ(screen().attrAt(2, 1), makeAttr(4, 14)) << "File1 has the focus";
            EXPECT_EQ(screen().attrAt(26, 3), makeAttr(1, 7)) << "Dir1's open directory";
        })
        .key(K::Tab)
        .check([&] { EXPECT_EQ(screen().attrAt(2, 1), makeAttr(1, 7)); })
        .ctrl(K::F4);
    toolkit_.start("Browser");
    toolkit_.run();
}

TEST_F(Lists, EveryFocusedListShowsItsFocus) {
    toolkit_.setScreenSetting(setting::kMenuHighlightBack, 4);
    toolkit_.setScreenSetting(setting::kMenuHighlightText, 14);
    const std::uint8_t focus = makeAttr(4, 14);
    const std::uint8_t plain = makeAttr(7, 1);
    // Five more files make ten entries in a list eight rows high, so that the wheel has something
    // to scroll.
    for (const char* name : {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"}) {
        c_.file(name);
    }
    // File1 is at screen (2, 1), 20 wide; Drive1's line at (26, 1), its mark at (45, 1).
    script()
        .key(K::Tab)
        .check([&] {
            // A list without a current entry: the first cell of its top row, its letter kept.
            ASSERT_EQ(file().listIndex(), -1);
            EXPECT_EQ(screen().charAt(2, 1), static_cast<std::uint8_t>(file().list(0)[0]));
            EXPECT_EQ(screen().attrAt(2, 1), focus);
            // The mark is one cell wide and one row high: its neighbours to the right and below
            // keep the plain colours.
            EXPECT_EQ(screen().attrAt(3, 1), plain);
            EXPECT_EQ(screen().attrAt(2, 2), plain);
        })
        .key(K::Down)
        .wheel(3, 3, true)
        .check([&] {
            // The current entry scrolled out of view: the mark again, on the top row.
            ASSERT_EQ(file().listIndex(), 0);
            // The wheel moves the top row and leaves the current entry at index 0, which is what
            // puts that entry out of view.
            ASSERT_GT(file().topIndex(), 0);
            EXPECT_EQ(screen().attrAt(2, 1), focus);
            EXPECT_EQ(screen().attrAt(3, 1), plain);
        })
        .check([&] { file().setPattern("*.NONE"); })
        .key(K::Right)  // no key of a list: the screen is drawn again
        .check([&] {
            // An empty list: a blank cell in the highlight colours.
            EXPECT_EQ(screen().charAt(2, 1), ' ');
            EXPECT_EQ(screen().attrAt(2, 1), focus);
        })
        .key(K::Tab)
        .check([&] {
            EXPECT_EQ(screen().attrAt(2, 1), plain) << "no mark without the focus";
            // The drive list: its line in the highlight colours, the drop-down mark as it was.
            EXPECT_EQ(screen().rows(26, 1, 20, 1)[0], "C:                 ▼");
            // Columns 26 to 44 are the 19 cells of the line; the drop-down mark in column 45 keeps
            // its swapped colours.
            for (int x = 26; x < 45; ++x) {
                EXPECT_EQ(screen().attrAt(x, 1), focus) << x;
            }
            EXPECT_EQ(screen().attrAt(45, 1), makeAttr(1, 7));
        })
        .key(K::F4)
        .check([&] { EXPECT_EQ(screen().attrAt(27, 1), plain) << "the open list shows it"; })
        .key(K::Esc)
        .key(K::Tab)
        .check([&] {
            EXPECT_EQ(screen().attrAt(27, 1), plain);
            EXPECT_EQ(screen().attrAt(26, 3), focus) << "Dir1's open directory, as before";
        })
        .ctrl(K::F4);
    toolkit_.start("Browser");
    toolkit_.run();
}

TEST_F(Lists, PathChangesRaiseChangeAndTheFileListFollows) {
    dir().setPath("C:\\DOCS");
    dir().setPath("c:\\Docs");  // the same directory: no Change
    EXPECT_EQ(changes_, std::vector<std::string>{"C:\\DOCS"});
    EXPECT_EQ(file().path(), "C:\\DOCS");
    // The dots are worked out before the path is stored: going into DOCS, up again and into src
    // gives C:\src.
    dir().setPath("C:\\DOCS\\..\\src");
    EXPECT_EQ(dir().path(), "C:\\src") << "DOS names as the layer spells them";
    std::string current;
    dos_.currentDirectory(3, current);
    EXPECT_EQ(current, "") << "the lists leave DOS's current directory alone";
}

TEST_F(Lists, UserOpensDirectoriesByEnterAndDoubleClick) {
    // Dir1's rows start at screen row 3: C:\ then DOCS, src.
    script()
        .key(K::Down)
        .key(K::Enter)  // DOCS
        .check([&] { EXPECT_EQ(dir().path(), "C:\\DOCS"); })
        .doubleClick(30, 3)  // the root
        .key(K::End)
        .key(K::Enter)  // src
        .key(K::Tab)
        .key(K::Down)
        .key(K::Down)
        .key(K::Enter)
        .ctrl(K::F4);
    toolkit_.start("Browser");
    toolkit_.run();
    // Moving with Down or End raises no Change; opening a directory does. The double click on the
    // top row goes from DOCS back to the root, where End then reaches src as the last entry.
    EXPECT_EQ(changes_, (std::vector<std::string>{"C:\\DOCS", "C:\\", "C:\\src"}));
    EXPECT_EQ(opened_, std::vector<std::string>{}) << "C:\\src holds no files";
}

TEST_F(Lists, EnterOnAFileIsItsDoubleClick) {
    // The two Downs go to a.bat and then B.DAT, which Enter opens. File1's rows start at screen
    // row 1, so the double click on row 3 falls on the third entry, NOEXT.
    script().key(K::Tab).key(K::Down).key(K::Down).key(K::Enter).doubleClick(3, 3).ctrl(K::F4);
    toolkit_.start("Browser");
    toolkit_.run();
    EXPECT_EQ(opened_, (std::vector<std::string>{"B.DAT", "NOEXT"}));
}

TEST_F(Lists, ChoosingADriveSelectsItAndTheChainFollows) {
    // Filled while the list is open, since choosing an entry closes it: the first row is the
    // control's line and the two below are the drives.
    std::vector<std::string> dropped;
    script()
        .key(K::Tab)
        .key(K::Tab)
        .event(KeyEvent{.code = K::Down, .alt = true})
        .check([&] { dropped = screen().rows(26, 1, 20, 3); })
        .key(K::Down)
        .key(K::Enter)
        .ctrl(K::F4);
    toolkit_.start("Browser");
    toolkit_.run();
    // clang-format off
    const std::vector<std::string> expected = {
        "C:                 ▼",
        "C:                  ",
        "D:                  ",
    };
    // clang-format on
    EXPECT_EQ(dropped, expected);
    // Drives count from zero here, so 2 is C: and 3 is D:. Choosing a drive in the list changes
    // the current drive, which setting a directory list's path does not.
    EXPECT_EQ(dos_.currentDrive(), 3);
    EXPECT_EQ(drive().drive(), "D:");
    EXPECT_EQ(dir().path(), "D:\\");
    EXPECT_EQ(files(), std::vector<std::string>{"D1.TXT"});
}

TEST_F(Lists, BareDriveGoesToThatDrivesCurrentDirectory) {
    // Sets the current directory of D: while C: stays the current drive. The bare "D:" then means
    // that directory, whereas "D:\" would be the root.
    ASSERT_TRUE(dos_.changeDirectory("D:\\WORK"));
    dir().setPath("D:");
    EXPECT_EQ(dir().path(), "D:\\WORK");
    EXPECT_EQ(dos_.currentDrive(), 2) << "setting a path does not change the current drive";
    EXPECT_EQ(files(), std::vector<std::string>{"PLAN.TXT"});
}

TEST_F(Lists, DrivesAndFoldersThatCannotBeReadRaiseDosErrors) {
    // The numbers tell the causes apart: 68 for a drive that does not exist, 76 for a missing
    // folder on a drive that does, and 71 for a known drive whose host folder is gone.
    EXPECT_EQ(errorOf([&] { dir().setPath("E:"); }), 68);
    EXPECT_EQ(errorOf([&] { dir().setPath("C:\\NOPE"); }), 76);
    EXPECT_EQ(errorOf([&] { file().setPath("C:\\NOPE\\DEEPER"); }), 76);
    EXPECT_EQ(errorOf([&] { drive().setDrive("q:"); }), 68);
    EXPECT_EQ(dir().path(), "C:\\") << "a refused path leaves the list where it was";
    std::filesystem::remove_all(d_.path());
    EXPECT_EQ(errorOf([&] { dir().setPath("D:\\"); }), 71);
    // The drive is accepted without its colon, and the refusal leaves C: as the current drive.
    EXPECT_EQ(errorOf([&] { drive().setDrive("D"); }), 71);
    EXPECT_EQ(dos_.currentDrive(), 2);
}

// What the user chose in a list and the file system refused goes to the control's error trap,
// with the list still where it was, and the event loop goes on; an error the trap leaves goes
// on as it would without one. A path set by code is never trapped.
TEST_F(Lists, RefusedChoicesOfTheUserGoToTheErrorTrap) {
    // DOCS is deleted while the tree still shows it, so the user can choose an entry that the file
    // system then refuses.
    script()
        .check([&] { std::filesystem::remove_all(c_.path() / "DOCS"); })
        .key(K::Down)
        .key(K::Enter)  // DOCS, gone
        .check([&] {
            EXPECT_EQ(trapped_, std::vector<std::string>{"Dir1 76"});
            EXPECT_EQ(dir().path(), "C:\\");
            EXPECT_EQ(errorOf([&] { dir().setPath("C:\\DOCS"); }), 76);
            EXPECT_EQ(trapped_.size(), 1u) << "a path set by code raises its error";
            std::filesystem::remove_all(d_.path());
        })
        .key(K::Tab)
        .key(K::Tab)
        .event(KeyEvent{.code = K::Down, .alt = true})
        .key(K::Down)
        .key(K::Enter)  // D:, not ready
        .check([&] {
            EXPECT_EQ(trapped_, (std::vector<std::string>{"Dir1 76", "Drive1 71"}));
            EXPECT_EQ(drive().drive(), "C:");
            EXPECT_EQ(dos_.currentDrive(), 2);
            // Only now does the trap stop taking errors, so the two earlier refusals were taken
            // and the loop reached this point. The next Down, on the closed drive list, picks D:
            // at once without Enter.
            trapsTake_ = false;
        })
        .key(K::Down);  // D: again, and the trap leaves the error
    toolkit_.start("Browser");
    try {
        toolkit_.run();
        // Reached only when the loop ends normally; without it a swallowed error would go
        // unnoticed.
        ADD_FAILURE() << "the error the trap left did not go on";
    } catch (const errors::RuntimeError& error) {
        EXPECT_EQ(error.number(), 71);
    }
    // The third entry shows that the trap is asked even when it then leaves the error.
    EXPECT_EQ(trapped_, (std::vector<std::string>{"Dir1 76", "Drive1 71", "Drive1 71"}));
}

TEST_F(Lists, ListsStartOnTheCurrentDriveAndDirectory) {
    // The window was defined earlier, in the fixture's constructor, so this passes only if the
    // lists ask DOS for drive and directory later than that.
    ASSERT_TRUE(dos_.changeDirectory("D:\\WORK"));
    dos_.selectDrive(3);
    EXPECT_EQ(drive().drive(), "D:");
    EXPECT_EQ(dir().path(), "D:\\WORK");
    EXPECT_EQ(file().path(), "D:\\WORK");
}

// Turkish in ISO-8859-9, a locale whose upper-casing is not DOS's: there toupper makes `i` the
// dotted capital (0xDD), not `I`. Made with localedef into a folder of its own when the system
// has not got it; the C library's character classes are set back when it goes.
class TurkishLocale {
  public:
    // The name is copied into a string because a later setlocale call may overwrite the text that
    // the returned pointer refers to.
    TurkishLocale() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        constexpr const char* kName = "tr_TR.ISO-8859-9";
        if (std::setlocale(LC_CTYPE, kName) == nullptr) {
            const std::string made = (folder_.path() / kName).string();
            const std::string command =
                "localedef -i tr_TR -f ISO-8859-9 '" + made + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                ::setenv("LOCPATH", folder_.path().c_str(), 1);
                // The C library looks in LOCPATH while it loads a locale, so the variable is
                // needed just for this call and is removed right after it. If this fails too, the
                // old locale stays and active() returns false.
                std::setlocale(LC_CTYPE, kName);
                ::unsetenv("LOCPATH");
            }
        }
    }
    ~TurkishLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    // A copy would set the saved locale back a second time, possibly while the first object was
    // still in use.
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    /// Whether the locale is in force with its own upper-casing.
    bool active() const { return std::toupper('i') != 'I'; }

  private:
    std::string saved_;
    test_support::TempFolder folder_;
};

TEST_F(Lists, NamesFollowDosCaseWhateverTheLocale) {
    TurkishLocale turkish;
    if (!turkish.active()) {
        GTEST_SKIP() << "no locale here upper-cases otherwise than DOS";
    }
    c_.file("info.txt");
    c_.file("JOB.TXT");
    file().refresh();
    // With the locale's own upper-casing the i of info.txt would become 0xDD, which is above all
    // the ASCII letters, and the file would come last, after ro.txt.
    EXPECT_EQ(files(), (std::vector<std::string>{"a.bat", "B.DAT", "info.txt", "JOB.TXT", "NOEXT",
                                                 "readme.txt", "ro.txt"}));
    // A typed capital I goes to the entry that starts with a small one.
    script()
        .key(K::Tab)
        .type("I")
        .check([&] { EXPECT_EQ(file().fileName(), "info.txt"); })
        .ctrl(K::F4);
    toolkit_.start("Browser");
    toolkit_.run();
    // A window is found by its name in any case.
    toolkit_.define(WindowDef{.name = "Finder", .width = 20, .height = 5});
    EXPECT_NO_THROW(toolkit_.window("FINDER"));
    EXPECT_TRUE(toolkit_.isLoaded("finder"));
}

}  // namespace
}  // namespace forms
