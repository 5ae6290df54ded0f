// Power cuts after a Copy and a Move: what the disk holds when the power goes a while after
// the operation reported success. Each run puts an ext4 file system in an image file, mounts
// it through a loop device, puts the files there and syncs them, then runs the operation
// through the program's own DOS layer, file services and CopyFiles (and Move's delete) as the
// Copy/Move window calls them. A few seconds later, once ext4 has committed its journal but
// long before the kernel writes dirty data back on its own, the image file is copied as it
// stands: the copy is the disk after the power cut. e2fsck checks it as a boot would, and it
// is mounted read-only to see what each name holds.
//
// Needs root, loop devices, ext4 in the kernel and mkfs.ext4 and e2fsck on PATH; skipped,
// with the reason, where one is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "copymove/filecopy/filecopy.h"
#include "dos/dos.h"
#include "filesvc/file_services.h"
#include "frame/file_delete.h"
#include "support/file_system_image.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

using test_support::namesIn;
using test_support::onPath;
using test_support::readFile;
using test_support::runTool;
using test_support::TempFolder;
using test_support::writeFile;

constexpr std::uintmax_t kImageSize = 64 << 20;
constexpr std::size_t kFileSize = 1 << 20;
constexpr int kRuns = 3;
// ext4 commits its journal every 5 s (the mount asks for that interval); the kernel writes
// dirty file data back after 30 s by default. A cut between the two shows a name whose
// rename is on the disk while the bytes it names may not be.
constexpr const char* kMountOptions = "commit=5";
constexpr auto kBeforeTheCut = std::chrono::seconds(7);

/// Something this machine lacks for the test: the test is skipped with its text.
struct Unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

// The reason the test cannot run here, found before anything is made; nothing when it can.
std::optional<std::string> missingTools() {
    if (::geteuid() != 0) {
        return "mounting a file system image needs root";
    }
    for (const char* tool : {"mkfs.ext4", "e2fsck"}) {
        if (!onPath(tool)) {
            return std::string(tool) + " is not on PATH";
        }
    }
    return std::nullopt;
}

fs::path newFolder(const fs::path& path) {
    fs::create_directory(path);
    return path;
}

// A loop device on an image file, given back when it goes.
class LoopDevice {
  public:
    LoopDevice(const fs::path& image, bool readOnly) {
        const FileDescriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
        if (!control) {
            throw Unavailable(errnoText("no loop devices: /dev/loop-control"));
        }
        const int mode = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
        const FileDescriptor backing(::open(image.c_str(), mode));
        if (!backing) {
            throw std::runtime_error(errnoText(image.string()));
        }
        // Another process may take the free device between the question and the claim.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
            if (number < 0) {
                throw Unavailable(errnoText("no free loop device"));
            }
            path_ = "/dev/loop" + std::to_string(number);
            FileDescriptor device(::open(path_.c_str(), mode));
            if (!device) {
                throw Unavailable(errnoText(path_));
            }
            loop_config config{};
            config.fd = static_cast<std::uint32_t>(backing.get());
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (readOnly ? LO_FLAGS_READ_ONLY : 0);
            if (::ioctl(device.get(), LOOP_CONFIGURE, &config) == 0) {
                device_ = std::move(device);
                return;
            }
            if (errno != EBUSY) {
                throw Unavailable(errnoText("loop device " + path_));
            }
        }
        throw std::runtime_error("every free loop device was taken before it could be claimed");
    }
    ~LoopDevice() { ::ioctl(device_.get(), LOOP_CLR_FD); }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    FileDescriptor device_;
};

// An ext4 file system on a loop device mounted at a folder, unmounted when it goes.
class Mount {
  public:
    Mount(const std::string& device, const fs::path& at, bool readOnly) : at_(at) {
        if (::mount(device.c_str(), at.c_str(), "ext4", readOnly ? MS_RDONLY : 0,
                    readOnly ? nullptr : kMountOptions) != 0) {
            if (errno == EPERM || errno == EACCES) {
                throw Unavailable(errnoText("mounting is refused to this process"));
            }
            if (errno == ENODEV) {
                throw Unavailable("the kernel has no ext4");
            }
            throw std::runtime_error(errnoText("mount " + device + " at " + at.string()));
        }
    }
    ~Mount() {
        if (::umount2(at_.c_str(), 0) != 0) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    const fs::path& root() const { return at_; }

  private:
    fs::path at_;
};

// An image mounted through a loop device of its own.
class MountedImage {
  public:
    MountedImage(const fs::path& image, const fs::path& at, bool readOnly)
        : loop_(image, readOnly), mount_(loop_.path(), newFolder(at), readOnly) {}

    const fs::path& root() const { return mount_.root(); }

  private:
    LoopDevice loop_;
    Mount mount_;
};

// A fresh ext4 image at `image`.
fs::path newFileSystem(const fs::path& image) {
    writeFile(image, "");
    fs::resize_file(image, kImageSize);
    const fs::path log = image.string() + ".log";
    if (runTool({"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0",
                 image.string()},
                log) != 0) {
        throw std::runtime_error("mkfs.ext4 failed: " + readFile(log));
    }
    return image;
}

// The disk of one run: a fresh file system in a temporary folder, mounted; all of it
// unmounted, given back and removed when it goes.
class Disk {
  public:
    Disk()
        : image_(newFileSystem(folder_ / "disk.img")),
          mounted_(image_, folder_ / "mounted", false) {}

    const fs::path& root() const { return mounted_.root(); }
    const fs::path& folder() const { return folder_.path(); }

    // Puts everything written so far on the disk: the state the power cut starts from. Only
    // this file system is synced (a sync of all would put the other runs' copies on their
    // disks too).
    void sync() const {
        const FileDescriptor fd(::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd || ::syncfs(fd.get()) != 0) {
            throw std::runtime_error(errnoText("syncfs " + root().string()));
        }
    }

    // The disk as a power cut at this moment leaves it: the image copied as it stands, then
    // checked and repaired by e2fsck as the boot after a cut does.
    fs::path cut() const {
        const fs::path after = folder_ / "after-the-cut.img";
        fs::copy_file(image_, after);
        const fs::path log = folder_ / "e2fsck.log";
        // 0: clean, 1: errors corrected, 2: corrected, the system should reboot.
        if (const int status = runTool({"e2fsck", "-fy", after.string()}, log);
            status < 0 || status > 2) {
            throw std::runtime_error("e2fsck -fy ended with " + std::to_string(status) + ": " +
                                     readFile(log));
        }
        return after;
    }

  private:
    TempFolder folder_{"tandril-power-cut-"};
    fs::path image_;
    MountedImage mounted_;
};

// Bytes of one size for each seed, none of them 0, so that a block that never reached the
// disk (zeros) is told apart from every byte of every pattern.
std::string pattern(std::uint32_t seed) {
    std::minstd_rand next(seed);
    std::string bytes(kFileSize, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(next() % 255 + 1);
    }
    return bytes;
}

const std::string& sourceBytes() {
    static const std::string bytes = pattern(1);
    return bytes;
}
const std::string& earlierBytes() {
    static const std::string bytes = pattern(2);
    return bytes;
}

std::optional<std::string> readIfThere(const fs::path& path) {
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    return readFile(path);
}

std::string describe(const std::optional<std::string>& bytes) {
    if (!bytes) {
        return "no file";
    }
    if (*bytes == sourceBytes()) {
        return "the source's bytes, whole";
    }
    if (*bytes == earlierBytes()) {
        return "the bytes it held before";
    }
    const std::string size = std::to_string(bytes->size()) + " bytes";
    if (bytes->find_first_not_of('\0') == std::string::npos) {
        return size + ", all zeros";
    }
    return size + " of neither file";
}

// The program's parts a Copy or Move goes through, on the disk's folders c (C:) and d (D:).
struct Program {
    explicit Program(const fs::path& disk)
        : root(disk), dos({{'C', root / "c"}, {'D', root / "d"}}, 'C') {}

    // CopyFiles of C:\SRC\DATA.BIN into `destination`, as the Copy/Move window calls it;
    // `copied` receives what a Move deletes. False when it reported an error.
    bool copyFiles(std::string destination, filecopy::MovedFiles* copied = nullptr) {
        std::string source = kSource;
        std::int16_t side = 0;
        std::int16_t stage = 0;
        filecopy::CopyFiles(files, dos, source, destination, side, stage, copied);
        return files.ErrPending() == 0;
    }

    static constexpr const char* kSource = "C:\\SRC\\DATA.BIN";
    fs::path root;
    dos::Dos dos;
    filesvc::FileServices files{dos};
};

struct PowerCutCase {
    // Puts the starting files on a fresh disk's root.
    std::function<void(const fs::path& root)> prepare;
    // Runs the operation as the Copy/Move window does.
    std::function<void(Program& program)> operate;
    // Checks what the disk holds after the cut, mounted at `root`.
    std::function<void(const fs::path& root)> check;
};

// Runs kRuns power cuts of one case, each on a disk of its own. Every disk is made, prepared
// and synced first and the operations then run one after another, so that the runs share one
// wait; after it each disk is cut and checked. A reason comes back when the machine cannot
// run it.
std::optional<std::string> runPowerCuts(const PowerCutCase& c) {
    if (auto missing = missingTools()) {
        return missing;
    }
    std::deque<Disk> disks;
    try {
        for (int run = 0; run < kRuns; ++run) {
            disks.emplace_back();
        }
    } catch (const Unavailable& reason) {
        return reason.what();
    }
    for (const Disk& disk : disks) {
        c.prepare(disk.root());
        disk.sync();
    }
    for (const Disk& disk : disks) {
        Program program(disk.root());
        c.operate(program);
    }
    if (::testing::Test::HasFatalFailure()) {
        return std::nullopt;
    }
    std::this_thread::sleep_for(kBeforeTheCut);
    int run = 0;
    for (const Disk& disk : disks) {
        SCOPED_TRACE("run " + std::to_string(++run));
        const MountedImage after(disk.cut(), disk.folder() / "after-the-cut", true);
        c.check(after.root());
    }
    return std::nullopt;
}

TEST(PowerCut, CopyOverAFileLeavesTheNameWithTheOldOrTheNewBytes) {
    const PowerCutCase copy{
        .prepare =
            [](const fs::path& root) {
                writeFile(root / "c" / "SRC" / "DATA.BIN", sourceBytes());
                writeFile(root / "d" / "DATA.BIN", earlierBytes());
            },
        .operate =
            [](Program& program) {
                ASSERT_TRUE(program.copyFiles("D:\\")) << program.files.DOSError();
                ASSERT_EQ(readFile(program.root / "d" / "DATA.BIN"), sourceBytes());
            },
        .check =
            [](const fs::path& root) {
                const auto held = readIfThere(root / "d" / "DATA.BIN");
                std::cout << "the destination holds " << describe(held) << '\n';
                EXPECT_TRUE(held == sourceBytes() || held == earlierBytes())
                    << "the destination is neither the file it was nor the copy";
                EXPECT_EQ(namesIn(root / "d"), std::set<std::string>{"DATA.BIN"});
            },
    };
    if (const auto reason = runPowerCuts(copy)) {
        GTEST_SKIP() << *reason;
    }
}

// Checks a Move's disk after the cut: the file whole at one of its two names at least, and
// the destination folder holding nothing but it.
void checkMoved(const fs::path& root) {
    const auto source = readIfThere(root / "c" / "SRC" / "DATA.BIN");
    const auto copy = readIfThere(root / "d" / "OUT" / "DATA.BIN");
    std::cout << "the source: " << describe(source) << "; the destination: " << describe(copy)
              << '\n';
    EXPECT_TRUE(source == sourceBytes() || copy == sourceBytes())
        << "neither the source nor the destination is whole";
    // A copy takes its name only once it is whole on the disk.
    EXPECT_TRUE(!copy || copy == sourceBytes()) << "the destination is there but not whole";
    const auto names = namesIn(root / "d" / "OUT");
    EXPECT_TRUE(names.empty() || names == std::set<std::string>{"DATA.BIN"})
        << "the destination folder holds " << names.size() << " names";
}

void prepareMove(const fs::path& root) {
    writeFile(root / "c" / "SRC" / "DATA.BIN", sourceBytes());
    newFolder(newFolder(root / "d") / "OUT");
}

TEST(PowerCut, MoveByCopyLeavesTheFileWholeUnderOneName) {
    const PowerCutCase move{
        .prepare = prepareMove,
        .operate =
            [](Program& program) {
                // As the Copy/Move window's Move where the file system refuses the rename:
                // the copy, then the delete of the very source copied.
                program.dos.injectFault({.function = dos::Function::MoveFile,
                                         .kind = dos::Fault::Kind::DosError,
                                         .code = dos::err::kAccessDenied});
                filecopy::MovedFiles moved;
                ASSERT_TRUE(program.copyFiles("D:\\OUT", &moved)) << program.files.DOSError();
                ASSERT_TRUE(moved.renamed.empty());
                EXPECT_EQ(frame::deleteCopiedFiles(program.dos, Program::kSource, moved.copied),
                          std::vector<std::string>{});
                ASSERT_FALSE(fs::exists(program.root / "c" / "SRC" / "DATA.BIN"));
                ASSERT_EQ(readFile(program.root / "d" / "OUT" / "DATA.BIN"), sourceBytes());
            },
        .check = checkMoved,
    };
    if (const auto reason = runPowerCuts(move)) {
        GTEST_SKIP() << *reason;
    }
}

TEST(PowerCut, MoveByRenameLeavesTheFileAtOneOfItsNames) {
    const PowerCutCase move{
        .prepare = prepareMove,
        .operate =
            [](Program& program) {
                filecopy::MovedFiles moved;
                ASSERT_TRUE(program.copyFiles("D:\\OUT", &moved)) << program.files.DOSError();
                ASSERT_EQ(moved.renamed, std::vector<std::string>{Program::kSource});
                ASSERT_FALSE(fs::exists(program.root / "c" / "SRC" / "DATA.BIN"));
                ASSERT_EQ(readFile(program.root / "d" / "OUT" / "DATA.BIN"), sourceBytes());
            },
        .check =
            [](const fs::path& root) {
                checkMoved(root);
                // Renamed, the file is at exactly one of its names.
                EXPECT_NE(fs::exists(root / "c" / "SRC" / "DATA.BIN"),
                          fs::exists(root / "d" / "OUT" / "DATA.BIN"));
            },
    };
    if (const auto reason = runPowerCuts(move)) {
        GTEST_SKIP() << *reason;
    }
}

}  // namespace
