// The file requests on real folders: handles, reading to the end, create keeping host names,
// the same-file guard, read-only files refused also for root, dates and times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "temp_folder.h"

namespace dos {
namespace {

using testing::TempFolder;

// The span only points into the string. A temporary made from a literal lives until the end of the
// full call, so pass the result straight on and do not store it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class DosFilesTest : public ::testing::Test {
  protected:
    DosFilesTest() {
        std::filesystem::create_directories(c_ / "src");
        std::filesystem::create_directories(c_ / "dst");
        std::filesystem::create_directories(c_ / "data");
        // The link gives one host file two DOS paths, DATA\A.TXT and LINK\A.TXT, which the
        // same-file tests need.
        std::filesystem::create_directory_symlink(c_ / "data", c_ / "link");
    }
    std::string readAll(Handle h) {
        std::string out;
        // The buffer is small so that the texts take several reads: "hello, world" arrives as 7
        // bytes, then 5, then 0 for the end.
        std::array<std::uint8_t, 7> buffer{};
        for (;;) {
            Status s = dos_.read(h, buffer);
            EXPECT_FALSE(s.carry);
            // A failed read also has to leave the loop, since EXPECT_FALSE only records the
            // failure and goes on.
            if (s.carry || s.ax == 0) {
                return out;
            }
            // Only the first AX bytes belong to this read; the rest of the buffer may still hold
            // bytes of the read before.
            out.append(buffer.begin(), buffer.begin() + s.ax);
        }
    }
    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
};

TEST_F(DosFilesTest, CreateWriteReadCloseRoundTrip) {
    Status created = dos_.create("C:\\DST\\NEW.TXT");
    ASSERT_FALSE(created.carry);
    EXPECT_GE(created.ax, 5);
    Handle h = created.ax;
    EXPECT_EQ(dos_.write(h, bytesOf("hello, world")).ax, 12);
    EXPECT_TRUE(dos_.close(h));
    EXPECT_EQ(dos_.close(h).ax, err::kInvalidHandle);
    EXPECT_EQ(dos_.read(0, {}).ax, err::kInvalidHandle);
    // No file is open for reading here, so the host name is spelled as the request gave it, in
    // upper case.
    EXPECT_EQ(testing::readFile(c_ / "dst" / "NEW.TXT"), "hello, world");

    Status opened = dos_.open("dst\\new.txt");
    ASSERT_FALSE(opened.carry);
    EXPECT_EQ(readAll(opened.ax), "hello, world");
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(dos_.read(opened.ax, buffer).ax, 0);  // at the end: 0 bytes, carry clear
    // An open without an access code is for reading only, so the write is refused.
    EXPECT_EQ(dos_.write(opened.ax, bytesOf("x")).ax, err::kAccessDenied);
    EXPECT_TRUE(dos_.close(opened.ax));

    // The access codes are 0 to 2; 3 is refused although the file exists.
    EXPECT_EQ(dos_.open("dst\\new.txt", 3).ax, err::kInvalidAccessCode);
    EXPECT_EQ(dos_.open("dst\\none.txt").ax, err::kFileNotFound);
    // A missing folder gives path not found, while a missing last name, as in the line above,
    // gives file not found.
    EXPECT_EQ(dos_.open("none\\new.txt").ax, err::kPathNotFound);
    EXPECT_EQ(dos_.open("dst").ax, err::kAccessDenied);
    std::uint8_t attributes = 0;
    ASSERT_TRUE(dos_.getAttributes("DST\\NEW.TXT", attributes));
    // The comparison is exact: a plain new file carries the archive bit and nothing else, and a
    // folder only the directory bit.
    EXPECT_EQ(attributes, attr::kArchive);
    ASSERT_TRUE(dos_.getAttributes("DST", attributes));
    EXPECT_EQ(attributes, attr::kDirectory);
    ASSERT_TRUE(dos_.deleteFile("DST\\NEW.TXT"));
    EXPECT_FALSE(std::filesystem::exists(c_ / "dst" / "NEW.TXT"));
    EXPECT_EQ(dos_.deleteFile("DST\\NEW.TXT").ax, err::kFileNotFound);
    EXPECT_EQ(dos_.deleteFile("DST").ax, err::kAccessDenied);
}

TEST_F(DosFilesTest, HandlesAreReusedAndRunOut) {
    testing::writeFile(c_ / "a.txt", "a");
    std::vector<Handle> handles;
    for (;;) {
        Status s = dos_.open("A.TXT");
        if (s.carry) {
            EXPECT_EQ(s.ax, err::kTooManyOpenFiles);
            break;
        }
        EXPECT_NE(s.ax, 0);
        handles.push_back(s.ax);
        // Stops the loop if the handles never run out, so that a lost limit fails the test and
        // does not hang it.
        ASSERT_LT(handles.size(), 1000u);
    }
    ASSERT_GT(handles.size(), 15u);
    // With no handle left, a create neither empties a file nor makes one.
    EXPECT_EQ(dos_.create("A.TXT").ax, err::kTooManyOpenFiles);
    EXPECT_EQ(dos_.create("NEW.TXT").ax, err::kTooManyOpenFiles);
    EXPECT_EQ(testing::readFile(c_ / "a.txt"), "a");
    EXPECT_FALSE(std::filesystem::exists(c_ / "NEW.TXT"));
    EXPECT_TRUE(dos_.close(handles[3]));
    // The table was full, so the handle just closed is the only one that can be given out.
    EXPECT_EQ(dos_.open("A.TXT").ax, handles[3]);
    for (Handle h : handles) {
        dos_.close(h);
    }
}

TEST_F(DosFilesTest, CreateTakesTheHostNameOfTheFileOpenForReading) {
    testing::writeFile(c_ / "src" / "readme.txt", "source bytes");
    testing::writeFile(c_ / "src" / "My Report.docx", "report");
    Status source = dos_.open("C:\\SRC\\README.TXT");
    ASSERT_FALSE(source.carry);
    // The source must still be open at this point: the create takes its spelling, readme.txt, from
    // the file open for reading under the same DOS name.
    Status copy = dos_.create("C:\\DST\\README.TXT");
    ASSERT_FALSE(copy.carry);
    dos_.close(copy.ax);
    dos_.close(source.ax);
    EXPECT_TRUE(std::filesystem::exists(c_ / "dst" / "readme.txt"));
    EXPECT_FALSE(std::filesystem::exists(c_ / "dst" / "README.TXT"));

    // The alias of "My Report.docx" drops the space, keeps six letters in upper case, adds ~1 and
    // cuts the extension to three letters. The create below has to turn it back into the long host
    // name.
    Status report = dos_.open("C:\\SRC\\MYREPO~1.DOC");
    ASSERT_FALSE(report.carry);
    Status copy2 = dos_.create("C:\\DST\\MYREPO~1.DOC");
    ASSERT_FALSE(copy2.carry);
    dos_.close(copy2.ax);
    dos_.close(report.ax);
    EXPECT_TRUE(std::filesystem::exists(c_ / "dst" / "My Report.docx"));
}

TEST_F(DosFilesTest, CreateOverwritesTheSameNamedFileOnly) {
    testing::writeFile(c_ / "dst" / "readme.txt", "old lower");
    // This file shares the alias MYREPO~1.DOC with the source, although its host name is
    // different.
    testing::writeFile(c_ / "dst" / "My Reports.docx", "other file with the alias");
    testing::writeFile(c_ / "src" / "My Report.docx", "report");
    // An own name equal ignoring case is overwritten, keeping its spelling.
    Status s = dos_.create("C:\\DST\\README.TXT");
    ASSERT_FALSE(s.carry);
    dos_.write(s.ax, bytesOf("new"));
    dos_.close(s.ax);
    EXPECT_EQ(testing::readFile(c_ / "dst" / "readme.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(c_ / "dst" / "README.TXT"));

    // The source's alias MYREPO~1.DOC is the alias of another file in DST: that file stays.
    Status source = dos_.open("C:\\SRC\\MYREPO~1.DOC");
    ASSERT_FALSE(source.carry);
    Status copy = dos_.create("C:\\DST\\MYREPO~1.DOC");
    ASSERT_FALSE(copy.carry);
    dos_.close(copy.ax);
    dos_.close(source.ax);
    EXPECT_EQ(testing::readFile(c_ / "dst" / "My Reports.docx"), "other file with the alias");
    // The copy went to a new file under the source's long name. It is empty because nothing was
    // written before the close.
    EXPECT_EQ(testing::readFile(c_ / "dst" / "My Report.docx"), "");
}

TEST_F(DosFilesTest, CreateReplacesTheSameHostNameWhateverItsAliasThere) {
    // In DST "My Report Old.docx" sorts first and holds MYREPO~1.DOC; "My Report.docx" is
    // MYREPO~2.DOC there, while in SRC "My Report.docx" is MYREPO~1.DOC.
    testing::writeFile(c_ / "dst" / "My Report Old.docx", "old report");
    testing::writeFile(c_ / "dst" / "My Report.docx", "previous copy");
    testing::writeFile(c_ / "src" / "My Report.docx", "report");
    Status source = dos_.open("C:\\SRC\\MYREPO~1.DOC");
    ASSERT_FALSE(source.carry);
    // Looked up in DST alone, this alias would lead to "My Report Old.docx". The open source's
    // host name decides instead, so "My Report.docx" is the file replaced.
    Status copy = dos_.create("C:\\DST\\MYREPO~1.DOC");
    ASSERT_FALSE(copy.carry);
    dos_.write(copy.ax, bytesOf("report"));
    dos_.close(copy.ax);
    dos_.close(source.ax);
    EXPECT_EQ(testing::readFile(c_ / "dst" / "My Report Old.docx"), "old report");
    // The old contents were longer than the new. Without emptying the file first, the result would
    // be "reportus copy".
    EXPECT_EQ(testing::readFile(c_ / "dst" / "My Report.docx"), "report");
}

TEST_F(DosFilesTest, CreateRefusesAFileOpenInTheProcessThroughALink) {
    testing::writeFile(c_ / "data" / "a.txt", "keep these bytes");
    Status reading = dos_.open("C:\\DATA\\A.TXT");
    ASSERT_FALSE(reading.carry);
    // Comparing paths would not catch this, as the two differ. The create has to recognize the
    // host file itself, or it would empty the file still being read.
    Status s = dos_.create("C:\\LINK\\A.TXT");
    EXPECT_TRUE(s.carry);
    EXPECT_EQ(s.ax, err::kAccessDenied);
    EXPECT_EQ(testing::readFile(c_ / "data" / "a.txt"), "keep these bytes");
    bool same = false;
    ASSERT_TRUE(dos_.sameFile("C:\\DATA\\A.TXT", "link\\a.txt", same));
    EXPECT_TRUE(same);
    testing::writeFile(c_ / "data" / "b.txt", "b");
    // The variable still holds true from the call above, so false here shows that the call wrote
    // it.
    ASSERT_TRUE(dos_.sameFile("C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT", same));
    EXPECT_FALSE(same);
    EXPECT_EQ(dos_.sameFile("C:\\DATA\\A.TXT", "C:\\DATA\\C.TXT", same).ax, err::kFileNotFound);
    dos_.close(reading.ax);
}

// On the host, permission bits do not stop root, so the refusals have to come from the read-only
// attribute and not from a failing host call.
TEST_F(DosFilesTest, ReadOnlyFilesAreRefusedForEveryone) {
    testing::writeFile(c_ / "ro.txt", "read only");
    testing::makeReadOnly(c_ / "ro.txt");
    std::uint8_t attributes = 0;
    ASSERT_TRUE(dos_.getAttributes("RO.TXT", attributes));
    EXPECT_EQ(attributes, attr::kArchive | attr::kReadOnly);
    // Access codes 1 and 2 both ask for writing and are refused; code 0, reading, works further
    // down.
    EXPECT_EQ(dos_.open("RO.TXT", 1).ax, err::kAccessDenied);
    EXPECT_EQ(dos_.open("RO.TXT", 2).ax, err::kAccessDenied);
    EXPECT_EQ(dos_.create("RO.TXT").ax, err::kAccessDenied);
    EXPECT_EQ(dos_.deleteFile("RO.TXT").ax, err::kAccessDenied);
    EXPECT_EQ(dos_.extendedError().code, err::kAccessDenied);
    EXPECT_EQ(testing::readFile(c_ / "ro.txt"), "read only");
    Status reading = dos_.open("RO.TXT", 0);
    EXPECT_FALSE(reading.carry);
    dos_.close(reading.ax);

    // A file created with the read-only attribute is written through its handle, then kept.
    Status s = dos_.create("NEWRO.TXT", attr::kReadOnly);
    ASSERT_FALSE(s.carry);
    // The attribute does not bind the handle that created the file. It takes effect for later
    // requests, as the refused delete shows.
    EXPECT_EQ(dos_.write(s.ax, bytesOf("abc")).ax, 3);
    dos_.close(s.ax);
    EXPECT_EQ(dos_.deleteFile("NEWRO.TXT").ax, err::kAccessDenied);
}

TEST_F(DosFilesTest, FileTimeIsPackedAndTheExactSourceTimeIsKept) {
    testing::writeFile(c_ / "src" / "a.txt", "a");
    // The access time is left alone. The modification time has an odd second and nanoseconds,
    // neither of which a packed DOS time can hold.
    timespec times[2] = {{0, UTIME_OMIT}, {780'000'000 + 7, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (c_ / "src" / "a.txt").c_str(), times, 0), 0);
    Status source = dos_.open("SRC\\A.TXT");
    DateTime stamp;
    ASSERT_TRUE(dos_.getFileTime(source.ax, stamp));
    Status copy = dos_.create("DST\\A.TXT");
    // The value is exactly what getFileTime returned for the source, which is still open. That
    // lets the full host time be carried over although the packed value has lost part of it.
    ASSERT_TRUE(dos_.setFileTime(copy.ax, stamp));
    dos_.close(copy.ax);
    dos_.close(source.ax);
    struct stat st {};
    ASSERT_EQ(::stat((c_ / "dst" / "a.txt").c_str(), &st), 0);  // the source's host name
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);

    // Any other value is taken as local time, to the two seconds DOS keeps.
    DateTime chosen{static_cast<std::uint16_t>((2001 - 1980) << 9 | 2 << 5 | 3),
                    static_cast<std::uint16_t>(4 << 11 | 5 << 5 | 3)};
    Status other = dos_.open("DST\\A.TXT", 2);
    // The date is 21 << 9 | 2 << 5 | 3, which is 3 February 2001. The time is 4 << 11 | 5 << 5 |
    // 3, which is 04:05:06, because seconds are stored halved.
    ASSERT_TRUE(dos_.setFileTime(other.ax, chosen));
    // A write after the time was set would normally move the host's time to now. The chosen time
    // must still be there after the close.
    dos_.write(other.ax, bytesOf("more"));
    dos_.close(other.ax);
    Status again = dos_.open("DST\\A.TXT");
    DateTime back;
    ASSERT_TRUE(dos_.getFileTime(again.ax, back));
    EXPECT_EQ(back.date, chosen.date);
    EXPECT_EQ(back.time, chosen.time);
    dos_.close(again.ax);
    EXPECT_EQ(dos_.getFileTime(99, back).ax, err::kInvalidHandle);
}

TEST_F(DosFilesTest, DatesOutsideDosRangeAreClamped) {
    testing::writeFile(c_ / "old.txt", "o");
    testing::setLocalTime(c_ / "old.txt", 1975, 6, 1, 12, 0, 0);
    Status s = dos_.open("OLD.TXT");
    DateTime stamp;
    ASSERT_TRUE(dos_.getFileTime(s.ax, stamp));
    // 1975 lies before 1980, the first year DOS can store, so the whole stamp becomes 1 January
    // 1980, 00:00. The month, day and hour of the file are dropped too.
    EXPECT_EQ(stamp.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(stamp.time, 0);
    dos_.close(s.ax);
}

TEST_F(DosFilesTest, CommitAndCloseFailuresAreWriteFaults) {
    struct Handler : CriticalHandler {
        std::vector<std::uint8_t> codes;
        CriticalAction onCriticalError(std::uint8_t code) override {
            codes.push_back(code);
            return CriticalAction::Ignore;
        }
    } handler;
    dos_.setCriticalVector(&handler);
    Status created = dos_.create("C:\\DST\\NEW.TXT");
    ASSERT_FALSE(created.carry);
    EXPECT_TRUE(dos_.commitFile(created.ax));
    EXPECT_EQ(dos_.commitFile(200).ax, err::kInvalidHandle);
    for (Function function : {Function::Commit, Function::Close}) {
        // A HostError fault carries an errno, which goes through the host error mapping. For a
        // commit or a close, ENOSPC becomes a critical write fault and not the short write that a
        // write request would give.
        dos_.injectFault({.function = function, .kind = Fault::Kind::HostError, .code = ENOSPC});
    }
    dos_.commitFile(created.ax);
    dos_.close(created.ax);
    EXPECT_EQ(handler.codes,
              (std::vector<std::uint8_t>{critical::kWriteFault, critical::kWriteFault}));
    EXPECT_EQ(dos_.close(created.ax).ax, err::kInvalidHandle);  // the close was made
    // The handler is a local of this test and is destroyed before the fixture's Dos object, so the
    // pointer to it is taken out.
    dos_.setCriticalVector(nullptr);
}

TEST_F(DosFilesTest, DeleteTakesOnlyTheFileAHandleRead) {
    const auto path = c_ / "src" / "DOC.TXT";
    // The change in meanwhile runs after the file was read and closed but before the delete. The
    // other fields say whether the delete may still happen and what text must be left if not.
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool deleted;
        std::string left;
    };
    const std::vector<Case> cases = {
        {"unchanged", [] {}, true, ""},
        {"saved anew over it",
         [&] {
             // The name and the size match the file that was read, so only its identity on the
             // host and its time can tell the two apart.
             testing::writeFile(c_ / "src" / "DOC.NEW", "version");  // the same size
             std::filesystem::rename(c_ / "src" / "DOC.NEW", path);
         },
         false, "version"},
        {"written into, size kept",
         [&] {
             testing::writeFile(path, "VERSION");
             // Name, size and host file all stay the same here, so the time is the only sign of
             // the change. It is set explicitly because two quick writes could otherwise get the
             // same time stamp.
             timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         false, "VERSION"},
        {"grown", [&] { testing::writeFile(path, "version 2"); }, false, "version 2"},
    };
    for (const Case& c : cases) {
        testing::writeFile(path, "version");
        Status opened = dos_.open("C:\\SRC\\DOC.TXT");
        ASSERT_FALSE(opened.carry);
        FileIdentity identity;
        // The identity is taken while the handle is open and used after it is closed, so it has to
        // stand without the handle.
        ASSERT_TRUE(dos_.fileIdentity(opened.ax, identity));
        EXPECT_TRUE(dos_.close(opened.ax));
        c.meanwhile();
        // Starts as the opposite of the expected result, so a call that never sets it fails the
        // test.
        bool deleted = !c.deleted;
        // Keeping a changed file is not an error: the request succeeds and only the flag says that
        // nothing was deleted.
        EXPECT_TRUE(dos_.deleteFile("C:\\SRC\\DOC.TXT", identity, deleted)) << c.what;
        EXPECT_EQ(deleted, c.deleted) << c.what;
        EXPECT_EQ(std::filesystem::exists(path), !c.deleted) << c.what;
        if (!c.deleted) {
            EXPECT_EQ(testing::readFile(path), c.left) << c.what;
        }
    }
    std::filesystem::remove(path);
    bool deleted = true;
    // A file that is missing altogether is an error, unlike a changed one, and the flag is still
    // set to false.
    EXPECT_EQ(dos_.deleteFile("C:\\SRC\\DOC.TXT", FileIdentity{}, deleted).ax, err::kFileNotFound);
    EXPECT_FALSE(deleted);
}

TEST_F(DosFilesTest, ASearchThatFailsClosesItsFolder) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
        testing::writeFile(c_ / "src" / name, name);
    }
    // Counts this process's open descriptors. The iterator's own descriptor is included each time,
    // so it cancels out when two counts are compared.
    auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = descriptors();
    FindRecord record;
    dos_.setDiskTransferArea(&record);
    ASSERT_TRUE(dos_.findFirst("C:\\SRC\\*.TXT", 0));
    // A search that has more to find keeps one descriptor open, for its folder.
    EXPECT_EQ(descriptors(), before + 1);
    // With count and kind left at their defaults, the fault strikes the next findNext as a plain
    // DOS error, while two files are still to come.
    dos_.injectFault({.function = Function::FindNext, .code = err::kGeneralFailure});
    EXPECT_EQ(dos_.findNext().ax, err::kGeneralFailure);
    EXPECT_EQ(descriptors(), before);
    EXPECT_EQ(dos_.findNext().ax, err::kNoMoreFiles);  // the search is over
    // The record is a local that is destroyed before the fixture's Dos object, so the transfer
    // area must not go on pointing to it.
    dos_.setDiskTransferArea(nullptr);
}

}  // namespace
}  // namespace dos
