// A copy's new file: nameless until it is placed, refused as a create is, placed without
// replacing a name that was free, and given the permissions and owners that cp and mv give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "support/extended_attributes.h"
#include "temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The span points into `text` and copies nothing, so the string must outlive the call that takes
// the span. A temporary may be passed directly as a call's argument but not kept in a variable.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The host's own listing, so files whose names start with a period are in it too. A directory
// iterator gives no fixed order, hence the sort, which is by byte: "RO.TXT" comes before "sub"
// because capitals precede small letters.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a symbolic link would be described itself and not its target. A failed call marks
// the test as failed but does not stop it, and the caller then gets a zeroed struct.
struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The process's umask for the life of a test.
class Umask {
  public:
    // umask() sets the new mask and returns the old one in a single call, which is why the old
    // mask can be kept in the initializer. The mask belongs to the whole process, so the
    // destructor has to put it back or later tests would create files under it.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t previous_;
};

// The tests work on two views of one temporary folder: they call the layer with DOS paths on drive
// C, then check the host's files under `c_` directly. `startCopy` leaves a written but unplaced
// copy, so a test can change the destination folder before it places or drops the copy itself, or
// lets `finish` place it.
class DosCopiesTest : public ::testing::Test {
  protected:
    // The host folders have small letters while the tests name them `C:\SRC` and `C:\DST`, so the
    // paths depend on the layer matching names without regard to case.
    DosCopiesTest() {
        fs::create_directories(c_ / "src");
        fs::create_directories(c_ / "dst" / "sub");
    }
    // Opens `source` for reading, makes its copy as `destination` and writes `bytes` to it;
    // the two handles.
    std::pair<Handle, Handle> startCopy(const char* source, const char* destination,
                                        const std::string& bytes, bool keepOwner = false) {
        Status opened = dos_.open(source);
        EXPECT_FALSE(opened.carry) << source;
        // The copy is made from an open source handle, so the source has to be opened first.
        // `keepOwner` is the difference between a Move's file and a Copy's.
        Status made = dos_.createCopy(destination, opened.ax, keepOwner);
        EXPECT_FALSE(made.carry) << destination << " " << made.ax;
        EXPECT_EQ(dos_.write(made.ax, bytesOf(bytes)).ax, bytes.size());
        return {opened.ax, made.ax};
    }
    // Placing has to come before the close, because closing an unplaced copy discards it. Both
    // handles are released here, so a pair passed in must not be used again.
    void finish(std::pair<Handle, Handle> handles, bool durable = false) {
        EXPECT_TRUE(dos_.placeCopy(handles.second, durable));
        EXPECT_TRUE(dos_.close(handles.second));
        EXPECT_TRUE(dos_.close(handles.first));
    }
    // Declared before `dos_`, whose drive is built from this path. Members are destroyed in
    // reverse order, so the folder also outlives the layer and the handles it may still hold.
    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
};

TEST_F(DosCopiesTest, ACopyIsNamelessUntilPlacedAndTakesTheSourcesHostName) {
    testing::writeFile(c_ / "src" / "My Report.docx", "report");
    // The destination is given by the source's short name, yet the file must appear as "My
    // Report.docx": the long name comes from the source behind the handle, not from the path
    // passed in.
    auto copy = startCopy("C:\\SRC\\MYREPO~1.DOC", "C:\\DST\\MYREPO~1.DOC", "the copy");
    EXPECT_EQ(entriesOf(c_ / "dst"), std::vector<std::string>{"sub"});
    std::vector<DirEntry> listed;
    ASSERT_TRUE(dos_.searchDirectory("C:\\DST", "*.*", EntryKind::Files, listed));
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(dos_.placeCopy(copy.second, false).carry, false);
    // Checked through `carry` and not with `finish`, because the handle must stay open for the
    // second placing and for the storage check below.
    EXPECT_EQ(dos_.placeCopy(copy.second, false).ax, err::kInvalidFunction);  // placed once
    // Named, it holds no storage past its end, even while its handle is open.
    EXPECT_LE(statOf(c_ / "dst" / "My Report.docx").st_blocks * 512, 4096);
    EXPECT_TRUE(dos_.close(copy.second));
    EXPECT_TRUE(dos_.close(copy.first));
    EXPECT_EQ(entriesOf(c_ / "dst"), (std::vector<std::string>{"My Report.docx", "sub"}));
    EXPECT_EQ(testing::readFile(c_ / "dst" / "My Report.docx"), "the copy");

    // A copy closed before it is placed leaves nothing, and the name holds what it held.
    auto dropped = startCopy("C:\\SRC\\MYREPO~1.DOC", "C:\\DST\\MYREPO~1.DOC", "dropped");
    EXPECT_TRUE(dos_.close(dropped.second));
    EXPECT_TRUE(dos_.close(dropped.first));
    EXPECT_EQ(entriesOf(c_ / "dst"), (std::vector<std::string>{"My Report.docx", "sub"}));
    EXPECT_EQ(testing::readFile(c_ / "dst" / "My Report.docx"), "the copy");
}

TEST_F(DosCopiesTest, WithoutUnnamedFilesTheCopyIsAHiddenFileThatGoesWhenItIsNotPlaced) {
    testing::writeFile(c_ / "src" / "A.TXT", "a");
    const auto hidden = [this] {
        std::vector<std::string> names;
        for (const std::string& name : entriesOf(c_ / "dst")) {
            if (name.front() == '.') {
                names.push_back(name);
            }
        }
        return names;
    };
    // Four rounds: the name free or held, and the copy dropped or placed. Only a dropped copy over
    // a free name leaves no A.TXT; with "old" there, a drop leaves "old" and a placing leaves "the
    // copy".
    for (const char* old : {"", "old"}) {
        for (bool placed : {false, true}) {
            SCOPED_TRACE(std::string(old) + (placed ? " placed" : " dropped"));
            fs::remove(c_ / "dst" / "A.TXT");
            if (*old != 0) {
                testing::writeFile(c_ / "dst" / "A.TXT", old);
            }
            // EOPNOTSUPP is what Linux reports when a file system cannot make unnamed files. The
            // fault has to be set before `startCopy`, since the new file is made there.
            dos_.injectHostFault({.call = HostFault::Call::Unnamed, .error = EOPNOTSUPP});
            auto copy = startCopy("C:\\SRC\\A.TXT", "C:\\DST\\A.TXT", "the copy");
            // An ASSERT, because the next line calls `front()`, which is undefined on an empty
            // vector.
            ASSERT_EQ(hidden().size(), 1u);
            EXPECT_EQ(hidden().front().size(), 9u) << hidden().front();  // a period, 8 digits
            if (placed) {
                EXPECT_TRUE(dos_.placeCopy(copy.second, true));
            }
            EXPECT_TRUE(dos_.close(copy.second));
            EXPECT_TRUE(dos_.close(copy.first));
            EXPECT_TRUE(hidden().empty());
            const bool there = placed || *old != 0;
            EXPECT_EQ(fs::exists(c_ / "dst" / "A.TXT"), there);
            if (there) {
                EXPECT_EQ(testing::readFile(c_ / "dst" / "A.TXT"), placed ? "the copy" : old);
            }
        }
    }
    // A name taken meanwhile stays the newcomer's here too.
    fs::remove(c_ / "dst" / "A.TXT");
    dos_.injectHostFault({.call = HostFault::Call::Unnamed, .error = EOPNOTSUPP});
    auto copy = startCopy("C:\\SRC\\A.TXT", "C:\\DST\\A.TXT", "the copy");
    // Written after the copy began with the name free, so placing must refuse. The close that
    // follows then has to remove the hidden file without touching this one.
    testing::writeFile(c_ / "dst" / "A.TXT", "the newcomer");
    EXPECT_EQ(dos_.placeCopy(copy.second, false).ax, err::kFileExists);
    EXPECT_TRUE(dos_.close(copy.second));
    EXPECT_TRUE(dos_.close(copy.first));
    EXPECT_TRUE(hidden().empty());
    EXPECT_EQ(testing::readFile(c_ / "dst" / "A.TXT"), "the newcomer");
}

TEST_F(DosCopiesTest, RefusedAsACreateIsRefused) {
    testing::writeFile(c_ / "src" / "A.TXT", "a");
    testing::writeFile(c_ / "dst" / "RO.TXT", "read-only");
    testing::makeReadOnly(c_ / "dst" / "RO.TXT");
    Status source = dos_.open("C:\\SRC\\A.TXT");
    ASSERT_FALSE(source.carry);
    struct Case {
        const char* destination;
        Handle source;
        std::uint16_t code;
    };
    // In order: a read-only file, a folder, the source itself, a missing folder, a drive the layer
    // was not given, and a handle number that is not open.
    for (const Case& c : {Case{"C:\\DST\\RO.TXT", source.ax, err::kAccessDenied},
                          Case{"C:\\DST\\SUB", source.ax, err::kAccessDenied},
                          Case{"C:\\SRC\\A.TXT", source.ax, err::kAccessDenied},
                          Case{"C:\\NONE\\A.TXT", source.ax, err::kPathNotFound},
                          Case{"D:\\A.TXT", source.ax, err::kInvalidDrive},
                          Case{"C:\\DST\\A.TXT", 200, err::kInvalidHandle}}) {
        Status made = dos_.createCopy(c.destination, c.source);
        EXPECT_TRUE(made.carry) << c.destination;
        EXPECT_EQ(made.ax, c.code) << c.destination;
    }
    Status plain = dos_.create("C:\\DST\\PLAIN.TXT");
    ASSERT_FALSE(plain.carry);
    // A handle from a plain create already has its name, so it cannot be placed.
    EXPECT_EQ(dos_.placeCopy(plain.ax, false).ax, err::kInvalidFunction);
    EXPECT_TRUE(dos_.close(plain.ax));
    EXPECT_TRUE(dos_.close(source.ax));
    EXPECT_EQ(testing::readFile(c_ / "dst" / "RO.TXT"), "read-only");
    // The listing also shows that the refused copies left nothing behind: there is no A.TXT and no
    // hidden file.
    EXPECT_EQ(entriesOf(c_ / "dst"), (std::vector<std::string>{"PLAIN.TXT", "RO.TXT", "sub"}));
}

TEST_F(DosCopiesTest, ANameTakenMeanwhileStaysTheNewcomers) {
    testing::writeFile(c_ / "src" / "A.TXT", "a");
    for (bool durable : {false, true}) {
        auto copy = startCopy("C:\\SRC\\A.TXT", "C:\\DST\\A.TXT", "the copy");
        testing::writeFile(c_ / "dst" / "A.TXT", "the newcomer");
        EXPECT_EQ(dos_.placeCopy(copy.second, durable).ax, err::kFileExists);
        EXPECT_TRUE(dos_.close(copy.second));
        EXPECT_TRUE(dos_.close(copy.first));
        EXPECT_EQ(testing::readFile(c_ / "dst" / "A.TXT"), "the newcomer");
        EXPECT_EQ(entriesOf(c_ / "dst"), (std::vector<std::string>{"A.TXT", "sub"}));
        fs::remove(c_ / "dst" / "A.TXT");
    }
    // A name that held a file when the copy began is replaced.
    testing::writeFile(c_ / "dst" / "A.TXT", "old");
    // Whether a placing may replace is settled by what the name held when the copy began, not at
    // the placing. The file saved anew in between is therefore replaced as well.
    auto over = startCopy("C:\\SRC\\A.TXT", "C:\\DST\\A.TXT", "the copy");
    testing::writeFile(c_ / "dst" / "A.TXT", "saved anew");
    finish(over);
    EXPECT_EQ(testing::readFile(c_ / "dst" / "A.TXT"), "the copy");
    EXPECT_EQ(entriesOf(c_ / "dst"), (std::vector<std::string>{"A.TXT", "sub"}));
}

TEST_F(DosCopiesTest, ANewCopyHasTheSourcesAccessBitsWritableUnderTheUmask) {
    struct Case {
        mode_t source;
        mode_t umask;
        mode_t copy;
    };
    // The expected mode works out as ((source & 0777) | 0200) & ~umask. 0444 under 022 gains the
    // owner's write bit and becomes 0644; 04755 loses its set-user-ID bit and becomes 0755; 0666
    // under 077 is cut to 0600.
    for (const Case& c : {Case{0600, 022, 0600}, Case{0755, 022, 0755}, Case{0444, 022, 0644},
                          Case{04755, 022, 0755}, Case{02775, 002, 0775}, Case{0666, 077, 0600},
                          Case{0640, 0, 0640}}) {
        const Umask mask(c.umask);
        testing::writeFile(c_ / "src" / "A.TXT", "a");
        // chmod ignores the umask, so the source has exactly the mode of the case even under 077.
        ASSERT_EQ(::chmod((c_ / "src" / "A.TXT").c_str(), c.source), 0);
        // The name must be free, or the copy would count as a replacement and keep the old file's
        // mode.
        fs::remove(c_ / "dst" / "A.TXT");
        finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\A.TXT", "a"));
        EXPECT_EQ(statOf(c_ / "dst" / "A.TXT").st_mode & 07777, c.copy)
            << std::oct << c.source << " under " << c.umask;
        // Removed so that the next round creates the source afresh; a file left at 0444 could not
        // be opened for writing by an ordinary user.
        fs::remove(c_ / "src" / "A.TXT");
    }
}

TEST_F(DosCopiesTest, AReplacedFileKeepsItsModeWhateverTheSourceAndUmask) {
    const Umask mask(077);
    testing::writeFile(c_ / "src" / "A.TXT", "a");
    ASSERT_EQ(::chmod((c_ / "src" / "A.TXT").c_str(), 0700), 0);
    // A mode taken from the source would be 0700, and one cut by the umask would have no group or
    // other bits. Keeping 0644, 0664 and 0755 rules out both.
    for (mode_t kept : {0644, 0664, 0600, 0755}) {
        testing::writeFile(c_ / "dst" / "A.TXT", "old");
        ASSERT_EQ(::chmod((c_ / "dst" / "A.TXT").c_str(), kept), 0);
        finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\A.TXT", "new"));
        EXPECT_EQ(statOf(c_ / "dst" / "A.TXT").st_mode & 07777, kept) << std::oct << kept;
        EXPECT_EQ(testing::readFile(c_ / "dst" / "A.TXT"), "new");
    }
}

TEST_F(DosCopiesTest, OwnersAreKeptWhereTheHostPermits) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving files to other users needs root";
    }
    // Bare numbers are enough, since chown does not need the ids to belong to an account. The
    // replaced file gets each id plus one, so it cannot be confused with the source's.
    constexpr uid_t kUser = 4321;
    constexpr gid_t kGroup = 5432;
    testing::writeFile(c_ / "src" / "A.TXT", "a");
    ASSERT_EQ(::chown((c_ / "src" / "A.TXT").c_str(), kUser, kGroup), 0);
    ASSERT_EQ(::chmod((c_ / "src" / "A.TXT").c_str(), 0600), 0);

    // A replaced file keeps its owner, group and mode.
    testing::writeFile(c_ / "dst" / "OLD.TXT", "old");
    ASSERT_EQ(::chown((c_ / "dst" / "OLD.TXT").c_str(), kUser + 1, kGroup + 1), 0);
    ASSERT_EQ(::chmod((c_ / "dst" / "OLD.TXT").c_str(), 0640), 0);
    finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\OLD.TXT", "new"));
    struct stat replaced = statOf(c_ / "dst" / "OLD.TXT");
    EXPECT_EQ(replaced.st_uid, kUser + 1);
    EXPECT_EQ(replaced.st_gid, kGroup + 1);
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);

    // A Move keeps the source's owner and group; a Copy's file is the copier's, as cp's is.
    finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\MOVED.TXT", "a", true), true);
    struct stat moved = statOf(c_ / "dst" / "MOVED.TXT");
    EXPECT_EQ(moved.st_uid, kUser);
    EXPECT_EQ(moved.st_gid, kGroup);
    EXPECT_EQ(moved.st_mode & 0777, 0600u);
    finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\COPIED.TXT", "a"));
    struct stat copied = statOf(c_ / "dst" / "COPIED.TXT");
    EXPECT_EQ(copied.st_uid, ::geteuid());
    EXPECT_EQ(copied.st_gid, ::getegid());
}

// The kernel moves a copy's bytes as a read and a write would, and keeps the source's holes;
// where it stops (here a refusal after its first piece), read and write carry on from the
// same positions and the copy is the same.
TEST_F(DosCopiesTest, TheKernelMovesACopysBytesAndHolesAsReadAndWriteWould) {
    const fs::path source = c_ / "src" / "SPARSE.DAT";
    {
        std::string bytes(4096, 'a');
        testing::writeFile(source, bytes);
        fs::resize_file(source, 8 << 20);
        // Opening with `in` as well as `out` keeps the existing contents; `out` alone would
        // truncate the file. The block's end closes the stream, so its bytes are in the file
        // before it is resized and read back.
        std::ofstream out(source, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(8 << 20);
        const std::string more(5 << 20, 'b');  // more than one of the kernel's pieces
        out.write(more.data(), static_cast<std::streamsize>(more.size()));
    }
    fs::resize_file(source, 20 << 20);  // a hole at the end
    const std::string expected = testing::readFile(source);

    for (const bool refusedAfterOnePiece : {false, true}) {
        SCOPED_TRACE(refusedAfterOnePiece ? "refused after one piece" : "all in the kernel");
        dos_.clearFaults();
        if (refusedAfterOnePiece) {
            // With `nth` 2 the first call goes through and the second is refused, which leaves
            // both handles 4096 bytes in, at the start of the first hole.
            dos_.injectFault({.function = Function::KernelCopy,
                              .nth = 2,
                              .kind = Fault::Kind::DosError,
                              .code = err::kAccessDenied});
        }
        const Status opened = dos_.open("C:\\SRC\\SPARSE.DAT");
        ASSERT_FALSE(opened.carry);
        const Status made = dos_.createCopy("C:\\DST\\SPARSE.DAT", opened.ax);
        ASSERT_FALSE(made.carry);
        int pieces = 0;  // that moved bytes
        for (;;) {
            std::uint64_t moved = 0;
            const Status status = dos_.copyInKernel(opened.ax, made.ax, moved);
            if (status.carry || moved == 0) {
                // Holds for a refusal as well as for the end of the file: a call that fails must
                // report no bytes moved, or the loop below would carry on from the wrong place.
                EXPECT_EQ(moved, 0u);
                break;
            }
            ++pieces;
        }
        // The data, the hole, the next data in two pieces, the hole at the end.
        EXPECT_EQ(pieces, refusedAfterOnePiece ? 1 : 5);
        // When the kernel has moved everything, the first read returns 0 and nothing is written
        // here. After the refusal this loop carries the remaining 20 MiB less 4096 bytes, holes
        // included, and the storage check below requires that those zeros still take no blocks.
        std::vector<std::uint8_t> buffer(4096);
        for (Status got = dos_.read(opened.ax, buffer); got.ax > 0;
             got = dos_.read(opened.ax, buffer)) {
            ASSERT_EQ(dos_.write(made.ax, std::span(buffer).first(got.ax)).ax, got.ax);
        }
        finish({opened.ax, made.ax});
        const fs::path copy = c_ / "dst" / "SPARSE.DAT";
        // Compared inside EXPECT_TRUE, so that a failure does not print two strings of 20 MiB.
        EXPECT_TRUE(testing::readFile(copy) == expected) << "the copy's bytes differ";
        EXPECT_LE(statOf(copy).st_blocks, statOf(source).st_blocks) << "a hole was filled";
    }
}

// What a copy keeps beside the bytes. A replaced file's ACL and extended attributes: a 0660
// file whose ACL gives the group nothing and one user read and write stays closed to the
// group. A new file in a folder with a default ACL has the ACL the folder gives.
TEST_F(DosCopiesTest, AReplacedFileKeepsItsAclAndAttributesAndANewOneTakesItsFolders) {
    using namespace test_support;
    testing::writeFile(c_ / "src" / "A.TXT", "new bytes");
    const fs::path old = c_ / "dst" / "OLD.TXT";
    testing::writeFile(old, "old bytes");
    // With a mask present, the group bits of a file's mode show the mask and not the group's own
    // entry. This file therefore reads as 0660 although its group has no access, and a copy given
    // the mode without the ACL would open it to the group.
    const std::string acl = aclBytes(
        {{kAclUserObj, 6}, {kAclUser, 6, 65534}, {kAclGroupObj, 0}, {kAclMask, 6}, {kAclOther, 0}});
    // Named users read; the folder's new files get it.
    const std::string folderAcl = aclBytes(
        {{kAclUserObj, 7}, {kAclUser, 4, 65534}, {kAclGroupObj, 5}, {kAclMask, 5}, {kAclOther, 5}});
    if (!setAttribute(old, "system.posix_acl_access", acl) ||
        !setAttribute(old, "user.tandril", "the old file's") ||
        !setAttribute(c_ / "dst" / "sub", "system.posix_acl_default", folderAcl)) {
        GTEST_SKIP() << "the temporary folders take no ACL or extended attribute: "
                     << std::strerror(errno);
    }
    // Read after the ACL is set, because setting it changes the mode bits.
    const mode_t before = statOf(old).st_mode & 07777;

    finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\OLD.TXT", "new bytes"));
    EXPECT_EQ(testing::readFile(old), "new bytes");
    EXPECT_EQ(attribute(old, "system.posix_acl_access"), acl) << "the group gained access";
    EXPECT_EQ(attribute(old, "user.tandril"), "the old file's");
    EXPECT_EQ(statOf(old).st_mode & 07777, before);

    finish(startCopy("C:\\SRC\\A.TXT", "C:\\DST\\SUB\\A.TXT", "new bytes"));
    // An inherited ACL may have entries narrowed by the mode the file is created with, so the
    // check looks for the named user's entry alone. `substr(4)` drops the version number that
    // starts the attribute's value, leaving the bytes of that one entry to be found wherever it
    // stands.
    const std::string given = attribute(c_ / "dst" / "sub" / "A.TXT", "system.posix_acl_access");
    EXPECT_NE(given.find(aclBytes({{kAclUser, 4, 65534}}).substr(4)), std::string::npos)
        << "the folder's default ACL was not given to the new file";
}

}  // namespace
}  // namespace dos
