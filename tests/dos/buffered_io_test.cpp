// The layer's file buffers on real folders: two handles of one file see each other's bytes
// and their writes reach the file in request order, a copy of a file with holes has the
// source's bytes and keeps its holes, a seek keeps what is gathered, a full disk is a count
// of 0 on the write whose write-out meets it and later writes go straight to the host, a
// host error at write-out is a critical write fault, the time set stands after the last
// write-out, and a source changed behind the layer's back during a copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

/// How a copy is made: the program's 4 KiB requests from the start, unless told
/// otherwise.
struct CopyWay {
    std::size_t unit = kUnit;
    /// Where both files' handles start (a seek on each).
    std::uint64_t start = 0;
    /// A second handle of the copy reads back every piece after it is written.
    bool readBack = false;
    /// The copy is committed after its date and time are set, as a Move's is.
    bool commit = false;
    std::function<void(std::size_t piece)> afterRead = nullptr;
};
/// Data pieces of a file with holes: `length` bytes at `at`, and the file's size.
struct Layout {
    std::vector<std::pair<std::uint64_t, std::size_t>> pieces;
    std::uint64_t size;
};

void makeSparse(const fs::path& path, const Layout& layout) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    int seed = 0;
    for (auto [at, length] : layout.pieces) {
        const std::string data = pattern(length, ++seed);
        ASSERT_EQ(::pwrite(fd, data.data(), data.size(), off_t(at)), ssize_t(data.size()));
    }
    ASSERT_EQ(::ftruncate(fd, off_t(layout.size)), 0);
    ::close(fd);
}

/// Where two files first differ ("" when they hold the same bytes): the sizes, then every
/// data region either names, read from both (a hole reads as zeros).
std::string firstDifference(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b)) {
        return "sizes " + std::to_string(fs::file_size(a)) + " and " +
               std::to_string(fs::file_size(b));
    }
    std::string difference;
    int fds[2] = {::open(a.c_str(), O_RDONLY), ::open(b.c_str(), O_RDONLY)};
    for (int regions : fds) {
        for (off_t at = 0; difference.empty();) {
            const off_t data = ::lseek(regions, at, SEEK_DATA);
            if (data < 0) {
                break;
            }
            const off_t hole = ::lseek(regions, data, SEEK_HOLE);
            std::string first(std::size_t(hole - data), '\0');
            std::string second(first.size(), '\0');
            EXPECT_EQ(::pread(fds[0], first.data(), first.size(), data), ssize_t(first.size()));
            EXPECT_EQ(::pread(fds[1], second.data(), second.size(), data), ssize_t(first.size()));
            if (first != second) {
                const auto [x, y] = std::mismatch(first.begin(), first.end(), second.begin());
                difference = "byte " + std::to_string(data + (x - first.begin()));
            }
            at = hole;
        }
    }
    ::close(fds[0]);
    ::close(fds[1]);
    return difference;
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
    /// Copies SOURCE.DAT into OUT as the program does: reads and writes of `way.unit`
    /// bytes, then the source's date and time. The first write that stores less ends it;
    /// returns the bytes the writes acknowledged.
    std::size_t copy(const CopyWay& way = {}) {
        Status in = dos_.open("SOURCE.DAT");
        EXPECT_FALSE(in.carry);
        DateTime stamp;
        dos_.getFileTime(in.ax, stamp);
        Status out = dos_.create("OUT\\SOURCE.DAT");
        EXPECT_FALSE(out.carry);
        Status back{};
        if (way.readBack) {
            back = dos_.open("OUT\\SOURCE.DAT", 0);
            EXPECT_FALSE(back.carry);
        }
        for (Handle h : {in.ax, out.ax, back.ax}) {
            std::uint64_t at = 0;
            EXPECT_TRUE(h == 0 || !dos_.seek(h, 0, std::int64_t(way.start), at).carry);
        }
        std::vector<std::uint8_t> buffer(way.unit);
        std::size_t stored = 0;
        for (std::size_t piece = 0;; ++piece) {
            Status r = dos_.read(in.ax, buffer);
            if (r.carry || r.ax == 0) {
                break;
            }
            if (way.afterRead) {
                way.afterRead(piece);
            }
            Status w = dos_.write(out.ax, std::span(buffer.data(), r.ax));
            if (w.carry) {
                break;
            }
            stored += w.ax;
            if (w.ax < r.ax) {
                break;
            }
            if (way.readBack) {
                std::vector<std::uint8_t> again(r.ax);
                EXPECT_EQ(dos_.read(back.ax, again).ax, r.ax);
                EXPECT_TRUE(std::equal(again.begin(), again.end(), buffer.begin()))
                    << "read back at piece " << piece;
            }
        }
        dos_.setFileTime(out.ax, stamp);
        if (way.commit) {
            EXPECT_FALSE(dos_.commitFile(out.ax).carry);
        }
        EXPECT_FALSE(dos_.close(out.ax).carry);
        if (way.readBack) {
            dos_.close(back.ax);
        }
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

TEST_F(BufferedIoTest, ACopyHasTheSourcesBytesAndKeepsItsHolesWhateverTheirLayout) {
    // Holes shorter and longer than the write-behind, data after a hole, a file ending in a
    // hole or in data, requests of 512, 4096 and 65535 bytes, a second handle reading the
    // copy back as it is written, and a copy made past 4 GiB.
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
    const Layout reproduction{{{0, 4096}, {8192, kMiB}}, 4 * kMiB};
    auto holesOf = [](std::uint64_t hole) {
        return Layout{{{0, 64 * 1024}, {64 * 1024 + hole, 300 * 1024}}, 364 * 1024 + 2 * hole};
    };
    struct Case {
        const char* what;
        Layout layout;
        CopyWay way = {};
    };
    const Case cases[] = {
        {"data, a hole of 4 KiB, 1 MiB of data, a hole to 4 MiB", reproduction},
        {"holes of 4 KiB", holesOf(4 * kKiB)},
        {"holes of 64 KiB", holesOf(64 * kKiB)},
        {"holes of 196 KiB", holesOf(196 * kKiB)},
        {"holes of 1 MiB", holesOf(kMiB)},
        {"a hole first, ending in data", {{{300 * kKiB, 5000}, {400 * kKiB, 3 * kMiB}}, 0}},
        {"requests of 512 bytes", reproduction, {.unit = 512}},
        {"requests of 65535 bytes", reproduction, {.unit = 65535}},
        {"read back through a second handle", reproduction, {.readBack = true}},
        {"past 4 GiB",
         {{{k4GiB - 8192, 4096}, {k4GiB - 100, 70 * kKiB}, {k4GiB + kMiB, 10}}, k4GiB + 2 * kMiB},
         {.start = k4GiB - 64 * kKiB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copied());
        Layout layout = c.layout;
        if (layout.size == 0) {
            layout.size = layout.pieces.back().first + layout.pieces.back().second;
        }
        makeSparse(source(), layout);
        const std::uint64_t expected = layout.size - c.way.start;
        EXPECT_EQ(copy(c.way), expected);
        EXPECT_EQ(firstDifference(source(), copied()), "");
        // The holes stay holes: the copy takes about the source's storage.
        EXPECT_LE(allocated(copied()), allocated(source()) * 5 / 4 + kSlack);
    }
}

TEST_F(BufferedIoTest, WritesOfTwoHandlesReachTheFileInRequestOrder) {
    // "AAAA" through one handle, then "BB" through another at the same offset: whichever
    // handle is closed first, the file holds what plain writes in that order leave.
    for (bool laterClosesFirst : {true, false}) {
        SCOPED_TRACE(laterClosesFirst ? "B closed first" : "A closed first");
        Status a = dos_.create("ORDER.DAT");
        ASSERT_FALSE(a.carry);
        Status b = dos_.open("ORDER.DAT", 1);
        ASSERT_FALSE(b.carry);
        EXPECT_EQ(write(a.ax, "AAAA").ax, 4);
        EXPECT_EQ(write(b.ax, "BB").ax, 2);
        for (Handle h : laterClosesFirst ? std::vector{b.ax, a.ax} : std::vector{a.ax, b.ax}) {
            EXPECT_FALSE(dos_.close(h).carry);
        }
        EXPECT_EQ(testing::readFile(c_.path() / "ORDER.DAT"), "BBAA");
    }
}

TEST_F(BufferedIoTest, ASeekMovesThePositionAndKeepsWhatIsGathered) {
    Status out = dos_.create("SEEK.DAT");
    ASSERT_FALSE(out.carry);
    EXPECT_EQ(write(out.ax, "hello world").ax, 11);
    std::uint64_t at = 0;
    // The end counts the bytes gathered, which stay at their own offset.
    EXPECT_FALSE(dos_.seek(out.ax, 2, -5, at).carry);
    EXPECT_EQ(at, 6u);
    EXPECT_EQ(write(out.ax, "WORLD").ax, 5);
    EXPECT_FALSE(dos_.seek(out.ax, 1, -11, at).carry);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(read(out.ax, 100), "hello WORLD");
    Status past = dos_.seek(out.ax, 0, std::int64_t{5} << 32, at);
    EXPECT_FALSE(past.carry);
    EXPECT_EQ(at, std::uint64_t{5} << 32);
    EXPECT_EQ(write(out.ax, "!").ax, 1);
    // Refused: a bad origin, a position before the start, a handle not open.
    EXPECT_EQ(dos_.seek(out.ax, 3, 0, at).ax, err::kInvalidFunction);
    EXPECT_EQ(dos_.seek(out.ax, 1, -(std::int64_t{6} << 32), at).ax, err::kInvalidFunction);
    EXPECT_EQ(dos_.seek(200, 0, 0, at).ax, err::kInvalidHandle);
    EXPECT_FALSE(dos_.seek(out.ax, 1, 0, at).carry);  // the refused seeks moved nothing
    EXPECT_EQ(at, std::uint64_t{5} << 32 | 1);
    EXPECT_FALSE(dos_.close(out.ax).carry);
    EXPECT_EQ(fs::file_size(c_.path() / "SEEK.DAT"), (std::uint64_t{5} << 32) + 1);
}

TEST_F(BufferedIoTest, AFullDiskIsACountOfZeroOnTheWriteWhoseWriteOutMeetsIt) {
    // The disk takes `room` bytes: the write-out that meets its end stores them, and the
    // write that made it stores nothing. The copy stops there and its file holds what fit.
    struct Case {
        const char* what;
        std::uint64_t room;
    };
    const Case cases[] = {
        {"at a buffer boundary", kMiB},
        {"inside a buffer", kMiB + 1000},
        {"nothing fits", 0},
    };
    testing::writeFile(source(), pattern(2 * kMiB));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copied());
        dos_.limitRoom(c.room);
        EXPECT_LT(copy(), 2 * kMiB);
        EXPECT_EQ(testing::readFile(copied()), pattern(c.room));
        // Nothing stays allocated past the end of the file.
        EXPECT_LE(allocated(copied()), (c.room + kUnit - 1) / kUnit * kUnit + kSlack);
    }
    dos_.limitRoom(std::nullopt);
}

TEST_F(BufferedIoTest, AfterAFullDiskWritesGoStraightToTheHost) {
    constexpr std::size_t kBuffer = FileStream::kWriteBehind;
    dos_.limitRoom(kBuffer - 1000);
    Status out = dos_.create("OUT.DAT");
    ASSERT_FALSE(out.carry);
    for (std::size_t at = 0; at < kBuffer; at += kUnit) {
        ASSERT_EQ(write(out.ax, pattern(kUnit, int(at / kUnit))).ax, kUnit);
    }
    // This write finds the buffer full: its write-out stores what fits, and it stores nothing.
    Status full = write(out.ax, pattern(kUnit));
    EXPECT_FALSE(full.carry);
    EXPECT_EQ(full.ax, 0);
    EXPECT_EQ(fs::file_size(c_.path() / "OUT.DAT"), kBuffer - 1000);
    // From here on each write meets the disk itself: none is acknowledged that it cannot hold.
    EXPECT_EQ(write(out.ax, "more").ax, 0);
    dos_.limitRoom(std::nullopt);
    EXPECT_EQ(write(out.ax, "tail").ax, 4);
    EXPECT_EQ(fs::file_size(c_.path() / "OUT.DAT"), kBuffer + 4);  // on the host at once
    EXPECT_FALSE(dos_.close(out.ax).carry);
    const std::string file = testing::readFile(c_.path() / "OUT.DAT");
    EXPECT_EQ(file.substr(kBuffer - 1000, 1000), std::string(1000, '\0'));  // what did not fit
    EXPECT_EQ(file.substr(kBuffer), "tail");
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

    // A full disk met at the write-out of a request other than a write is no short count:
    // a write fault too, and what was gathered stays for the next write-out.
    handler.codes.clear();
    Status again = dos_.create("AGAIN.DAT");
    EXPECT_EQ(write(again.ax, pattern(100)).ax, 100);
    dos_.injectHostFault({.call = HostFault::Call::WriteOut, .error = ENOSPC});
    EXPECT_TRUE(dos_.commitFile(again.ax).carry);
    EXPECT_EQ(handler.codes, std::vector<std::uint8_t>{critical::kWriteFault});
    EXPECT_FALSE(dos_.close(again.ax).carry);
    EXPECT_EQ(testing::readFile(c_.path() / "AGAIN.DAT"), pattern(100));
}

TEST_F(BufferedIoTest, TheCopyKeepsTheSourcesExactTimeAfterItsLastWriteOut) {
    // The time is set while bytes are still gathered; a commit (a Move's) or the close
    // writes them out after it.
    testing::writeFile(source(), pattern(kMiB + 5000));
    const timespec times[2] = {{0, UTIME_OMIT}, {1'234'567'890, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source().c_str(), times, 0), 0);
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "closed");
        fs::remove(copied());
        copy({.commit = commit});
        struct stat st {};
        ASSERT_EQ(::stat(copied().c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
        EXPECT_EQ(testing::readFile(copied()), testing::readFile(source()));
    }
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
