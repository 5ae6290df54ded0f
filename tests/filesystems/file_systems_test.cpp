// Copies and moves on the file systems people have: XFS with reflink and btrfs, which share
// blocks between files, and exFAT and FAT, which have no unnamed files, no rename that refuses
// a taken name and no hard links. Each runs on a loop-mounted image (test_support's
// FileSystemImage) through the program's own DOS layer, file services and CopyFiles, and
// Move's delete of its copied files, as the Copy/Move window calls them, with drives C: and
// D: on folders of the image. Skipped, with the reason, where the machine cannot make and
// mount the image.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "errors/numbers.h"
#include "filesvc/file_services.h"
#include "frame/file_delete.h"
#include "support/file_system_image.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

using test_support::FileSystemImage;
using test_support::FileSystemKind;
using test_support::namesIn;
using test_support::readFile;
using test_support::writeFile;

constexpr std::size_t kFileSize = 3 << 20;

// Bytes of real data, different for each seed.
std::string pattern(std::uint32_t seed, std::size_t size = kFileSize) {
    std::minstd_rand next(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(next());
    }
    return bytes;
}

const std::string& sourceBytes() {
    static const std::string bytes = pattern(1);
    return bytes;
}

struct stat statOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// The program's parts a Copy or Move goes through, on the folders c (C:) and d (D:) of one
// folder of the image, with C:\SRC\DATA.BIN as the file copied or moved.
struct Program {
    explicit Program(const fs::path& folder)
        : c(prepared(folder) / "c"), d(folder / "d"), dos({{'C', c}, {'D', d}}, 'C') {}

    // Puts the source in the folder, and an empty D:, before the drives are set up.
    static const fs::path& prepared(const fs::path& folder) {
        const fs::path file = folder / "c" / "SRC" / "DATA.BIN";
        writeFile(file, sourceBytes());
        // An even second, which DOS's time of day can hold.
        test_support::setLocalTime(file, 2010, 6, 7, 8, 9, 10);
        fs::create_directories(folder / "d");
        return folder;
    }

    fs::path source() const { return c / "SRC" / "DATA.BIN"; }
    fs::path destination() const { return d / "DATA.BIN"; }

    // CopyFiles of C:\SRC\DATA.BIN into D:\, as the Copy/Move window calls it; a Move then
    // deletes what it copied (what it renamed is gone from the source already). The file
    // services' error number, 0 when there was none.
    int copyOrMove(bool move) {
        std::string from = kSource;
        std::string to = "D:\\";
        std::int16_t side = 0;
        std::int16_t stage = 0;
        filecopy::CopyFiles(files, dos, from, to, side, stage, move ? &moved : nullptr);
        if (files.ErrPending() != 0) {
            return files.DOSError();
        }
        if (move && !moved.copied.empty()) {
            EXPECT_EQ(frame::deleteCopiedFiles(dos, kSource, moved.copied),
                      std::vector<std::string>{});
        }
        return 0;
    }

    static constexpr const char* kSource = "C:\\SRC\\DATA.BIN";
    fs::path c;
    fs::path d;
    dos::Dos dos;
    filesvc::FileServices files{dos};
    filecopy::MovedFiles moved;
};

class OnImage : public ::testing::TestWithParam<FileSystemKind> {
  protected:
    void SetUp() override {
        image_ = std::make_unique<FileSystemImage>(GetParam());
        if (image_->refused()) {
            GTEST_SKIP() << *image_->refused();
        }
    }

    const fs::path& root() const { return image_->root(); }

  private:
    std::unique_ptr<FileSystemImage> image_;
};

std::string kindName(const ::testing::TestParamInfo<FileSystemKind>& info) {
    return std::string(test_support::kindName(info.param));
}

// The copies and moves of the Copy/Move window, each in folders of its own on the image.
using CopiesAndMoves = OnImage;

TEST_P(CopiesAndMoves, LeaveTheRightBytesAndTimeAndNothingElse) {
    struct Journey {
        const char* name;
        bool move;
        // What D:\DATA.BIN holds before the journey, if anything.
        std::optional<std::string> before;
        // What another program writes at D:\DATA.BIN while the copy is made, if anything.
        std::optional<std::string> meanwhile;
    };
    const std::string older = pattern(2, 5000);
    const std::string newcomer = pattern(3, 7000);
    const std::vector<Journey> journeys = {
        {"a Copy to a free name", false, std::nullopt, std::nullopt},
        {"a Copy over a file", false, older, std::nullopt},
        {"a Move to a free name", true, std::nullopt, std::nullopt},
        {"a Move over a file", true, older, std::nullopt},
        {"a Copy to a name another program takes meanwhile", false, std::nullopt, newcomer},
    };
    int folder = 0;
    for (const Journey& j : journeys) {
        SCOPED_TRACE(j.name);
        Program program(root() / std::to_string(++folder));
        if (j.before) {
            writeFile(program.destination(), *j.before);
        }
        if (j.meanwhile) {
            program.dos.injectFault(
                {.function = dos::Function::PlaceCopy,
                 .kind = dos::Fault::Kind::Meanwhile,
                 .before = [&] { writeFile(program.destination(), *j.meanwhile); }});
        }
        const struct stat source = statOf(program.source());
        const int error = program.copyOrMove(j.move);

        if (j.meanwhile) {
            // The newcomer stays, the copy goes.
            EXPECT_EQ(error, errors::number(errors::ServiceError::FileAlreadyExists));
            EXPECT_EQ(readFile(program.destination()), *j.meanwhile);
            EXPECT_EQ(readFile(program.source()), sourceBytes());
        } else {
            ASSERT_EQ(error, 0);
            ASSERT_TRUE(fs::exists(program.destination()));
            EXPECT_TRUE(readFile(program.destination()) == sourceBytes())
                << "the destination holds " << fs::file_size(program.destination())
                << " bytes, not the source's";
            EXPECT_EQ(statOf(program.destination()).st_mtim.tv_sec, source.st_mtim.tv_sec);
            EXPECT_EQ(fs::exists(program.source()), !j.move);
        }
        // No hidden copy, no empty placeholder, nothing else.
        EXPECT_EQ(namesIn(program.d), std::set<std::string>{"DATA.BIN"});
        EXPECT_EQ(namesIn(program.c / "SRC"),
                  j.move ? std::set<std::string>{} : std::set<std::string>{"DATA.BIN"});
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CopiesAndMoves,
                         ::testing::Values(FileSystemKind::Xfs, FileSystemKind::Btrfs,
                                           FileSystemKind::ExFat, FileSystemKind::Fat),
                         kindName);

// The extents of a file as the file system maps them, once its bytes are on the disk.
struct Extents {
    std::uint64_t length = 0;  // all extents together
    std::uint64_t shared = 0;  // of them, those shared with another file
};

Extents extentsOf(const fs::path& path) {
    constexpr unsigned kMost = 256;
    // The request's head and room for its extents after it, 8-byte aligned as both are.
    std::vector<std::uint64_t> storage((sizeof(fiemap) + kMost * sizeof(fiemap_extent)) / 8 + 1);
    auto* map = reinterpret_cast<fiemap*>(storage.data());
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kMost;
    Extents extents;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    const int mapped = ::ioctl(fd, FS_IOC_FIEMAP, map);
    ::close(fd);
    EXPECT_EQ(mapped, 0) << "FIEMAP of " << path;
    for (unsigned i = 0; mapped == 0 && i < map->fm_mapped_extents; ++i) {
        const fiemap_extent& extent = map->fm_extents[i];
        extents.length += extent.fe_length;
        if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
            extents.shared += extent.fe_length;
        }
    }
    return extents;
}

// On the file systems that share blocks between files.
using BlockSharing = OnImage;

TEST_P(BlockSharing, ACopySharesTheSourcesBlocks) {
    struct Case {
        const char* name;
        bool over;  // a file at the destination name before the copy
    };
    int folder = 0;
    for (const Case& c : {Case{"to a free name", false}, Case{"over a file", true}}) {
        SCOPED_TRACE(c.name);
        Program program(root() / std::to_string(++folder));
        if (c.over) {
            writeFile(program.destination(), pattern(2));
        }
        const struct stat source = statOf(program.source());
        ASSERT_EQ(program.copyOrMove(false), 0) << program.files.DOSError();
        EXPECT_TRUE(readFile(program.destination()) == sourceBytes());
        EXPECT_EQ(statOf(program.destination()).st_mtim.tv_sec, source.st_mtim.tv_sec);
        const Extents copy = extentsOf(program.destination());
        EXPECT_GE(copy.length, kFileSize);
        EXPECT_EQ(copy.shared, copy.length) << "of the copy's extents, not all are shared";
        EXPECT_EQ(namesIn(program.d), std::set<std::string>{"DATA.BIN"});
    }
}

TEST_P(BlockSharing, AMoveWithinTheImageIsARename) {
    Program program(root());
    const struct stat source = statOf(program.source());
    ASSERT_EQ(program.copyOrMove(true), 0);
    EXPECT_EQ(program.moved.renamed, std::vector<std::string>{Program::kSource});
    EXPECT_TRUE(program.moved.copied.empty());
    EXPECT_FALSE(fs::exists(program.source()));
    const struct stat moved = statOf(program.destination());
    EXPECT_EQ(moved.st_dev, source.st_dev);
    EXPECT_EQ(moved.st_ino, source.st_ino);
    EXPECT_TRUE(readFile(program.destination()) == sourceBytes());
}

INSTANTIATE_TEST_SUITE_P(FileSystems, BlockSharing,
                         ::testing::Values(FileSystemKind::Xfs, FileSystemKind::Btrfs), kindName);

}  // namespace
