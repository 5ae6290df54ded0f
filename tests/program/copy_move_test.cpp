// The Copy/Move window's journeys, driven as a user drives them: a double-click (or Enter) on
// a file in the main window's file list opens the window, the destination is opened in its
// directory list with the keys or the mouse, and Copy, Move or Exit is pressed by its access
// key or a click. Each journey is checked on the screen, in the main window's usage log and
// file list, and on the disk, where nothing may change but what the user asked for.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dos/types.h"
#include "forms/combo_box.h"
#include "forms/cp437.h"
#include "forms/dir_list.h"
#include "forms/event.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "frame/window_names.h"
#include "program_fixture.h"

namespace program_test {
namespace {

namespace fs = std::filesystem;
using forms::KeyEvent;
using test_support::readFile;
using test_support::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Screen cells on 80x25, where the windows are centred: the main window's interior starts at
// column 15, row 4 (under its menu bar), the Copy/Move window's at column 29, row 4.
constexpr int kMainDirX = 45;   // inside the main window's Dir1 (column 43 on)
constexpr int kMainDirY = 8;    // its first row
constexpr int kFileListX = 20;  // inside the main window's File1 (column 18 on)
constexpr int kFileListY = 6;   // its first row
constexpr int kDirX = 33;       // inside the Copy/Move window's Dir1 (column 31 on)
constexpr int kDirY = 6;        // its first row
constexpr int kButtonY = 18;    // the middle row of the buttons
constexpr int kCopyX = 33;
constexpr int kMoveX = 39;
constexpr int kExitX = 45;
constexpr int kControlBoxX = 30;  // the mark on the Copy/Move window's top border
constexpr int kControlBoxY = 3;

enum class Operation { Copy, Move };
enum class Driving { Keys, Mouse };

class CopyMoveTest : public HeadlessProgramTest {
  protected:
    forms::ComboBox& usage() {
        return toolkit().control<forms::ComboBox>(frame::kMainWindow, "Usage");
    }
    forms::FileList& fileList() {
        return toolkit().control<forms::FileList>(frame::kMainWindow, "File1");
    }
    std::vector<std::string> usageLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < usage().listCount(); ++i) {
            lines.push_back(usage().list(i));
        }
        return lines;
    }
    std::vector<std::string> listedFiles() {
        std::vector<std::string> names;
        for (int i = 0; i < fileList().listCount(); ++i) {
            names.push_back(fileList().list(i));
        }
        return names;
    }
    std::string screenText() const {
        std::string text;
        for (int y = 0; y < 25; ++y) {
            text += row(y) + "\n";
        }
        return text;
    }

    // --- Script steps, as a user makes them -----------------------------------------------

    /// In the focused list: Home, Down to entry `entry`, and Enter on it.
    void enterEntry(int entry) {
        script().key(KeyEvent::Key::Home);
        for (int i = 0; i < entry; ++i) {
            script().key(KeyEvent::Key::Down);
        }
        script().key(KeyEvent::Key::Enter);
    }

    /// Opens directory `entry` (row of the tree, 0 the root) in the main window's Dir1, which
    /// has the focus at start-up.
    void openMainDirectory(Driving driving, int entry) {
        if (driving == Driving::Keys) {
            enterEntry(entry);
        } else {
            script().doubleClick(kMainDirX, kMainDirY + entry);
        }
    }

    /// Opens the Copy/Move window on entry `entry` of the main window's file list.
    void openOn(Driving driving, int entry) {
        if (driving == Driving::Keys) {
            if (!fileListFocused_) {
                script().key(KeyEvent::Key::Tab);  // Dir1 -> File1
            }
            enterEntry(entry);
        } else {
            script().doubleClick(kFileListX, kFileListY + entry);
        }
        fileListFocused_ = true;
    }

    /// Opens directory `entry` (row of the tree) in the Copy/Move window's Dir1.
    void openDirectory(Driving driving, int entry) {
        if (driving == Driving::Keys) {
            enterEntry(entry);
        } else {
            script().doubleClick(kDirX, kDirY + entry);
        }
    }

    void press(Operation operation, Driving driving) {
        if (driving == Driving::Keys) {
            script().alt(operation == Operation::Copy ? 'c' : 'm');
        } else {
            script().click(operation == Operation::Copy ? kCopyX : kMoveX, kButtonY);
        }
    }

    /// Checks that the error box shows `text` over the main window, then answers OK.
    void expectBox(const std::string& text) {
        script().check([this, text] {
            EXPECT_THAT(screenText(), HasSubstr(text));
            EXPECT_FALSE(toolkit().isLoaded(frame::kCopyMoveWindow))
                << "the box comes after the window is gone";
        });
        script().key(KeyEvent::Key::Enter);
    }

    /// Checks that no box is shown and the Copy/Move window is gone.
    void expectNoBox() {
        script().check([this] {
            EXPECT_THAT(screenText(), Not(HasSubstr("occurred on the")));
            EXPECT_FALSE(toolkit().isLoaded(frame::kCopyMoveWindow));
        });
    }

    /// Checks the usage log's lines at this point.
    void expectUsage(std::vector<std::string> lines) {
        script().check([this, lines] { EXPECT_EQ(usageLines(), lines); });
    }

    /// Presses the main window's Exit and runs the whole script; expects a normal end.
    void exitAndRun() {
        script().alt('x');
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(reportText(), "");
    }

  private:
    bool fileListFocused_ = false;
};

// Host names outside ASCII: the list shows each as the code page's characters (its own
// spelling where it is a valid 8.3 name, else an alias), and a copy keeps the host name byte
// for byte, invalid UTF-8 too.
TEST_F(CopyMoveTest, NamesOutsideAsciiAreShownAsWrittenAndCopiedByteForByte) {
    const std::string latin1 = "caf\xE9.txt";  // not UTF-8
    writeFile(hostC() / "café.txt", "accent");
    writeFile(hostC() / "Übersicht.txt", "overview");
    writeFile(hostC() / "日本.txt", "japan");
    writeFile(hostC() / latin1, "latin-1");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    Disk expected = disk();
    expected.c["DEST/日本.txt"] = contentHash("japan");
    expected.c["DEST/" + latin1] = contentHash("latin-1");
    expected.c["DEST/café.txt"] = contentHash("accent");

    auto shown = [this] {
        std::vector<std::string> names;
        for (const std::string& name : listedFiles()) {
            names.push_back(forms::cp437ToUtf8(name));
        }
        return names;
    };
    script().check([&] {
        EXPECT_THAT(shown(), ElementsAre("CAF_~1.TXT", "café.txt", "__~1.TXT", "ÜBERSI~1.TXT"));
        EXPECT_THAT(screenText(), HasSubstr("café.txt"));
        EXPECT_THAT(screenText(), HasSubstr("ÜBERSI~1.TXT"));
    });
    for (int entry : {0, 1, 2}) {
        openOn(Driving::Keys, entry);
        openDirectory(Driving::Keys, 1);
        press(Operation::Copy, Driving::Keys);
        expectNoBox();
    }
    script().check([this] {
        std::vector<std::string> lines;
        for (const std::string& line : usageLines()) {
            lines.push_back(forms::cp437ToUtf8(line));
        }
        EXPECT_THAT(lines,
                    ElementsAre("CAF_~1.TXT copied to C:\\DEST", "CAFÉ.TXT copied to C:\\DEST",
                                "__~1.TXT copied to C:\\DEST"));
    });
    exitAndRun();

    expectDisk(expected);
}

// --- Copy and Move into another folder ------------------------------------------------------

struct Journey {
    const char* title;
    Operation operation;
    Driving driving;
    int mainDirectory;   ///< row of the source folder in the main window's Dir1 (0: the root)
    const char* source;  ///< its host folder, relative to C:'s ("" for the root)
    const char* file;
    int fileEntry;             ///< the file's entry in the main window's file list
    int destinationDirectory;  ///< row of the destination in the Copy/Move Dir1 (0: stays)
    const char* destination;   ///< its host folder
    const char* usageLine;
};

void PrintTo(const Journey& journey, std::ostream* out) { *out << journey.title; }

class CopyMoveJourney : public CopyMoveTest, public ::testing::WithParamInterface<Journey> {};

// C:\ holds KEEP.DAT and README.TXT, C:\DEST an older file, C:\DOCS LETTER.DOC; the trees
// list the root, then DEST, then DOCS.
TEST_P(CopyMoveJourney, CopiesTheFileWithItsDateAndLogsIt) {
    const Journey& journey = GetParam();
    writeFile(hostC() / "KEEP.DAT", "stays as it is");
    writeFile(hostC() / "README.TXT", "read me\r\nsecond line\r\n");
    writeFile(hostC() / "DEST" / "OLD.TXT", "an older file");
    writeFile(hostC() / "DOCS" / "LETTER.DOC", std::string(10000, 'L') + "end");
    writeFile(hostD() / "OTHER.TXT", "on the other drive");
    const fs::path sourceFile = hostC() / journey.source / journey.file;
    test_support::setLocalTime(sourceFile, 2019, 5, 4, 10, 20, 30);
    const std::string bytes = readFile(sourceFile);
    const auto sourceTime = fs::last_write_time(sourceFile);
    const fs::path copyFile = hostC() / journey.destination / journey.file;

    Disk expected = disk();
    expected.c[(fs::path(journey.destination) / journey.file).string()] = contentHash(bytes);
    if (journey.operation == Operation::Move) {
        expected.c.erase((fs::path(journey.source) / journey.file).string());
    }

    if (journey.mainDirectory != 0) {
        openMainDirectory(journey.driving, journey.mainDirectory);
    }
    openOn(journey.driving, journey.fileEntry);
    script().check([this, &journey] {
        // Centred on 80x25 at load, with the file's name in the label.
        auto& window = toolkit().window(frame::kCopyMoveWindow);
        EXPECT_EQ(window.left(), 28);
        EXPECT_EQ(window.top(), 3);
        EXPECT_EQ(window.control<forms::Label>("Label1").caption(), journey.file);
        EXPECT_THAT(row(5), HasSubstr(journey.file));
    });
    if (journey.destinationDirectory != 0) {
        openDirectory(journey.driving, journey.destinationDirectory);
    }
    press(journey.operation, journey.driving);
    expectNoBox();
    expectUsage({journey.usageLine});
    script().check([this, &journey] {
        if (journey.operation == Operation::Move) {
            EXPECT_THAT(listedFiles(), Not(::testing::Contains(journey.file)));
        } else {
            EXPECT_THAT(listedFiles(), ::testing::Contains(journey.file));
        }
    });
    exitAndRun();

    EXPECT_EQ(readFile(copyFile), bytes);
    EXPECT_EQ(fs::last_write_time(copyFile), sourceTime);
    EXPECT_EQ(fs::exists(sourceFile), journey.operation == Operation::Copy);
    expectDisk(expected);
}

INSTANTIATE_TEST_SUITE_P(
    IntoAnotherFolder, CopyMoveJourney,
    ::testing::Values(Journey{"CopyFromTheRootWithKeys", Operation::Copy, Driving::Keys, 0, "",
                              "README.TXT", 1, 1, "DEST", "README.TXT copied to C:\\DEST"},
                      Journey{"MoveFromTheRootWithTheMouse", Operation::Move, Driving::Mouse, 0, "",
                              "README.TXT", 1, 1, "DEST", "README.TXT moved to C:\\DEST"},
                      Journey{"CopyIntoTheRootWithTheMouse", Operation::Copy, Driving::Mouse, 2,
                              "DOCS", "LETTER.DOC", 0, 0, "", "LETTER.DOC copied to C:\\"},
                      Journey{"MoveBetweenFoldersWithKeys", Operation::Move, Driving::Keys, 2,
                              "DOCS", "LETTER.DOC", 0, 1, "DEST", "LETTER.DOC moved to C:\\DEST"}),
    [](const auto& info) { return std::string(info.param.title); });

// A file with holes shorter than the layer's write-behind (4 KiB of data, a hole of 4 KiB,
// 1 MiB of data, a hole up to 4 MiB): its Copy has every byte and keeps the holes, and its
// Move deletes the source only with a copy that holds every byte.
TEST_F(CopyMoveTest, AFileWithHolesIsCopiedWholeWithItsHolesAndMovedWhole) {
    const fs::path sourceFile = hostC() / "SPARSE.DAT";
    {
        std::string data(std::size_t{1} << 20, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>('a' + (i / 7) % 26);
        }
        const int fd = ::open(sourceFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, data.data(), 4096, 0), 4096);
        ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 8192), ssize_t(data.size()));
        ASSERT_EQ(::ftruncate(fd, 4 << 20), 0);
        ::close(fd);
    }
    fs::create_directories(hostC() / "DEST");
    fs::create_directories(hostC() / "MOVED");
    auto allocated = [](const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return static_cast<std::uint64_t>(st.st_blocks) * 512;
    };
    const std::string bytes = readFile(sourceFile);
    const std::uint64_t storage = allocated(sourceFile);
    ASSERT_LT(storage, bytes.size() / 2);  // the holes are holes

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);  // the tree: the root, DEST, MOVED
    press(Operation::Copy, Driving::Keys);
    expectNoBox();
    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 2);
    press(Operation::Move, Driving::Keys);
    expectNoBox();
    expectUsage({"SPARSE.DAT copied to C:\\DEST", "SPARSE.DAT moved to C:\\MOVED"});
    exitAndRun();

    const fs::path copy = hostC() / "DEST" / "SPARSE.DAT";
    EXPECT_TRUE(readFile(copy) == bytes) << "the Copy differs from the file";
    EXPECT_LE(allocated(copy), storage * 5 / 4 + 64 * 1024);
    EXPECT_FALSE(fs::exists(sourceFile));
    EXPECT_TRUE(readFile(hostC() / "MOVED" / "SPARSE.DAT") == bytes)
        << "the Move deleted its source for a copy that differs from it";
}

// The usage log on the screen: its list, opened from the keyboard, shows both lines in order.
TEST_F(CopyMoveTest, UsageLogListsEveryOperationInOrder) {
    writeFile(hostC() / "A.TXT", "first");
    writeFile(hostC() / "B.TXT", "second");
    writeFile(hostC() / "DEST" / ".keep", "");
    const Disk before = disk();

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    press(Operation::Copy, Driving::Keys);
    openOn(Driving::Keys, 1);
    openDirectory(Driving::Keys, 1);
    press(Operation::Move, Driving::Keys);
    // File1 -> Drive1 -> Combo1 -> Usage, then its list.
    for (int i = 0; i < 3; ++i) {
        script().key(KeyEvent::Key::Tab);
    }
    script().event(KeyEvent{.code = KeyEvent::Key::Down, .alt = true});
    script().check([this] {
        const std::string text = screenText();
        const auto copied = text.find("A.TXT copied to C:\\DEST");
        const auto moved = text.find("B.TXT moved to C:\\DEST");
        EXPECT_NE(copied, std::string::npos) << text;
        EXPECT_NE(moved, std::string::npos) << text;
        EXPECT_LT(copied, moved);
    });
    script().key(KeyEvent::Key::Esc);
    exitAndRun();

    Disk expected = before;
    expected.c["DEST/A.TXT"] = contentHash("first");
    expected.c["DEST/B.TXT"] = contentHash("second");
    expected.c.erase("B.TXT");
    expectDisk(expected);
}

// A name the file list shows in lower case is logged in upper case, as is the folder.
TEST_F(CopyMoveTest, LowerCaseNamesAreLoggedInUpperCase) {
    writeFile(hostC() / "note.txt", "lower-case name");
    writeFile(hostC() / "dest" / "other.txt", "already there");
    Disk expected = disk();
    expected.c.erase("note.txt");
    expected.c["dest/note.txt"] = contentHash("lower-case name");

    openOn(Driving::Mouse, 0);
    openDirectory(Driving::Mouse, 1);
    press(Operation::Move, Driving::Mouse);
    expectNoBox();
    expectUsage({"NOTE.TXT moved to C:\\DEST"});
    script().check([this] { EXPECT_EQ(listedFiles(), std::vector<std::string>{}); });
    exitAndRun();

    expectDisk(expected);  // the copy keeps the host name's case
}

// --- Failures of the copy -------------------------------------------------------------------

struct Refusal {
    const char* title;
    Operation operation;
    const char* usageLine;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.title; }

class CopyMoveRefusal : public CopyMoveTest, public ::testing::WithParamInterface<Refusal> {};

// With the Copy/Move window's Dir1 left at the main window's own folder, the file would be
// copied onto itself: the copy refuses, the line is logged, and Move deletes nothing.
TEST_P(CopyMoveRefusal, IntoTheSourceFolderItself) {
    writeFile(hostC() / "KEEP.DAT", "stays");
    writeFile(hostC() / "README.TXT", "must survive");
    const Disk before = disk();

    openOn(Driving::Keys, 1);
    press(GetParam().operation, Driving::Keys);
    expectBox("Error 70 occurred on the source drive or path.");
    expectUsage({std::string("README.TXT ") + GetParam().usageLine + " C:\\"});
    script().check([this] { EXPECT_THAT(listedFiles(), ElementsAre("KEEP.DAT", "README.TXT")); });
    exitAndRun();

    expectDisk(before);
}

// The destination is the source folder under another name (a link to it): the same file
// through two paths. The copy refuses it as well, and Move leaves the source in place.
TEST_P(CopyMoveRefusal, IntoTheSourceFolderThroughALink) {
    writeFile(hostC() / "SRC" / "README.TXT", "must survive");
    writeFile(hostC() / "SRC" / "KEEP.DAT", "stays");
    fs::create_directory_symlink(hostC() / "SRC", hostC() / "ALIAS");
    const Disk before = disk();

    openMainDirectory(Driving::Keys, 2);  // root, ALIAS, SRC
    openOn(Driving::Keys, 1);
    openDirectory(Driving::Keys, 1);  // ALIAS
    press(GetParam().operation, Driving::Keys);
    expectBox("Error 70 occurred on the source drive or path.");
    expectUsage({std::string("README.TXT ") + GetParam().usageLine + " C:\\ALIAS"});
    script().check([this] { EXPECT_THAT(listedFiles(), ElementsAre("KEEP.DAT", "README.TXT")); });
    exitAndRun();

    expectDisk(before);
    EXPECT_EQ(readFile(hostC() / "SRC" / "README.TXT"), "must survive");
}

// The file goes between the listing and the copy: the copy finds nothing, the line is still
// logged, and Move tries no delete (which would end the program).
TEST_P(CopyMoveRefusal, SourceRemovedAfterTheListing) {
    writeFile(hostC() / "KEEP.DAT", "stays");
    writeFile(hostC() / "README.TXT", "goes behind the program's back");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");

    openOn(Driving::Mouse, 1);
    script().check([this] { fs::remove(hostC() / "README.TXT"); });
    openDirectory(Driving::Mouse, 1);
    const Disk expected = [this] {
        Disk d = disk();
        d.c.erase("README.TXT");
        return d;
    }();
    press(GetParam().operation, Driving::Mouse);
    expectBox("Error 53 occurred on the source drive or path.");
    expectUsage({std::string("README.TXT ") + GetParam().usageLine + " C:\\DEST"});
    exitAndRun();

    expectDisk(expected);
}

// A listed alias whose file another program renamed away while a newcomer that would have
// taken the same alias appeared: the name on the screen still means the file that is gone,
// so the copy finds nothing and nothing on the disk changes.
TEST_P(CopyMoveRefusal, ListedAliasOfAFileRenamedAwayNeverMeansTheNewcomer) {
    writeFile(hostC() / "KEEP.DAT", "stays");
    writeFile(hostC() / "Report one.txt", "the listed file");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    script().check([this] { EXPECT_THAT(listedFiles(), ElementsAre("KEEP.DAT", "REPORT~1.TXT")); });

    openOn(Driving::Keys, 1);
    script().check([this] {
        fs::rename(hostC() / "Report one.txt", hostC() / "Renamed.dat");
        writeFile(hostC() / "Report two.txt", "the newcomer");
    });
    openDirectory(Driving::Keys, 1);
    Disk expected;
    script().check([&] { expected = disk(); });
    press(GetParam().operation, Driving::Keys);
    expectBox("Error 53 occurred on the source drive or path.");
    expectUsage({std::string("REPORT~1.TXT ") + GetParam().usageLine + " C:\\DEST"});
    exitAndRun();

    expectDisk(expected);
    EXPECT_EQ(readFile(hostC() / "Report two.txt"), "the newcomer");
    EXPECT_FALSE(fs::exists(hostC() / "DEST" / "Report two.txt"));
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, CopyMoveRefusal,
                         ::testing::Values(Refusal{"Copy", Operation::Copy, "not copied to"},
                                           Refusal{"Move", Operation::Move, "not moved to"}),
                         [](const auto& info) { return std::string(info.param.title); });

// The destination folder goes after it was opened: the copy cannot create the file there
// (the one-file copy's failures count for the source side), and Move deletes nothing.
TEST_F(CopyMoveTest, MoveIntoARemovedFolderKeepsTheSource) {
    writeFile(hostC() / "README.TXT", "not moved");
    fs::create_directories(hostC() / "DEST");

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    script().check([this] { fs::remove(hostC() / "DEST"); });
    const Disk expected = disk();
    press(Operation::Move, Driving::Keys);
    expectBox("Error 76 occurred on the destination drive or path.");
    expectUsage({"README.TXT not moved to C:\\DEST"});
    script().check([this] { EXPECT_EQ(listedFiles(), std::vector<std::string>{"README.TXT"}); });
    exitAndRun();

    expectDisk(expected);
}

// The destination's name cannot be qualified (the drive fails the request): the box names the
// destination side.
TEST_F(CopyMoveTest, DestinationNameFailureNamesTheDestinationSide) {
    writeFile(hostC() / "README.TXT", "not moved");
    fs::create_directories(hostC() / "DEST");
    const Disk before = disk();

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    script().check([this] {
        // The copy qualifies the source's name, then the destination's.
        dos().injectFault(dos::Fault{.function = dos::Function::Qualify,
                                     .nth = 2,
                                     .kind = dos::Fault::Kind::DosError,
                                     .code = 3});
    });
    press(Operation::Move, Driving::Keys);
    expectBox("Error 76 occurred on the destination drive or path.");
    expectUsage({"README.TXT not moved to C:\\DEST"});
    exitAndRun();

    expectDisk(before);
}

// A copy that stops on a full disk reports it; Move then leaves the source where it was, and
// no partial copy remains.
TEST_F(CopyMoveTest, MoveWhoseCopyFailsKeepsTheSource) {
    writeFile(hostC() / "BIG.DAT", std::string(20000, 'B'));
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    const Disk before = disk();
    moveByCopying();
    dos().injectFault(dos::Fault{.function = dos::Function::Write,
                                 .nth = 2,
                                 .kind = dos::Fault::Kind::ShortWrite,
                                 .bytesStored = 100});

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    press(Operation::Move, Driving::Keys);
    expectBox("Error 61 occurred on the destination drive or path.");
    expectUsage({"BIG.DAT not moved to C:\\DEST"});
    script().check([this] { EXPECT_THAT(listedFiles(), ElementsAre("BIG.DAT")); });
    exitAndRun();

    expectDisk(before);
}

// A Move whose delete is refused made a copy: the box shows the delete's message after the
// window is gone, the usage log says the file was copied, the copy stays and so does the
// source, and the program goes on.
struct RefusedDelete {
    const char* title;
    std::function<void(dos::Dos&)> refuse;  ///< before Move is pressed
    const char* message;
};

void PrintTo(const RefusedDelete& refused, std::ostream* out) { *out << refused.title; }

class CopyMoveRefusedDelete : public CopyMoveTest,
                              public ::testing::WithParamInterface<RefusedDelete> {};

TEST_P(CopyMoveRefusedDelete, LeavesTheSourceBesideItsCopyAndLogsACopy) {
    writeFile(hostC() / "KEEP.DAT", "stays");
    writeFile(hostC() / "LOCKED.TXT", "the source");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    test_support::makeReadOnly(hostC() / "LOCKED.TXT");
    Disk expected = disk();
    expected.c["DEST/LOCKED.TXT"] = contentHash("the source");

    openOn(Driving::Keys, 1);
    openDirectory(Driving::Keys, 1);
    script().check([this] { GetParam().refuse(dos()); });
    press(Operation::Move, Driving::Keys);
    expectBox(GetParam().message);
    expectUsage({"LOCKED.TXT copied to C:\\DEST"});
    script().check([this] { EXPECT_THAT(listedFiles(), ElementsAre("KEEP.DAT", "LOCKED.TXT")); });
    exitAndRun();

    expectDisk(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CopyMoveRefusedDelete,
    ::testing::Values(RefusedDelete{"ReadOnlySource", [](dos::Dos&) {}, "Path/File access error"},
                      // The source goes missing between the copy and the delete.
                      RefusedDelete{"SourceGone",
                                    [](dos::Dos& dos) {
                                        dos.injectFault(
                                            dos::Fault{.function = dos::Function::Delete,
                                                       .kind = dos::Fault::Kind::DosError,
                                                       .code = dos::err::kFileNotFound});
                                    },
                                    "File not found"}),
    [](const auto& info) { return std::string(info.param.title); });

// Another program renames the source's folder while a Move copies from it: the delete and the
// main window's lists meet the same refusal, which one box says. The copy stays, so does the
// source in the folder's new place, the log says copied, and the lists go up to the root.
TEST_F(CopyMoveTest, SourceFolderRenamedDuringAMoveIsOneBox) {
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    writeFile(hostC() / "SRC" / "README.TXT", "read me");
    Disk expected = disk();
    expected.c["DEST/README.TXT"] = contentHash("read me");
    expected.c["MOVED/README.TXT"] = expected.c.at("SRC/README.TXT");
    expected.c.erase("SRC/README.TXT");

    openMainDirectory(Driving::Keys, 2);  // the root, DEST, SRC
    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    script().check([this] {
        moveByCopying();
        dos().injectFault(
            {.function = dos::Function::PlaceCopy,
             .kind = dos::Fault::Kind::Meanwhile,
             .before = [this] {
                 std::thread([this] { fs::rename(hostC() / "SRC", hostC() / "MOVED"); }).join();
             }});
    });
    press(Operation::Move, Driving::Keys);
    expectBox("Path not found");
    expectUsage({"README.TXT copied to C:\\DEST"});
    script().check([this] {
        EXPECT_THAT(screenText(), Not(HasSubstr("Path not found"))) << "a second box";
        EXPECT_EQ(toolkit().control<forms::DirList>(frame::kMainWindow, "Dir1").path(), "C:\\");
        EXPECT_EQ(listedFiles(), std::vector<std::string>{});
    });
    exitAndRun();

    expectDisk(expected);
}

// --- A Move within one file system renames the file -----------------------------------------

struct RenameCase {
    const char* title;
    int refused;    ///< the errno the host's rename answers (0: it renames)
    bool sameFile;  ///< the file at the destination is the source's inode
};

void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.title; }

class MoveByRename : public CopyMoveTest, public ::testing::WithParamInterface<RenameCase> {};

// C:\README.TXT (mode 0666, a time to the nanosecond) with a second hard link C:\DOCS\ALSO.TXT,
// moved into C:\DEST. Renamed, it is the same file: its inode, its link, its mode. A rename the
// host refuses as across file systems (EXDEV) moves it by a copy and the delete of the source:
// a new file with the bytes, the exact time and the mode (not narrowed by the umask), the link
// apart.
TEST_P(MoveByRename, MovesTheSameFileWhereTheFileSystemRenamesIt) {
    const fs::path source = hostC() / "README.TXT";
    const fs::path link = hostC() / "DOCS" / "ALSO.TXT";
    const fs::path moved = hostC() / "DEST" / "README.TXT";
    writeFile(source, "read me");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    fs::create_directories(link.parent_path());
    fs::create_hard_link(source, link);
    ASSERT_EQ(::chmod(source.c_str(), 0666), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {1'234'567'890, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(source.c_str(), &before), 0);
    if (GetParam().refused != 0) {
        dos().injectHostFault({.call = dos::HostFault::Call::Rename, .error = GetParam().refused});
    }

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);  // C:\, DEST, DOCS
    press(Operation::Move, Driving::Keys);
    expectNoBox();
    expectUsage({"README.TXT moved to C:\\DEST"});
    script().check([this] { EXPECT_THAT(listedFiles(), Not(::testing::Contains("README.TXT"))); });
    exitAndRun();

    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(readFile(moved), "read me");
    EXPECT_EQ(readFile(link), "read me");
    struct stat after {};
    struct stat linked {};
    ASSERT_EQ(::stat(moved.c_str(), &after), 0);
    ASSERT_EQ(::stat(link.c_str(), &linked), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, 1'234'567'890);
    EXPECT_EQ(after.st_mtim.tv_nsec, 123'456'789);
    EXPECT_EQ(after.st_ino == before.st_ino, GetParam().sameFile);
    EXPECT_EQ(linked.st_ino, before.st_ino) << "the other link names the file it named";
    EXPECT_EQ(after.st_nlink, GetParam().sameFile ? 2u : 1u);
    EXPECT_EQ(after.st_mode & 07777, 0666) << "the mode narrowed by the umask";
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveByRename,
                         ::testing::Values(RenameCase{"Renamed", 0, true},
                                           RenameCase{"AcrossFileSystems", EXDEV, false}),
                         [](const auto& info) { return std::string(info.param.title); });

// A name that was free when the Move began and that another program takes just before the
// rename stays the newcomer's: the box and the log of a copy that met it, the source in place.
TEST_F(CopyMoveTest, MoveByRenameKeepsANameTakenMeanwhile) {
    writeFile(hostC() / "README.TXT", "read me");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    Disk expected = disk();
    expected.c["DEST/README.TXT"] = contentHash("the newcomer");
    dos().injectHostFault({.call = dos::HostFault::Call::Rename, .before = [this] {
                               writeFile(hostC() / "DEST" / "README.TXT", "the newcomer");
                           }});

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    press(Operation::Move, Driving::Keys);
    expectBox("README.TXT appeared at the destination while it was copied");
    expectUsage({"README.TXT not moved to C:\\DEST"});
    script().check([this] { EXPECT_THAT(listedFiles(), ElementsAre("README.TXT")); });
    exitAndRun();

    expectDisk(expected);
}

// --- A name another user planted in a shared folder ---------------------------------------------

struct PlantedCase {
    const char* title;
    Operation operation;
    bool link;  ///< the planted entry is a link to that user's file
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.title; }

class CopyMovePlanted : public CopyMoveTest, public ::testing::WithParamInterface<PlantedCase> {};

// Root copies its own 0600 C:\SECRET.TXT into C:\SHARED (anyone may write there, the sticky
// bit set), where another user left a file, or a link to a file of theirs, under the name: it
// is not replaced, so that user never reads root's bytes; a Move keeps its source.
TEST_P(CopyMovePlanted, IsNotReplacedAndTheCopyIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting a file of another user needs root";
    }
    constexpr uid_t kOther = 4321;
    const fs::path shared = hostC() / "SHARED";
    writeFile(hostC() / "SECRET.TXT", "root's secret");
    ASSERT_EQ(::chmod((hostC() / "SECRET.TXT").c_str(), 0600), 0);
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path planted = shared / "SECRET.TXT";
    const fs::path theirs = shared / "THEIRS.TXT";
    writeFile(GetParam().link ? theirs : planted, "planted");
    ASSERT_EQ(::chown((GetParam().link ? theirs : planted).c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod((GetParam().link ? theirs : planted).c_str(), 0666), 0);
    if (GetParam().link) {
        fs::create_symlink("THEIRS.TXT", planted);
        ASSERT_EQ(::lchown(planted.c_str(), kOther, kOther), 0);
    }
    const Disk before = disk();

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);  // C:\, SHARED
    press(GetParam().operation, Driving::Keys);
    expectBox("Error 75 occurred on the destination drive or path.");
    expectUsage({GetParam().operation == Operation::Copy ? "SECRET.TXT not copied to C:\\SHARED"
                                                         : "SECRET.TXT not moved to C:\\SHARED"});
    exitAndRun();

    expectDisk(before);
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(S_ISLNK(st.st_mode), GetParam().link);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), GetParam().link ? 2 : 1)
        << "the copy left something in the shared folder";
}

INSTANTIATE_TEST_SUITE_P(
    SharedFolder, CopyMovePlanted,
    ::testing::Values(PlantedCase{"CopyOverAPlantedFile", Operation::Copy, false},
                      PlantedCase{"CopyOverAPlantedLink", Operation::Copy, true},
                      PlantedCase{"MoveOverAPlantedFile", Operation::Move, false}),
    [](const auto& info) { return std::string(info.param.title); });

// --- Esc stops a long copy ---------------------------------------------------------------------

class CopyMoveStopped : public CopyMoveTest, public ::testing::WithParamInterface<Operation> {};

// Esc while the copy over an older C:\DEST\BIG.DAT runs (a slow source, a few ms a read): the
// copy goes, the older file stays, a Move keeps its source, the log says so, and no box comes.
TEST_P(CopyMoveStopped, EscLeavesEverythingAsItWas) {
    writeFile(hostC() / "BIG.DAT", std::string(400 << 10, 'B'));
    writeFile(hostC() / "DEST" / "BIG.DAT", "an older file");
    const Disk before = disk();
    moveByCopying();
    dos().injectFault(
        {.function = dos::Function::Read,
         .kind = dos::Fault::Kind::Meanwhile,
         .repeat = true,
         .before = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }});

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    press(GetParam(), Driving::Keys);
    script().key(KeyEvent::Key::Esc);
    expectNoBox();
    expectUsage({GetParam() == Operation::Copy ? "BIG.DAT not copied to C:\\DEST"
                                               : "BIG.DAT not moved to C:\\DEST"});
    script().check([this] {
        EXPECT_THAT(screenText(), Not(HasSubstr("appeared at the destination")));
        EXPECT_THAT(listedFiles(), ElementsAre("BIG.DAT"));
    });
    exitAndRun();

    expectDisk(before);
    EXPECT_EQ(std::distance(fs::directory_iterator(hostC() / "DEST"), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, CopyMoveStopped,
                         ::testing::Values(Operation::Copy, Operation::Move), [](const auto& info) {
                             return std::string(info.param == Operation::Copy ? "Copy" : "Move");
                         });

// DOS's current directory, where the window's Dir1 starts, was taken away by another program
// (as File info makes it the folder the main window showed): a box says so, and the window
// opens on the folder's nearest ancestor that is there.
TEST_F(CopyMoveTest, WindowOpensAboveACurrentFolderThatIsGone) {
    writeFile(hostC() / "README.TXT", "read me");
    writeFile(hostC() / "work" / "plans" / "PLAN.TXT", "plan");
    Disk expected;
    script().check([&] {
        ASSERT_FALSE(dos().changeDirectory("C:\\work\\plans").carry);
        fs::rename(hostC() / "work" / "plans", hostC() / "work" / "moved");
        expected = disk();
    });
    openOn(Driving::Keys, 0);
    expectBox("Path not found");
    script().check([this] {
        ASSERT_TRUE(toolkit().isLoaded(frame::kCopyMoveWindow));
        auto& window = toolkit().window(frame::kCopyMoveWindow);
        EXPECT_EQ(window.control<forms::DirList>("Dir1").path(), "C:\\work");
    });
    script().alt('e');
    expectNoBox();
    exitAndRun();
    expectDisk(expected);
}

// A destination folder that the file system refuses is a message over the window, whose Dir1
// stays where it was.
TEST_F(CopyMoveTest, RefusedDestinationFolderIsAMessageAndTheWindowStays) {
    writeFile(hostC() / "README.TXT", "read me");
    writeFile(hostC() / "GONE" / "WAS.TXT", "was");
    Disk expected;

    openOn(Driving::Keys, 0);
    script().check([&] {
        test_support::removeTree(hostC() / "GONE");
        expected = disk();
    });
    openDirectory(Driving::Keys, 1);
    script().check([this] {
        EXPECT_THAT(screenText(), HasSubstr("Path not found"));
        EXPECT_TRUE(toolkit().isLoaded(frame::kCopyMoveWindow));
    });
    script().key(KeyEvent::Key::Enter).check([this] {
        EXPECT_THAT(screenText(), Not(HasSubstr("Path not found")));
        auto& window = toolkit().window(frame::kCopyMoveWindow);
        EXPECT_EQ(window.control<forms::DirList>("Dir1").path(), "C:\\");
    });
    script().alt('e');
    expectNoBox();
    expectUsage({});
    exitAndRun();

    expectDisk(expected);
}

// Error 5 of the copy buffer (too little free string memory for it) is no refusal: it ends
// the program through the default report, and nothing is copied.
TEST_F(CopyMoveTest, CopyBufferErrorEndsInTheReport) {
    writeFile(hostC() / "README.TXT", "stays");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    const Disk before = disk();
    dos().setFreeStringMemory(100);

    openOn(Driving::Keys, 0);
    openDirectory(Driving::Keys, 1);
    press(Operation::Move, Driving::Keys);
    EXPECT_EQ(run(), 255);

    EXPECT_EQ(reportText().rfind("\nIllegal function call in module ", 0), 0u) << reportText();
    expectDisk(before);
}

// --- Leaving without copying ----------------------------------------------------------------

struct Closing {
    const char* title;
    std::function<void(forms::Script&)> close;
};

void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.title; }

class CopyMoveClosing : public CopyMoveTest, public ::testing::WithParamInterface<Closing> {};

// Exit, or closing from the control box, changes nothing and logs nothing; the next opening
// loads the window afresh, on the new file and with Dir1 back where a new list starts.
TEST_P(CopyMoveClosing, ChangesNothingAndTheNextOpeningStartsAfresh) {
    writeFile(hostC() / "KEEP.DAT", "stays");
    writeFile(hostC() / "README.TXT", "stays too");
    writeFile(hostC() / "DEST" / "OLD.TXT", "old");
    const Disk before = disk();

    openOn(Driving::Mouse, 1);
    openDirectory(Driving::Mouse, 1);
    GetParam().close(script());
    expectNoBox();
    expectUsage({});
    openOn(Driving::Mouse, 0);
    script().check([this] {
        auto& window = toolkit().window(frame::kCopyMoveWindow);
        EXPECT_EQ(window.control<forms::Label>("Label1").caption(), "KEEP.DAT");
        EXPECT_EQ(window.control<forms::DirList>("Dir1").path(), "C:\\");
    });
    script().alt('e');
    expectNoBox();
    expectUsage({});
    exitAndRun();

    expectDisk(before);
}

INSTANTIATE_TEST_SUITE_P(
    ExitAndControlBox, CopyMoveClosing,
    ::testing::Values(Closing{"ExitByAccessKey", [](forms::Script& s) { s.alt('e'); }},
                      Closing{"ExitByClick", [](forms::Script& s) { s.click(kExitX, kButtonY); }},
                      Closing{"ControlBoxByCtrlF4",
                              [](forms::Script& s) { s.ctrl(KeyEvent::Key::F4); }},
                      Closing{"ControlBoxByClick",
                              [](forms::Script& s) { s.click(kControlBoxX, kControlBoxY); }}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace program_test
