// The layer's file buffers on real folders: two handles of one file see each other's bytes,
// a copy of a file with holes keeps them, a full disk is a short count on the very request
// that meets it, where storage cannot be reserved writes go through at once, a host error at
// write-out is a critical write fault, the time set stands after the last write-out, and a
// source changed behind the layer's back during a copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/file_stream.h"
#include "temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr std::size_t kUnit = 4096;  // the program's copy buffer
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kReadAhead = FileStream::kReadAhead;

std::string pattern(std::size_t size, int seed = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i / 7 + static_cast<std::size_t>(seed)) % 26);
    }
    return bytes;
}

std::uint64_t allocated(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

class RecordingHandler : public CriticalHandler {
  public:
    CriticalAction onCriticalError(std::uint8_t code) override {
        codes.push_back(code);
        return CriticalAction::Fail;
    }
    std::vector<std::uint8_t> codes;
};

class BufferedIoTest : public ::testing::Test {
  protected:
    BufferedIoTest() { fs::create_directories(c_.path() / "OUT"); }
    Status write(Handle h, const std::string& bytes) {
        return dos_.write(h, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    std::string read(Handle h, std::size_t count) {
        std::vector<std::uint8_t> buffer(count);
        Status s = dos_.read(h, buffer);
        EXPECT_FALSE(s.carry);
        return std::string(buffer.begin(), buffer.begin() + (s.carry ? 0 : s.ax));
    }
    /// Copies SOURCE.DAT into OUT as the program does: 4 KiB reads and writes, then the
    /// source's date and time. The first write that stores less ends it; returns the bytes
    /// stored.
    std::size_t copy(const std::function<void(std::size_t unit)>& afterRead = nullptr) {
        Status in = dos_.open("SOURCE.DAT");
        EXPECT_FALSE(in.carry);
        DateTime stamp;
        dos_.getFileTime(in.ax, stamp);
        Status out = dos_.create("OUT\\SOURCE.DAT");
        EXPECT_FALSE(out.carry);
        std::vector<std::uint8_t> buffer(kUnit);
        std::size_t stored = 0;
        for (std::size_t unit = 0;; ++unit) {
            Status r = dos_.read(in.ax, buffer);
            if (r.carry || r.ax == 0) {
                break;
            }
            if (afterRead) {
                afterRead(unit);
            }
            Status w = dos_.write(out.ax, std::span(buffer.data(), r.ax));
            if (w.carry) {
                break;
            }
            stored += w.ax;
            if (w.ax < r.ax) {
                break;
            }
        }
        dos_.setFileTime(out.ax, stamp);
        EXPECT_FALSE(dos_.close(out.ax).carry);
        dos_.close(in.ax);
        return stored;
    }
    fs::path source() const { return c_.path() / "SOURCE.DAT"; }
    fs::path copied() const { return c_.path() / "OUT" / "SOURCE.DAT"; }
    /// Storage a file holds beyond what its bytes need: the blocks of the file system's own
    /// records of a file in many pieces, never a buffer's reservation.
    static constexpr std::uint64_t kSlack = 64 * 1024;

    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
};

TEST_F(BufferedIoTest, TwoHandlesOfOneFileSeeEachOthersBytes) {
    testing::writeFile(source(), pattern(3 * kUnit));
    Status reader = dos_.open("SOURCE.DAT", 0);
    Status writer = dos_.open("SOURCE.DAT", 1);
    ASSERT_FALSE(reader.carry);
    ASSERT_FALSE(writer.carry);
    // The reader has read ahead past what the writer now overwrites.
    EXPECT_EQ(read(reader.ax, 10), pattern(10));
    EXPECT_EQ(write(writer.ax, std::string(20, 'W')).ax, 20);
    EXPECT_EQ(read(reader.ax, 15), std::string(10, 'W') + pattern(25).substr(20));

    // A new file: what one handle writes, one opened after it reads, and the other way on.
    Status created = dos_.create("NEW.DAT");
    ASSERT_FALSE(created.carry);
    EXPECT_EQ(write(created.ax, "first").ax, 5);
    Status second = dos_.open("NEW.DAT", 0);
    ASSERT_FALSE(second.carry);
    EXPECT_EQ(read(second.ax, 100), "first");
    EXPECT_EQ(write(created.ax, " and more").ax, 9);
    EXPECT_EQ(read(second.ax, 100), " and more");
    for (Handle h : {reader.ax, writer.ax, created.ax, second.ax}) {
        EXPECT_FALSE(dos_.close(h).carry);
    }
    EXPECT_EQ(testing::readFile(c_.path() / "NEW.DAT"), "first and more");
}

TEST_F(BufferedIoTest, ACopyOfAFileWithHolesKeepsThemAndAFileWithoutHasNone) {
    struct Case {
        const char* what;
        bool holes;
    };
    for (const Case& c : {Case{"holes", true}, Case{"zeros written out", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove(copied());
        // 5 MiB: data, a hole of 2 MiB, data across a buffer's end, and a hole at the end.
        const std::string data = pattern(kMiB + 3000);
        {
            int fd = ::open(source().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            if (!c.holes) {
                const std::string zeros(5 * kMiB, '\0');
                ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 0), ssize_t(zeros.size()));
            }
            ASSERT_EQ(::pwrite(fd, data.data(), kUnit, 0), ssize_t(kUnit));
            ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 3 * kMiB - 1000),
                      ssize_t(data.size()));
            ASSERT_EQ(::ftruncate(fd, 5 * kMiB), 0);
            ::close(fd);
        }
        EXPECT_EQ(copy(), 5 * kMiB);
        EXPECT_EQ(testing::readFile(copied()), testing::readFile(source()));
        EXPECT_NEAR(double(allocated(copied())), double(allocated(source())), double(kSlack));
    }
}

TEST_F(BufferedIoTest, AFullDiskIsAShortCountOnTheRequestThatMeetsIt) {
    struct Case {
        const char* what;
        std::uint64_t room;
        std::size_t stored;
    };
    const Case cases[] = {
        {"at a buffer boundary", kMiB, kMiB},
        {"inside a buffer", kMiB + 1000, kMiB + 1000},
        {"on the first write", 0, 0},
    };
    testing::writeFile(source(), pattern(2 * kMiB));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copied());
        dos_.limitRoom(c.room);
        EXPECT_EQ(copy(), c.stored);
        EXPECT_EQ(testing::readFile(copied()), pattern(c.stored));
        // Nothing stays reserved past the end of the file.
        EXPECT_LE(allocated(copied()), (c.stored + kUnit - 1) / kUnit * kUnit + kSlack);
    }
}

TEST_F(BufferedIoTest, WritesGoThroughAtOnceWhereStorageCannotBeReserved) {
    struct Case {
        const char* what;
        int reserveError;
        std::uint64_t onTheHostBeforeTheClose;
    };
    for (const Case& c : {Case{"reserved", 0, 0}, Case{"cannot reserve", EOPNOTSUPP, kUnit}}) {
        SCOPED_TRACE(c.what);
        if (c.reserveError != 0) {
            dos_.injectHostFault({.call = HostFault::Call::Reserve, .error = c.reserveError});
        }
        Status out = dos_.create("OUT.DAT");
        ASSERT_FALSE(out.carry);
        EXPECT_EQ(write(out.ax, pattern(kUnit)).ax, kUnit);
        EXPECT_EQ(fs::file_size(c_.path() / "OUT.DAT"), c.onTheHostBeforeTheClose);
        EXPECT_FALSE(dos_.close(out.ax).carry);
        EXPECT_EQ(testing::readFile(c_.path() / "OUT.DAT"), pattern(kUnit));
        EXPECT_EQ(allocated(c_.path() / "OUT.DAT"), kUnit);
    }
}

TEST_F(BufferedIoTest, AHostErrorAtWriteOutIsTheCriticalWriteFault) {
    RecordingHandler handler;
    dos_.setCriticalVector(&handler);
    Status out = dos_.create("OUT.DAT");
    ASSERT_FALSE(out.carry);
    EXPECT_EQ(write(out.ax, pattern(100)).ax, 100);  // acknowledged, not yet written out
    dos_.injectHostFault({.call = HostFault::Call::WriteOut, .error = EIO});
    Status closed = dos_.close(out.ax);
    EXPECT_TRUE(closed.carry);
    EXPECT_EQ(handler.codes, std::vector<std::uint8_t>{critical::kWriteFault});
    EXPECT_EQ(dos_.extendedError().code, err::kWriteFault);
    EXPECT_EQ(dos_.close(out.ax).ax, err::kInvalidHandle);  // the handle is gone all the same

    // A full disk met at write-out is no short count of a later request: a write fault too.
    handler.codes.clear();
    Status again = dos_.create("AGAIN.DAT");
    EXPECT_EQ(write(again.ax, pattern(100)).ax, 100);
    dos_.injectHostFault({.call = HostFault::Call::WriteOut, .error = ENOSPC});
    DateTime stamp{};
    EXPECT_TRUE(dos_.setFileTime(again.ax, stamp).carry);
    EXPECT_EQ(handler.codes, std::vector<std::uint8_t>{critical::kWriteFault});
    EXPECT_FALSE(dos_.close(again.ax).carry);
    EXPECT_EQ(testing::readFile(c_.path() / "AGAIN.DAT"), pattern(100));
}

TEST_F(BufferedIoTest, TheCopyKeepsTheSourcesExactTimeAfterItsLastWriteOut) {
    testing::writeFile(source(), pattern(kMiB + 5000));
    const timespec times[2] = {{0, UTIME_OMIT}, {1'234'567'890, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source().c_str(), times, 0), 0);
    copy();
    struct stat st {};
    ASSERT_EQ(::stat(copied().c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
}

TEST_F(BufferedIoTest, ASourceChangedBehindTheLayerDuringTheCopy) {
    // The copy is the source as the layer read it: one host read fills a buffer, and a
    // change after it shows from the next read on.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::string copy;
    };
    const std::string original = pattern(kReadAhead + 2 * kUnit);
    const Case cases[] = {
        {"grows", [](const fs::path& p) { testing::writeFile(p, pattern(kReadAhead + 3 * kUnit)); },
         pattern(kReadAhead + 3 * kUnit)},
        {"shrinks", [](const fs::path& p) { fs::resize_file(p, kUnit); },
         original.substr(0, kReadAhead)},
        {"is replaced",
         [](const fs::path& p) {
             testing::writeFile(p.parent_path() / "other", pattern(kReadAhead + 2 * kUnit, 5));
             fs::rename(p.parent_path() / "other", p);
         },
         original},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::writeFile(source(), original);
        fs::remove(copied());
        // The change comes before the second fill of the read-ahead.
        dos_.injectHostFault({.call = HostFault::Call::ReadAhead, .nth = 2, .before = [this, &c] {
                                  c.change(source());
                              }});
        copy();
        EXPECT_EQ(testing::readFile(copied()), c.copy);
        dos_.clearFaults();
    }
}

TEST_F(BufferedIoTest, CommitPutsTheBytesOnTheHostBeforeTheClose) {
    Status out = dos_.create("OUT.DAT");
    ASSERT_FALSE(out.carry);
    EXPECT_EQ(write(out.ax, "committed").ax, 9);
    EXPECT_FALSE(dos_.commitFile(out.ax).carry);
    EXPECT_EQ(testing::readFile(c_.path() / "OUT.DAT"), "committed");
    EXPECT_EQ(dos_.commitFile(200).ax, err::kInvalidHandle);
    EXPECT_FALSE(dos_.close(out.ax).carry);
}

}  // namespace
}  // namespace dos
