// What Copy and Move do when the disk, the folders or DOS fail them: one journey per fault,
// made as a user makes it (the source file opened from the main window's file list, the
// destination opened in the Copy/Move window's directory list, Copy or Move pressed), with
// the fault raised by the DOS layer where the host cannot make it. Every journey is checked
// on the error box, the usage log, the exit code and both drives, where nothing may change
// but what the journey asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dos/file_stream.h"
#include "dos/types.h"
#include "forms/combo_box.h"
#include "forms/event.h"
#include "forms/file_list.h"
#include "forms/label.h"
#include "frame/window_names.h"
#include "program_fixture.h"

namespace program_test {
namespace {

namespace fs = std::filesystem;
using forms::KeyEvent;
using test_support::writeFile;

enum class Operation { Copy, Move };

// A file longer than the copy's 4096-byte buffer, so that a fault can fall inside it; its
// bytes differ from one buffer-full to the next.
std::string bigFile() {
    std::string bytes;
    for (int i = 0; bytes.size() < 20000; ++i) {
        bytes += "block " + std::to_string(i) + ";";
    }
    return bytes;
}

const std::string kBig = bigFile();
const std::string kOld = "an older file";
constexpr std::size_t kBufferSize = 4096;  // the copy's buffer with plenty of free memory

// A FIFO, a socket and a link to nothing: host entries that are no DOS file.
void makeSpecialEntries(const fs::path& folder) {
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "PIPE").c_str(), 0644), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "SOCKET").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(socket);
    ASSERT_EQ(bound, 0);
    fs::create_symlink(folder / "GONE.TXT", folder / "DANGLING");
}

// One journey and what it must leave.
struct Row {
    const char* title;
    Operation operation;
    /// The host files of C: before the run.
    std::function<void(const fs::path& c)> prepare;
    /// Directories opened, one after another, in the main window's Dir1 (rows of its tree).
    std::vector<int> sourceFolder;
    /// The file's entry in the main window's file list, and the name it shows.
    int fileEntry;
    const char* file;
    /// Directories opened, one after another, in the Copy/Move window's Dir1.
    std::vector<int> destination;
    /// Made just before Copy or Move is pressed: a fault planned in the DOS layer, or a change
    /// behind the program's back.
    std::function<void(dos::Dos&, const fs::path& c)> beforePress;
    /// The error box's text; empty when no box may come.
    const char* box;
    const char* usageLine;
    /// What the drives hold afterwards, from what they held before the run.
    std::function<void(Disk&)> change;
    /// The main window's file list when the window is opened; empty: not checked.
    std::vector<std::string> listed = {};
    /// Checks of the host afterwards that a fingerprint cannot make.
    std::function<void(const fs::path& c)> afterRun = nullptr;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.title; }

// The usual layout: the file in C:\, C:\DEST holding an older file (the tree: C:\, DEST).
std::function<void(const fs::path&)> fileAndDest(std::string name, std::string bytes) {
    return [name, bytes](const fs::path& c) {
        writeFile(c / name, bytes);
        writeFile(c / "DEST" / "OLD.TXT", kOld);
    };
}

// The fault plan: one fault, and the DOS version 30h reports.
std::function<void(dos::Dos&, const fs::path&)> fault(dos::Fault planned,
                                                      dos::Version version = {}) {
    return [planned, version](dos::Dos& dos, const fs::path&) {
        dos.setVersion(version);
        dos.injectFault(planned);
    };
}

void nothingMore(dos::Dos&, const fs::path&) {}

void unchanged(Disk&) {}

// The drives after a copy of `bytes` that arrived as `path` on C:.
std::function<void(Disk&)> arrives(std::string path, std::string bytes) {
    return [path, bytes](Disk& disk) { disk.c[path] = contentHash(bytes); };
}

// The drives after a move from `from` to `to` on C:.
std::function<void(Disk&)> moves(std::string from, std::string to) {
    return [from, to](Disk& disk) {
        disk.c[to] = disk.c.at(from);
        disk.c.erase(from);
    };
}

dos::Fault shortWrite(unsigned nth, std::uint16_t stored) {
    return {.function = dos::Function::Write,
            .nth = nth,
            .kind = dos::Fault::Kind::ShortWrite,
            .bytesStored = stored};
}

dos::Fault critical(dos::Function function, unsigned nth, std::uint16_t code,
                    std::uint16_t extended = 0) {
    return {.function = function,
            .nth = nth,
            .kind = dos::Fault::Kind::Critical,
            .code = code,
            .extended = extended};
}

// A fault of the host calls under the file buffers: the first `call` fails with `error`.
std::function<void(dos::Dos&, const fs::path&)> hostFault(dos::HostFault::Call call, int error) {
    return [call, error](dos::Dos& dos, const fs::path&) {
        dos.injectHostFault({.call = call, .error = error});
    };
}

// Another program at work on C: while the `nth` request of `function` waits: it runs in a
// thread of its own, and the request goes on once it is done.
std::function<void(dos::Dos&, const fs::path&)> meanwhile(
    dos::Function function, unsigned nth, std::function<void(const fs::path&)> change) {
    return [function, nth, change](dos::Dos& dos, const fs::path& c) {
        dos.injectFault({.function = function,
                         .nth = nth,
                         .kind = dos::Fault::Kind::Meanwhile,
                         .before = [change, c] { std::thread(change, c).join(); }});
    };
}

// The process's file-size limit (ulimit -f), in bytes.
void limitFileSize(rlim_t bytes) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

const std::string kNewVersion = "the version another program saved";

constexpr dos::Version kDos2{2, 11};

// C:\DEST\BIG.DAT, free when the copy begins, made by another program before the copy takes it.
Row nameTakenMeanwhile(const char* title, Operation operation) {
    return {.title = title,
            .operation = operation,
            .prepare = fileAndDest("BIG.DAT", kBig),
            .sourceFolder = {},
            .fileEntry = 0,
            .file = "BIG.DAT",
            .destination = {1},
            .beforePress = meanwhile(
                dos::Function::PlaceCopy, 1,
                [](const fs::path& c) { writeFile(c / "DEST" / "BIG.DAT", kNewVersion); }),
            .box =
                "BIG.DAT appeared at the destination while it was copied; the copy was not "
                "put in its place.",
            .usageLine = operation == Operation::Copy ? "BIG.DAT not copied to C:\\DEST"
                                                      : "BIG.DAT not moved to C:\\DEST",
            .change = arrives("DEST/BIG.DAT", kNewVersion)};
}

const char* const kSharing = "Error 86 occurred on the source drive or path.";
const char* const kLock = "Error 85 occurred on the source drive or path.";
const char* const kTableValue = "Error 127 occurred on the source drive or path.";

// clang-format off
const Row kRows[] = {
    // --- The disk fills up: no partial copy remains, a Move keeps its source.
    {.title = "DiskFullOnTheFirstWriteOfACopy", .operation = Operation::Copy,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault(shortWrite(1, 0)),
     .box = "Error 61 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not copied to C:\\DEST",
     .change = unchanged},
    {.title = "DiskFullInTheMiddleOfAMove", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault(shortWrite(3, 1000)),
     .box = "Error 61 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged},

    // --- The source cannot be read: whether DOS refuses the read or raises a critical error,
    // no partial copy remains.
    {.title = "CriticalReadFaultDuringACopy", .operation = Operation::Copy,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::Read, 2, dos::critical::kReadFault)),
     .box = "Error 57 occurred on the source drive or path.",
     .usageLine = "BIG.DAT not copied to C:\\DEST",
     .change = unchanged},
    {.title = "RefusedReadDuringAMove", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault({.function = dos::Function::Read, .nth = 2,
                           .kind = dos::Fault::Kind::DosError, .code = dos::err::kAccessDenied}),
     .box = "Error 75 occurred on the source drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged},

    // A write fault when the destination is closed (flushed) after the last write: the copy
    // cannot be trusted, so it goes and the Move keeps its source.
    {.title = "WriteFaultFinishingTheCopyOfAMove", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::PlaceCopy, 1, dos::critical::kWriteFault)),
     .box = "Error 25 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged},

    // --- The destination refuses the file.
    {.title = "WriteProtectedDestinationOnAMove", .operation = Operation::Move,
     .prepare = fileAndDest("README.TXT", "read me"),
     .sourceFolder = {}, .fileEntry = 0, .file = "README.TXT", .destination = {1},
     .beforePress = fault(critical(dos::Function::CreateCopy, 1, dos::critical::kWriteProtected)),
     .box = "Error 70 occurred on the destination drive or path.",
     .usageLine = "README.TXT not moved to C:\\DEST",
     .change = unchanged},
    {.title = "ReadOnlyFileOfTheSameNameInTheDestination", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "README.TXT", "the new text");
         writeFile(c / "DEST" / "README.TXT", "the old text, kept");
         test_support::makeReadOnly(c / "DEST" / "README.TXT");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "README.TXT", .destination = {1},
     .beforePress = nothingMore,
     .box = "Error 87 occurred on the destination drive or path.",
     .usageLine = "README.TXT not copied to C:\\DEST",
     .change = unchanged},

    // --- Folders change behind the program's back.
    {.title = "SourceRemovedBetweenTheListingAndTheCopy", .operation = Operation::Copy,
     .prepare = fileAndDest("README.TXT", "goes before the copy"),
     .sourceFolder = {}, .fileEntry = 0, .file = "README.TXT", .destination = {1},
     .beforePress = [](dos::Dos&, const fs::path& c) { fs::remove(c / "README.TXT"); },
     .box = "Error 53 occurred on the source drive or path.",
     .usageLine = "README.TXT not copied to C:\\DEST",
     .change = [](Disk& disk) { disk.c.erase("README.TXT"); }},
    {.title = "DestinationRemovedWhileTheWindowIsOpen", .operation = Operation::Copy,
     .prepare = fileAndDest("README.TXT", "stays where it is"),
     .sourceFolder = {}, .fileEntry = 0, .file = "README.TXT", .destination = {1},
     .beforePress = [](dos::Dos&, const fs::path& c) { fs::remove_all(c / "DEST"); },
     .box = "Error 76 occurred on the destination drive or path.",
     .usageLine = "README.TXT not copied to C:\\DEST",
     .change = [](Disk& disk) { disk.c.erase("DEST/OLD.TXT"); }},

    // --- The same file under two names: refused, nothing lost, a Move deletes nothing.
    {.title = "DestinationIsTheSourceFolderThroughARelativeLink", .operation = Operation::Move,
     .prepare = [](const fs::path& c) {
         writeFile(c / "SRC" / "KEEP.DAT", "stays");
         writeFile(c / "SRC" / "README.TXT", "must survive");
         fs::create_directories(c / "DEST");
         fs::create_directory_symlink("../SRC", c / "DEST" / "INSRC");
     },
     // The trees: C:\, DEST, SRC in the main window and C:\, DEST, INSRC in Copy/Move.
     .sourceFolder = {2}, .fileEntry = 1, .file = "README.TXT", .destination = {1, 2},
     .beforePress = nothingMore,
     .box = "Error 70 occurred on the source drive or path.",
     .usageLine = "README.TXT not moved to C:\\DEST\\INSRC",
     .change = unchanged},
    {.title = "CopyOntoAHardLinkOfTheSource", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "DATA.BIN", "one file, two names");
         fs::create_directories(c / "DEST");
         fs::create_hard_link(c / "DATA.BIN", c / "DEST" / "DATA.BIN");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "DATA.BIN", .destination = {1},
     .beforePress = nothingMore,
     .box = "Error 70 occurred on the source drive or path.",
     .usageLine = "DATA.BIN not copied to C:\\DEST",
     .change = unchanged},
    {.title = "MoveOntoAHardLinkOfTheSource", .operation = Operation::Move,
     .prepare = [](const fs::path& c) {
         writeFile(c / "DATA.BIN", "one file, two names");
         fs::create_directories(c / "DEST");
         fs::create_hard_link(c / "DATA.BIN", c / "DEST" / "DATA.BIN");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "DATA.BIN", .destination = {1},
     .beforePress = nothingMore,
     .box = "Error 70 occurred on the source drive or path.",
     .usageLine = "DATA.BIN not moved to C:\\DEST",
     .change = unchanged},

    {.title = "CopyOntoALinkToTheSourceFile", .operation = Operation::Move,
     .prepare = [](const fs::path& c) {
         writeFile(c / "DATA.BIN", "one file, two names");
         fs::create_directories(c / "DEST");
         fs::create_symlink("../DATA.BIN", c / "DEST" / "DATA.BIN");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "DATA.BIN", .destination = {1},
     .beforePress = nothingMore,
     .box = "Error 70 occurred on the source drive or path.",
     .usageLine = "DATA.BIN not moved to C:\\DEST",
     .change = unchanged},

    // --- Host entries that are no DOS file are not listed; the files beside them copy.
    {.title = "FolderWithAFifoASocketAndADanglingLink", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "SRC" / "A.TXT", "first");
         writeFile(c / "SRC" / "B.TXT", "second");
         makeSpecialEntries(c / "SRC");
         fs::create_directories(c / "DEST");
     },
     .sourceFolder = {2}, .fileEntry = 1, .file = "B.TXT", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "B.TXT copied to C:\\DEST",
     .change = arrives("DEST/B.TXT", "second"),
     .listed = {"A.TXT", "B.TXT"},
     .afterRun = [](const fs::path& c) {
         EXPECT_EQ(fs::symlink_status(c / "SRC" / "PIPE").type(), fs::file_type::fifo);
         EXPECT_EQ(fs::symlink_status(c / "SRC" / "SOCKET").type(), fs::file_type::socket);
         EXPECT_EQ(fs::symlink_status(c / "SRC" / "DANGLING").type(), fs::file_type::symlink);
         EXPECT_EQ(std::distance(fs::directory_iterator(c / "DEST"), fs::directory_iterator()),
                   1);
     }},

    // The same entries in the destination under the file's own name: the create is refused
    // as for a name that holds no file; the FIFO is not opened (no hang) and nothing is
    // written where the link points.
    {.title = "DestinationHoldsAFifoOfTheFilesName", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "PIPE", "not a pipe here");
         makeSpecialEntries(c / "DEST");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "PIPE", .destination = {1},
     .beforePress = nothingMore,
     .box = "Error 67 occurred on the destination drive or path.",
     .usageLine = "PIPE not copied to C:\\DEST",
     .change = unchanged,
     .afterRun = [](const fs::path& c) {
         EXPECT_EQ(fs::symlink_status(c / "DEST" / "PIPE").type(), fs::file_type::fifo);
     }},
    {.title = "DestinationHoldsADanglingLinkOfTheFilesName", .operation = Operation::Move,
     .prepare = [](const fs::path& c) {
         writeFile(c / "DANGLING", "goes nowhere else");
         makeSpecialEntries(c / "DEST");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "DANGLING", .destination = {1},
     .beforePress = nothingMore,
     .box = "Error 67 occurred on the destination drive or path.",
     .usageLine = "DANGLING not moved to C:\\DEST",
     .change = unchanged,
     .afterRun = [](const fs::path& c) {
         EXPECT_EQ(fs::symlink_status(c / "DEST" / "DANGLING").type(), fs::file_type::symlink);
     }},

    // --- Host names are kept: the copy arrives under the source's own name.
    {.title = "CopyOfALongName", .operation = Operation::Copy,
     .prepare = fileAndDest("My Report.docx", "a report"),
     .sourceFolder = {}, .fileEntry = 0, .file = "MYREPO~1.DOC", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "MYREPO~1.DOC copied to C:\\DEST",
     .change = arrives("DEST/My Report.docx", "a report"),
     .listed = {"MYREPO~1.DOC"}},
    {.title = "MoveOfALongMixedCaseName", .operation = Operation::Move,
     .prepare = fileAndDest("Quarterly Plan.Txt", "a plan"),
     .sourceFolder = {}, .fileEntry = 0, .file = "QUARTE~1.TXT", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "QUARTE~1.TXT moved to C:\\DEST",
     .change = moves("Quarterly Plan.Txt", "DEST/Quarterly Plan.Txt"),
     .listed = {"QUARTE~1.TXT"}},
    {.title = "MoveOfAMixedCaseShortName", .operation = Operation::Move,
     .prepare = fileAndDest("ReadMe.Txt", "mixed case"),
     .sourceFolder = {}, .fileEntry = 0, .file = "ReadMe.Txt", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "README.TXT moved to C:\\DEST",
     .change = moves("ReadMe.Txt", "DEST/ReadMe.Txt"),
     .listed = {"ReadMe.Txt"}},
    {.title = "DestinationHoldsAnotherFileOfTheSameAlias", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "My Report.docx", "the new report");
         writeFile(c / "DEST" / "My Report Old.doc", "another file, MYREPO~1.DOC there");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "MYREPO~1.DOC", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "MYREPO~1.DOC copied to C:\\DEST",
     .change = arrives("DEST/My Report.docx", "the new report")},
    // The alias the copy is created under stands for another file in the destination, and
    // the source's own host name is there under an alias of its own: that same-named file
    // takes the copy, the other is left alone.
    {.title = "DestinationHoldsTheSameNameUnderAnotherAlias", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "My Report.docx", "the new report");
         writeFile(c / "DEST" / "My Report!.doc", "another file, MYREPO~1.DOC there");
         writeFile(c / "DEST" / "My Report.docx", "the old report, MYREPO~2.DOC there");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "MYREPO~1.DOC", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "MYREPO~1.DOC copied to C:\\DEST",
     .change = arrives("DEST/My Report.docx", "the new report")},
    // The destination holds the name in other letters: DOS overwrites that file, under its
    // own host name, rather than making a second one.
    {.title = "DestinationHoldsTheNameInOtherLetters", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "README.TXT", "the new text");
         writeFile(c / "DEST" / "readme.txt", "the old text");
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "README.TXT", .destination = {1},
     .beforePress = nothingMore,
     .box = "",
     .usageLine = "README.TXT copied to C:\\DEST",
     .change = arrives("DEST/readme.txt", "the new text")},

    // --- Sharing and lock violations raised as critical errors: their own numbers on DOS 3
    // and later, the critical-error table's value on DOS 2. A lock met by the first read
    // leaves no empty copy behind.
    {.title = "SharingViolationOnDos5", .operation = Operation::Copy,
     .prepare = fileAndDest("SHARED.DAT", "in use"),
     .sourceFolder = {}, .fileEntry = 0, .file = "SHARED.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::Open, 1, dos::critical::kSharingViolation,
                                   dos::err::kSharingViolation)),
     .box = kSharing,
     .usageLine = "SHARED.DAT not copied to C:\\DEST",
     .change = unchanged},
    {.title = "LockViolationOnDos5", .operation = Operation::Move,
     .prepare = fileAndDest("LOCKED.DAT", "locked"),
     .sourceFolder = {}, .fileEntry = 0, .file = "LOCKED.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::Read, 1, dos::critical::kSharingViolation,
                                   dos::err::kLockViolation)),
     .box = kLock,
     .usageLine = "LOCKED.DAT not moved to C:\\DEST",
     .change = unchanged},
    {.title = "SharingViolationOnDos2", .operation = Operation::Move,
     .prepare = fileAndDest("SHARED.DAT", "in use"),
     .sourceFolder = {}, .fileEntry = 0, .file = "SHARED.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::Open, 1, dos::critical::kSharingViolation,
                                   dos::err::kSharingViolation), kDos2),
     .box = kTableValue,
     .usageLine = "SHARED.DAT not moved to C:\\DEST",
     .change = unchanged},
    {.title = "LockViolationOnDos2", .operation = Operation::Copy,
     .prepare = fileAndDest("LOCKED.DAT", "locked"),
     .sourceFolder = {}, .fileEntry = 0, .file = "LOCKED.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::Read, 1, dos::critical::kSharingViolation,
                                   dos::err::kLockViolation), kDos2),
     .box = kTableValue,
     .usageLine = "LOCKED.DAT not copied to C:\\DEST",
     .change = unchanged},

    // --- Another program changes the source while a Move copies it: the delete takes only
    // the very file that was copied, so the source stays, the copy stays, and the log calls
    // it a copy.
    {.title = "SourceSavedAnewWhileAMoveCopiesIt", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = meanwhile(dos::Function::Read, 2, [](const fs::path& c) {
         // An editor's save: a new file, renamed over the old one.
         writeFile(c / "BIG.NEW", kNewVersion);
         fs::rename(c / "BIG.NEW", c / "BIG.DAT");
     }),
     .box = "BIG.DAT changed while it was copied and was not deleted.",
     .usageLine = "BIG.DAT copied to C:\\DEST",
     .change = [](Disk& disk) {
         disk.c["DEST/BIG.DAT"] = contentHash(kBig);
         disk.c["BIG.DAT"] = contentHash(kNewVersion);
     }},
    {.title = "SourceWrittenToWhileAMoveCopiesIt", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = meanwhile(dos::Function::Read, 2, [](const fs::path& c) {
         std::ofstream(c / "BIG.DAT", std::ios::binary | std::ios::app) << kNewVersion;
     }),
     .box = "BIG.DAT changed while it was copied and was not deleted.",
     .usageLine = "BIG.DAT copied to C:\\DEST",
     .change = [](Disk& disk) {
         disk.c["DEST/BIG.DAT"] = contentHash(kBig + kNewVersion);
         disk.c["BIG.DAT"] = contentHash(kBig + kNewVersion);
     }},

    // --- A close that the host fails (a late write error of a network or quota file system)
    // fails the copy: the copy goes and the Move keeps its source.
    {.title = "SyncOfTheCopyMeetsAFullDiskOnAMove", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = hostFault(dos::HostFault::Call::Sync, ENOSPC),
     .box = "Error 61 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged},
    // A Move has its copy on the disk before the source goes; a Copy to a free name does not
    // wait for it.
    {.title = "SyncOfTheCopyFailsOnAMove", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = hostFault(dos::HostFault::Call::Sync, EIO),
     .box = "Error 25 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged},
    {.title = "ACopyToAFreeNameMakesNoSync", .operation = Operation::Copy,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = hostFault(dos::HostFault::Call::Sync, EIO),
     .box = "",
     .usageLine = "BIG.DAT copied to C:\\DEST",
     .change = arrives("DEST/BIG.DAT", kBig)},
    // A copy over a file is on the disk before it takes the name: the old file stays.
    {.title = "SyncOfACopyOverAFileFails", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "BIG.DAT", kBig);
         writeFile(c / "DEST" / "BIG.DAT", kOld);
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = hostFault(dos::HostFault::Call::Sync, EIO),
     .box = "Error 25 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not copied to C:\\DEST",
     .change = unchanged},
    // A free name that another program takes while the copy is made stays the newcomer's.
    nameTakenMeanwhile("NameTakenMeanwhileOnACopy", Operation::Copy),
    nameTakenMeanwhile("NameTakenMeanwhileOnAMove", Operation::Move),
    // A write of the same size whose modification time is put back still changes the file.
    {.title = "SourceRewrittenWithItsTimePutBackWhileAMoveCopiesIt", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = meanwhile(dos::Function::PlaceCopy, 1, [](const fs::path& c) {
         const auto when = fs::last_write_time(c / "BIG.DAT");
         std::string same(kBig.size(), 'x');
         std::fstream(c / "BIG.DAT", std::ios::binary | std::ios::in | std::ios::out) << same;
         fs::last_write_time(c / "BIG.DAT", when);
     }),
     .box = "BIG.DAT changed while it was copied and was not deleted.",
     .usageLine = "BIG.DAT copied to C:\\DEST",
     .change = [](Disk& disk) {
         disk.c["DEST/BIG.DAT"] = contentHash(kBig);
         disk.c["BIG.DAT"] = contentHash(std::string(kBig.size(), 'x'));
     }},

    // --- A failed copy over a file of the same name leaves that file as it was.
    {.title = "DiskFullCopyingOverAnOlderFile", .operation = Operation::Copy,
     .prepare = [](const fs::path& c) {
         writeFile(c / "BIG.DAT", kBig);
         writeFile(c / "DEST" / "BIG.DAT", kOld);
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault(shortWrite(3, 1000)),
     .box = "Error 61 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not copied to C:\\DEST",
     .change = unchanged},
    {.title = "CriticalReadFaultMovingOverAnOlderFile", .operation = Operation::Move,
     .prepare = [](const fs::path& c) {
         writeFile(c / "BIG.DAT", kBig);
         writeFile(c / "DEST" / "BIG.DAT", kOld);
     },
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault(critical(dos::Function::Read, 3, dos::critical::kReadFault)),
     .box = "Error 57 occurred on the source drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged},

    // --- Host limits are errors: a file-size limit is a full disk, a refused date and time
    // of the source is reported and no copy dated otherwise is made.
    {.title = "FileSizeLimitDuringAMove", .operation = Operation::Move,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = [](dos::Dos&, const fs::path&) { limitFileSize(kBig.size() / 2); },
     .box = "Error 61 occurred on the destination drive or path.",
     .usageLine = "BIG.DAT not moved to C:\\DEST",
     .change = unchanged,
     .afterRun = [](const fs::path&) { limitFileSize(RLIM_INFINITY); }},
    {.title = "DateAndTimeOfTheSourceRefused", .operation = Operation::Copy,
     .prepare = fileAndDest("BIG.DAT", kBig),
     .sourceFolder = {}, .fileEntry = 0, .file = "BIG.DAT", .destination = {1},
     .beforePress = fault({.function = dos::Function::FileTime, .nth = 1,
                           .kind = dos::Fault::Kind::DosError, .code = dos::err::kAccessDenied}),
     .box = "Error 75 occurred on the source drive or path.",
     .usageLine = "BIG.DAT not copied to C:\\DEST",
     .change = unchanged},
};
// clang-format on

// A file larger than four of the layer's buffers, so that a fault can fall at a buffer's end
// or inside one.
constexpr std::size_t kLayerBuffer = dos::FileStream::kWriteBehind;
static_assert(dos::FileStream::kReadAhead == kLayerBuffer);

std::string hugeFile() {
    std::string bytes = bigFile();
    while (bytes.size() < 4 * kLayerBuffer + 20000) {
        bytes += bytes.substr(0, 7919);
    }
    return bytes;
}

const std::string kHuge = hugeFile();

// Before the layer fills a reading handle's buffer for the second time (the source's bytes
// past its first buffer-full), `change` is made to the source behind the program's back.
std::function<void(dos::Dos&, const fs::path&)> duringTheReadAhead(
    std::function<void(const fs::path& source)> change) {
    return [change](dos::Dos& dos, const fs::path& c) {
        dos.injectHostFault({.call = dos::HostFault::Call::ReadAhead,
                             .nth = 2,
                             .before = [change, c] { change(c / "BIG.DAT"); }});
    };
}

const std::string kGrown = kHuge + "and then some more";

// The journey of the rows below: C:\BIG.DAT, larger than four of the layer's buffers, copied
// or moved into C:\DEST.
Row bigJourney(const char* title, Operation operation,
               std::function<void(dos::Dos&, const fs::path&)> beforePress, const char* box,
               std::function<void(Disk&)> change,
               std::function<void(const fs::path&)> prepare = fileAndDest("BIG.DAT", kHuge),
               std::function<void(const fs::path&)> afterRun = nullptr) {
    return {.title = title,
            .operation = operation,
            .prepare = std::move(prepare),
            .sourceFolder = {},
            .fileEntry = 0,
            .file = "BIG.DAT",
            .destination = {1},
            .beforePress = std::move(beforePress),
            .box = box,
            // A copy that failed is logged as not made.
            .usageLine = std::string_view(box).starts_with("Error ")
                             ? (operation == Operation::Copy ? "BIG.DAT not copied to C:\\DEST"
                                                             : "BIG.DAT not moved to C:\\DEST")
                             : (operation == Operation::Copy ? "BIG.DAT copied to C:\\DEST"
                                                             : "BIG.DAT moved to C:\\DEST"),
            .change = std::move(change),
            .afterRun = std::move(afterRun)};
}

const char* const kDiskFull = "Error 61 occurred on the destination drive or path.";

// The disk under the layer's write-behind, and its read-ahead.
const Row kBufferRows[] = {
    bigJourney(
        "DiskFullAtABufferBoundaryOfACopy", Operation::Copy,
        [](dos::Dos& dos, const fs::path&) { dos.limitRoom(2 * kLayerBuffer); }, kDiskFull,
        unchanged),
    bigJourney(
        "DiskFullInsideABufferOfAMove", Operation::Move,
        [](dos::Dos& dos, const fs::path&) { dos.limitRoom(2 * kLayerBuffer + 1000); }, kDiskFull,
        unchanged),
    // The host's own full disk at the second write-out, met by the write that finds the
    // buffer full: that write stores nothing, which is the full disk.
    bigJourney(
        "HostDiskFullAtTheWriteOutOfAMove", Operation::Move,
        [](dos::Dos& dos, const fs::path&) {
            dos.injectHostFault(
                {.call = dos::HostFault::Call::WriteOut, .nth = 2, .error = ENOSPC});
        },
        kDiskFull, unchanged),
    // The host fails the second write-out, met by the write that finds the buffer full: the
    // critical write fault on that request; the Move keeps its source and no copy is left.
    bigJourney(
        "HostErrorAtTheWriteOutOfAMove", Operation::Move,
        [](dos::Dos& dos, const fs::path&) {
            dos.injectHostFault({.call = dos::HostFault::Call::WriteOut, .nth = 2, .error = EIO});
        },
        "Error 25 occurred on the destination drive or path.", unchanged),
    // The copy is the source as the layer read it, a buffer-full at a time.
    bigJourney("SourceGrowsDuringTheCopy", Operation::Copy,
               duringTheReadAhead([](const fs::path& p) { writeFile(p, kGrown); }), "",
               [](Disk& disk) {
                   disk.c["BIG.DAT"] = contentHash(kGrown);
                   disk.c["DEST/BIG.DAT"] = contentHash(kGrown);
               }),
    bigJourney("SourceShrinksDuringTheCopy", Operation::Copy,
               duringTheReadAhead([](const fs::path& p) { fs::resize_file(p, 5000); }), "",
               [](Disk& disk) {
                   disk.c["BIG.DAT"] = contentHash(kHuge.substr(0, 5000));
                   disk.c["DEST/BIG.DAT"] = contentHash(kHuge.substr(0, kLayerBuffer));
               }),
    bigJourney("SourceReplacedDuringTheCopy", Operation::Copy,
               duringTheReadAhead([](const fs::path& p) {
                   writeFile(p.parent_path() / "NEW.TMP", "the replacement");
                   fs::rename(p.parent_path() / "NEW.TMP", p);
               }),
               "",
               [](Disk& disk) {
                   disk.c["BIG.DAT"] = contentHash("the replacement");
                   disk.c["DEST/BIG.DAT"] = contentHash(kHuge);
               }),
    // The date and time are set after the last write-out: the copy keeps the source's
    // exact modification time.
    bigJourney(
        "CopyKeepsTheSourcesExactTime", Operation::Copy, nothingMore, "",
        arrives("DEST/BIG.DAT", kHuge),
        [](const fs::path& c) {
            fileAndDest("BIG.DAT", kHuge)(c);
            const timespec times[2] = {{0, UTIME_OMIT}, {1'234'567'890, 987'654'321}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (c / "BIG.DAT").c_str(), times, 0), 0);
        },
        [](const fs::path& c) {
            struct stat st {};
            ASSERT_EQ(::stat((c / "DEST" / "BIG.DAT").c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, 1'234'567'890);
            EXPECT_EQ(st.st_mtim.tv_nsec, 987'654'321);
        }),
};

class FaultMatrix : public HeadlessProgramTest, public ::testing::WithParamInterface<Row> {
  protected:
    forms::FileList& mainFileList() {
        return toolkit().control<forms::FileList>(frame::kMainWindow, "File1");
    }
    std::vector<std::string> usageLines() {
        auto& usage = toolkit().control<forms::ComboBox>(frame::kMainWindow, "Usage");
        std::vector<std::string> lines;
        for (int i = 0; i < usage.listCount(); ++i) {
            lines.push_back(usage.list(i));
        }
        return lines;
    }
    /// The text of the box that reports a failed copy or a kept source, its rows joined by
    /// blanks, without the blank cells and the shade around them; empty when there is none.
    std::string errorBoxLine() const {
        const std::string shade = "\u2591";
        const auto trimmed = [&shade](std::string text) {
            for (bool again = true; again;) {
                again = false;
                if (!text.empty() && text.front() == ' ') {
                    text.erase(0, 1);
                    again = true;
                } else if (text.rfind(shade, 0) == 0) {
                    text.erase(0, shade.size());
                    again = true;
                }
                if (!text.empty() && text.back() == ' ') {
                    text.pop_back();
                    again = true;
                } else if (text.size() >= shade.size() &&
                           text.compare(text.size() - shade.size(), shade.size(), shade) == 0) {
                    text.erase(text.size() - shade.size());
                    again = true;
                }
            }
            return text;
        };
        for (int y = 0; y < 25; ++y) {
            const std::string first = row(y);
            if (first.find("occurred on the") == std::string::npos &&
                first.find("was not deleted") == std::string::npos &&
                first.find("appeared at the") == std::string::npos) {
                continue;
            }
            std::string text = trimmed(first);
            for (int next = y + 1; next < 25; ++next) {
                const std::string more = trimmed(row(next));
                if (more.empty()) {
                    break;
                }
                text += " " + more;
            }
            return text;
        }
        return "";
    }

    /// Opens the directory in row `entry` of the focused directory list's tree.
    void openDirectory(int entry) {
        script().key(KeyEvent::Key::Home);
        for (int i = 0; i < entry; ++i) {
            script().key(KeyEvent::Key::Down);
        }
        script().key(KeyEvent::Key::Enter);
    }
};

TEST_P(FaultMatrix, LeavesTheDrivesAsTheJourneyAsked) {
    const Row& journey = GetParam();
    journey.prepare(hostC());
    writeFile(hostD() / "OTHER.TXT", "on the other drive");
    const Disk before = disk();

    // The main window's Dir1 has the focus at start-up; Tab goes on to File1.
    for (int entry : journey.sourceFolder) {
        openDirectory(entry);
    }
    script().key(KeyEvent::Key::Tab).key(KeyEvent::Key::Home);
    for (int i = 0; i < journey.fileEntry; ++i) {
        script().key(KeyEvent::Key::Down);
    }
    script().key(KeyEvent::Key::Enter);
    script().check([this, &journey] {
        auto& window = toolkit().window(frame::kCopyMoveWindow);
        EXPECT_EQ(window.control<forms::Label>("Label1").caption(), journey.file);
        if (!journey.listed.empty()) {
            std::vector<std::string> names;
            for (int i = 0; i < mainFileList().listCount(); ++i) {
                names.push_back(mainFileList().list(i));
            }
            EXPECT_EQ(names, journey.listed);
        }
    });
    for (int entry : journey.destination) {
        openDirectory(entry);
    }
    script().check([this, &journey] {
        // The matrix's Moves are those that copy, as a Move across file systems does: a
        // rename meets none of its faults.
        if (journey.operation == Operation::Move) {
            moveByCopying();
        }
        journey.beforePress(dos(), hostC());
    });
    script().alt(journey.operation == Operation::Copy ? 'c' : 'm');

    const std::string box = journey.box;
    script().check([this, box] {
        // The box, when there is one, comes after the window is gone.
        EXPECT_FALSE(toolkit().isLoaded(frame::kCopyMoveWindow));
        EXPECT_EQ(errorBoxLine(), box);
    });
    if (!box.empty()) {
        script().key(KeyEvent::Key::Enter);  // OK
    }
    script().check(
        [this, &journey] { EXPECT_EQ(usageLines(), std::vector<std::string>{journey.usageLine}); });
    script().alt('x');

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reportText(), "");
    Disk expected = before;
    journey.change(expected);
    expectDisk(expected);
    if (journey.afterRun) {
        journey.afterRun(hostC());
    }
}

// The search of Move's delete fails (a folder on the way gone, 3): the box gives that
// failure, not "File not found"; the copy stays, so does the source, and the log says so.
TEST_F(FaultMatrix, AFailedSearchInMovesDeleteIsABoxOfItsOwnError) {
    fileAndDest("README.TXT", "read me")(hostC());
    const Disk before = disk();
    script().key(KeyEvent::Key::Tab).key(KeyEvent::Key::Home).key(KeyEvent::Key::Enter);
    openDirectory(1);
    script().check([this] {
        moveByCopying();
        dos().injectFault({.function = dos::Function::FindFirst,
                           .nth = 3,
                           .kind = dos::Fault::Kind::DosError,
                           .code = dos::err::kPathNotFound});
    });
    script().alt('m');
    script().check([this] {
        bool shown = false;
        for (int y = 0; y < 25; ++y) {
            shown = shown || row(y).find("Path not found") != std::string::npos;
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(usageLines(), std::vector<std::string>{"README.TXT copied to C:\\DEST"});
    });
    script().key(KeyEvent::Key::Enter).alt('x');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reportText(), "");
    Disk expected = before;
    arrives("DEST/README.TXT", "read me")(expected);
    expectDisk(expected);
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, FaultMatrix, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.title); });
INSTANTIATE_TEST_SUITE_P(Buffers, FaultMatrix, ::testing::ValuesIn(kBufferRows),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace program_test
