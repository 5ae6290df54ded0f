// The multi-file copy: the source split, the destination completion, the order and the
// stopping point of the copies, the refusal to copy a file onto itself, the buffer sizing.
#include "copymove/filecopy/filecopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "errors/runtime_error.h"
#include "support/extended_attributes.h"
#include "support/other_file_system.h"
#include "temp_drives.h"

namespace filesvc_test {
namespace {

using dos::Fault;
using dos::Function;

// Sources lie in C:\DOCS and copies go to D:. Each call of copyFiles leaves its outcome in three
// places: the library's error number, side_ and stage_. The tests read all three, then look at the
// host folders to see which files really arrived.
class FileCopy : public TempDrives {
  protected:
    FileCopy() {
        writeFile(onC("DOCS/ONE.TXT"), "one");
        writeFile(onC("DOCS/TWO.TXT"), std::string(5000, '2'));  // more than one buffer
        writeFile(onC("DOCS/THREE.TXT"), "three");
        writeFile(onC("DOCS/OTHER.DAT"), "other");
        // A fixed time in the past differs from the moment of copying, so a copy that merely kept
        // its creation time would fail the time comparison.
        setLocalTime(onC("DOCS/TWO.TXT"), 2010, 6, 7, 8, 9, 10);
        fs::create_directories(onD("OUT"));
    }

    void copyFiles(std::string source, std::string destination) {
        filecopy::CopyFiles(services_, dos_, source, destination, side_, stage_);
    }

    // The matches of a specification in the order the directory search gives them.
    std::vector<std::string> directoryOrder(const std::string& specification) {
        // A first search counts the matches to size the array; the extra element holds the
        // specification, and the rest are 12-character blanks to be filled in.
        std::vector<std::string> names(services_.FileCount(specification) + 1,
                                       std::string(12, ' '));
        names[0] = specification;
        services_.ReadFileNames(names);
        // With the specification gone, index 0 is the first match.
        names.erase(names.begin());
        for (auto& name : names) {
            // Names come back padded with blanks, so "ONE.TXT" is cut at its first blank. This
            // needs a name shorter than 12 characters, since erase throws when find meets no
            // blank; the longest here is "THREE.TXT".
            name.erase(name.find(' '));
        }
        return names;
    }

    std::int16_t side_ = -1;
    std::int16_t stage_ = -1;
};

TEST_F(FileCopy, CopiesEveryMatchIntoTheDestination) {
    struct Case {
        const char* source;
        const char* destination;
        const char* folder;  // on D:
    };
    // Each drive has a current directory of its own. The rows with "D:", "*.TXT" and "C:*.TXT"
    // depend on these two, so the test stops if either cannot be set.
    ASSERT_FALSE(dos_.changeDirectory("C:\\DOCS").carry);
    ASSERT_FALSE(dos_.changeDirectory("D:\\OUT").carry);
    const std::vector<Case> cases = {
        {"C:\\DOCS\\*.TXT", "D:\\OUT", "OUT"},
        {"C:\\DOCS\\*.TXT", "D:\\OUT\\", "OUT"},
        {"C:\\DOCS\\*.TXT", "D:\\", ""},
        {"C:\\DOCS\\*.TXT", "D:", "OUT"},         // D:'s current directory
        {"*.TXT", "D:\\", ""},                    // the current drive and directory
        {"C:*.TXT", "D:\\OUT", "OUT"},            // C:'s current directory
        {"C:\\DOCS\\T?O.TXT", "D:\\OUT", "OUT"},  // one of them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
        const fs::path folder = onD(c.folder);
        // Several cases share a destination folder, so earlier copies are removed first; otherwise
        // a leftover file could pass for this case's copy.
        for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) {
            std::error_code ignored;
            fs::remove(folder / name, ignored);
        }
        copyFiles(c.source, c.destination);
        EXPECT_EQ(services_.DOSError(), 0);
        // Full success leaves side 1 and stage 2, the same pair as a source that fails while being
        // read, so callers must look at the error number first.
        EXPECT_EQ(side_, 1);
        EXPECT_EQ(stage_, 2);
        EXPECT_EQ(readFile(folder / "TWO.TXT"), std::string(5000, '2'));
        EXPECT_EQ(fs::last_write_time(folder / "TWO.TXT"),
                  fs::last_write_time(onC("DOCS/TWO.TXT")));
        // "T?O.TXT" matches TWO.TXT alone, so in that case the other two files must be absent.
        const bool all = std::string(c.source).find('?') == std::string::npos;
        EXPECT_EQ(fs::exists(folder / "ONE.TXT"), all);
        EXPECT_EQ(fs::exists(folder / "THREE.TXT"), all);
        if (all) {
            EXPECT_EQ(readFile(folder / "THREE.TXT"), "three");
        }
        EXPECT_FALSE(fs::exists(folder / "OTHER.DAT"));
    }
}

TEST_F(FileCopy, StopsAtTheFailingFileInDirectoryOrder) {
    // The host decides the order of the directory search, so it is asked for rather than assumed;
    // the expectations below are written in terms of first, second and third file.
    const auto order = directoryOrder("C:\\DOCS\\*.TXT");
    ASSERT_EQ(order.size(), 3u);
    struct Case {
        const char* what;
        Fault fault;
        std::int16_t number;
        std::int16_t side;
        std::int16_t stage;
    };
    auto make = [](Function function, Fault::Kind kind, std::uint16_t code, unsigned nth) {
        Fault f;
        f.function = function;
        f.kind = kind;
        f.code = code;
        f.nth = nth;
        return f;
    };
    // Requests per file: a write per 4096-byte buffer (TWO.TXT's 5000 bytes take two), a read
    // more than writes (the one that meets the end), the source's date read and the copy's set.
    const unsigned firstWrites = order[0] == "TWO.TXT" ? 2 : 1;
    const unsigned firstReads = firstWrites + 1;
    // A failure at the source is side 1, one at the destination side 2, whatever the stage.
    const std::vector<Case> cases = {
        {"second source not opened", make(Function::Open, Fault::Kind::DosError, 2, 2), 53, 1, 1},
        {"second source not read",
         make(Function::Read, Fault::Kind::DosError, dos::err::kAccessDenied, firstReads + 1), 75,
         1, 2},
        {"second destination not created",
         make(Function::CreateCopy, Fault::Kind::Critical, dos::critical::kNotReady, 2), 71, 2, 2},
        {"second destination's disk full",
         make(Function::Write, Fault::Kind::ShortWrite, 0, firstWrites + 1), 61, 2, 2},
        {"second destination not dated",
         make(Function::FileTime, Fault::Kind::DosError, dos::err::kAccessDenied, 4), 75, 2, 2},
        {"second copy not placed",
         make(Function::PlaceCopy, Fault::Kind::Critical, dos::critical::kWriteFault, 2), 25, 2, 2},
        {"second source name not qualified", make(Function::Qualify, Fault::Kind::DosError, 3, 3),
         76, 1, 2},
        {"second destination name not qualified",
         make(Function::Qualify, Fault::Kind::DosError, 15, 4), 77, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case makes the checks below speak of this case's copies alone.
        fs::remove_all(onD("OUT"));
        fs::create_directories(onD("OUT"));
        dos_.injectFault(c.fault);
        copyFiles("C:\\DOCS\\*.TXT", "D:\\OUT");
        dos_.clearFaults();
        EXPECT_EQ(services_.DOSError(), c.number);
        EXPECT_EQ(side_, c.side);
        EXPECT_EQ(stage_, c.stage);
        EXPECT_TRUE(fs::exists(onD("OUT") / order[0]));
        // The failing file must leave nothing under its destination name, even when the failure
        // comes as late as dating or placing the copy, after data has been written.
        EXPECT_FALSE(fs::exists(onD("OUT") / order[1]));
        EXPECT_FALSE(fs::exists(onD("OUT") / order[2]));  // never attempted
    }
}

TEST_F(FileCopy, NothingToCopy) {
    struct Case {
        const char* source;
        const char* destination;
        std::int16_t number;
    };
    // All of these fail while the source is being searched, so the side is 1 although the
    // destination is valid.
    const std::vector<Case> cases = {
        {"C:\\DOCS\\*.BAK", "D:\\OUT", 53},  // no match
        {"C:\\NONE\\*.TXT", "D:\\OUT", 76},  // no such directory
        {"Q:\\*.TXT", "D:\\OUT", 77},        // no such drive
        {"", "D:\\OUT", 64},
    };
    for (const auto& c : cases) {
        // 99 is a marker that no expected stage uses; finding it unchanged shows that the copy did
        // not set the stage.
        stage_ = 99;
        copyFiles(c.source, c.destination);
        EXPECT_EQ(services_.DOSError(), c.number) << c.source;
        EXPECT_EQ(side_, 1);
        EXPECT_EQ(stage_, 99);  // no file attempted
        EXPECT_TRUE(fs::is_empty(onD("OUT")));
    }
}

TEST_F(FileCopy, NeverCopiesAFileOntoItself) {
    // D:\LINK is the same folder as C:\DOCS; D:\HARD\ONE.TXT is the same file as
    // C:\DOCS\ONE.TXT.
    fs::create_directory_symlink(onC("DOCS"), onD("LINK"));
    fs::create_directories(onD("HARD"));
    fs::create_hard_link(onC("DOCS/ONE.TXT"), onD("HARD/ONE.TXT"));
    struct Case {
        const char* source;
        const char* destination;
    };
    // Comparing path texts would miss most of these pairs: ".." respells the folder, and the link
    // and the hard link reach the same data from another drive. The hard link is tried in both
    // directions.
    const std::vector<Case> cases = {
        {"C:\\DOCS\\*.TXT", "C:\\DOCS"},   {"C:\\DOCS\\*.TXT", "C:\\DOCS\\..\\DOCS\\"},
        {"C:\\DOCS\\*.TXT", "D:\\LINK"},   {"C:\\DOCS\\ONE.TXT", "D:\\HARD"},
        {"D:\\HARD\\ONE.TXT", "C:\\DOCS"},
    };
    for (const auto& c : cases) {
        stage_ = 99;
        copyFiles(c.source, c.destination);
        EXPECT_EQ(services_.DOSError(), 70) << c.source << " -> " << c.destination;
        EXPECT_EQ(side_, 1);
        EXPECT_EQ(stage_, 99);
        // Opening a file as its own destination could empty it before it is read, so the contents
        // are checked as well as the error.
        EXPECT_EQ(readFile(onC("DOCS/ONE.TXT")), "one");
        EXPECT_EQ(readFile(onC("DOCS/TWO.TXT")), std::string(5000, '2'));
        EXPECT_EQ(readFile(onC("DOCS/THREE.TXT")), "three");
    }
}

TEST_F(FileCopy, ADestinationDriveThatDoesNotExistIsTheDestinationSide) {
    copyFiles("C:\\DOCS\\*.TXT", "Q:\\");
    // A missing drive gives 77 for a source too; the side is what tells the two apart.
    EXPECT_EQ(services_.DOSError(), 77);
    EXPECT_EQ(side_, 2);
}

TEST_F(FileCopy, BufferSizeFromFreeMemory) {
    struct Case {
        std::int32_t freeMemory;
        std::int64_t size;
    };
    // Above 4096 bytes free the size is 4096. The other rows fit free memory less 612, cut toward
    // zero to a multiple of 512: 1635 leaves 1023 and gives 512, 101 leaves -511 and gives 0, 100
    // leaves -512 and gives -512. The last result lies below the 32-bit range, hence the wider
    // type.
    const std::vector<Case> cases = {
        {INT32_MAX, 4096},
        {4097, 4096},
        {4096, 3072},
        {1636, 1024},
        {1635, 512},
        {1124, 512},
        {1123, 0},
        {612, 0},
        {101, 0},
        {100, -512},
        {0, -512},
        {-1, -512},
        {INT32_MIN, -2'147'484'160},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filecopy::CopyBufferSize(c.freeMemory), c.size) << c.freeMemory;
    }
}

TEST_F(FileCopy, LowMemory) {
    // 1124 bytes free: a 512-byte buffer still copies a 5000-byte file.
    dos_.setFreeStringMemory(1124);
    // With 512 bytes at a time the file takes ten buffers: nine full ones, 4608 bytes, and a last
    // one of 392.
    copyFiles("C:\\DOCS\\TWO.TXT", "D:\\OUT");
    EXPECT_EQ(services_.DOSError(), 0);
    EXPECT_EQ(readFile(onD("OUT/TWO.TXT")), std::string(5000, '2'));

    // No buffer at all: the buffer error on the first file.
    dos_.setFreeStringMemory(1123);
    copyFiles("C:\\DOCS\\*.TXT", "D:\\");
    EXPECT_EQ(services_.DOSError(), 83);
    EXPECT_EQ(side_, 1);
    // Stage 0 means the copy had begun on a file but failed before stage 1, where a source that
    // cannot be opened is reported.
    EXPECT_EQ(stage_, 0);
    for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) {
        EXPECT_FALSE(fs::exists(onD(name))) << name;
    }

    // Less than that is a run-time error for the default report.
    for (std::int32_t freeMemory : {100, 0, INT32_MIN}) {
        dos_.setFreeStringMemory(freeMemory);
        try {
            copyFiles("C:\\DOCS\\*.TXT", "D:\\");
            ADD_FAILURE() << "no error raised for " << freeMemory;
        } catch (const errors::RuntimeError& error) {
            EXPECT_EQ(error.number(), 5);
        }
        EXPECT_EQ(side_, 1);
        EXPECT_FALSE(fs::exists(onD("ONE.TXT")));
        EXPECT_FALSE(fs::exists(onD("TWO.TXT")));
        EXPECT_FALSE(fs::exists(onD("THREE.TXT")));
    }
}

// A Move from one file system to another copies, and keeps what a rename keeps: the mode as
// the source has it (not narrowed by the umask), the time to the nanosecond, an extended
// attribute and the ACL.
TEST(FileCopyAcrossFileSystems, AMoveKeepsTheModeTheTimeTheAttributesAndTheAcl) {
    const test_support::OtherFileSystemFolder elsewhere;
    if (elsewhere.refused()) {
        GTEST_SKIP() << *elsewhere.refused();
    }
    const test_support::TempFolder here;
    const fs::path source = here.path() / "NOTES.TXT";
    const fs::path moved = elsewhere.path() / "NOTES.TXT";
    test_support::writeFile(source, "notes");
    ASSERT_EQ(::chmod(source.c_str(), 0666), 0);
    using namespace test_support;
    // The owner, the group, the mask and others read and write; the user nobody read only.
    const std::string acl = aclBytes(
        {{kAclUserObj, 6}, {kAclUser, 4, 65534}, {kAclGroupObj, 6}, {kAclMask, 6}, {kAclOther, 6}});
    for (const fs::path& file : {source, elsewhere.path() / "PROBE"}) {
        test_support::writeFile(file, "");
        if (!setAttribute(file, "user.tandril", "kept") ||
            !setAttribute(file, "system.posix_acl_access", acl)) {
            GTEST_SKIP() << file.parent_path()
                         << " takes no extended attribute or ACL: " << std::strerror(errno);
        }
    }
    fs::remove(elsewhere.path() / "PROBE");
    test_support::writeFile(source, "notes");  // the probe emptied it: its bytes again
    const timespec times[2] = {{0, UTIME_OMIT}, {1'500'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    dos::Dos dos({{'C', here.path()}, {'D', elsewhere.path()}}, 'C');
    filesvc::FileServices services(dos);
    std::string from = "C:\\NOTES.TXT";
    std::string to = "D:\\";
    std::int16_t side = 0;
    std::int16_t stage = 0;
    filecopy::MovedFiles done;
    filecopy::CopyFiles(services, dos, from, to, side, stage, &done);
    ASSERT_EQ(services.ErrPending(), 0) << services.DOSError();
    EXPECT_TRUE(done.renamed.empty()) << "renamed across file systems";
    ASSERT_EQ(done.copied.size(), 1u);

    EXPECT_EQ(test_support::readFile(moved), "notes");
    struct stat st {};
    ASSERT_EQ(::stat(moved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
    EXPECT_EQ(attribute(moved, "user.tandril"), "kept");
    EXPECT_EQ(attribute(moved, "system.posix_acl_access"), acl);
}

}  // namespace
}  // namespace filesvc_test
