// A file system of one kind that people have, in a sparse image file in a temporary folder,
// formatted and mounted at a folder beside it: XFS (with reflink) and btrfs through the
// kernel's own drivers on a loop device, exFAT and FAT through their FUSE drivers (exfat-fuse
// on a loop device, fusefat on the image file), for the kernel here may have no driver of its
// own for them. Everything is unmounted, detached and removed when it goes, however the test
// ends. Where the machine cannot make one (not root, no loop devices or /dev/fuse, a tool or a
// driver missing, a tool that failed), nothing is mounted and refused() says why, with the
// tool's own output.
#pragma once

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_files.h"

namespace test_support {

enum class FileSystemKind { Xfs, Btrfs, ExFat, Fat };

inline std::string_view kindName(FileSystemKind kind) {
    switch (kind) {
        case FileSystemKind::Xfs:
            return "Xfs";
        case FileSystemKind::Btrfs:
            return "Btrfs";
        case FileSystemKind::ExFat:
            return "ExFat";
        case FileSystemKind::Fat:
            return "Fat";
    }
    return "?";
}

/// The kind's name, for the tests' own names and messages.
inline void PrintTo(FileSystemKind kind, std::ostream* out) { *out << kindName(kind); }

/// Whether `tool` is an executable in a folder of PATH.
inline bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const auto end = rest.find(':');
        const fs::path folder(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!folder.empty() && ::access((folder / tool).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

/// Runs a tool with its output and errors to `log`; its exit code, or -1 when it did not
/// start or did not end by itself.
inline int runTool(std::vector<std::string> argv, const fs::path& log) {
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

/// Whether the running kernel has a driver for file systems of type `type`.
inline bool kernelHas(std::string_view type) {
    std::ifstream known("/proc/filesystems");
    std::string line;
    while (std::getline(known, line)) {
        const auto tab = line.rfind('\t');
        if ((tab == std::string::npos ? line : line.substr(tab + 1)) == type) {
            return true;
        }
    }
    return false;
}

/// A loop device on an image file, read-write, detached when it goes.
class LoopDevice {
  public:
    explicit LoopDevice(const fs::path& image) {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            refused_ = errorText("no loop devices: /dev/loop-control");
            return;
        }
        const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        if (backing < 0) {
            refused_ = errorText(image.string());
        }
        // Another process may take the free device between the question and the claim.
        for (int attempt = 0; backing >= 0 && attempt < 100 && fd_ < 0; ++attempt) {
            const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                refused_ = errorText("no free loop device");
                break;
            }
            path_ = "/dev/loop" + std::to_string(number);
            const int device = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
            if (device < 0) {
                refused_ = errorText(path_);
                break;
            }
            loop_config config{};
            config.fd = static_cast<std::uint32_t>(backing);
            // The device goes by itself once its last user (a FUSE driver too) closes it.
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (::ioctl(device, LOOP_CONFIGURE, &config) == 0) {
                fd_ = device;
            } else {
                if (errno != EBUSY) {
                    refused_ = errorText("loop device " + path_);
                }
                ::close(device);
                if (refused_) {
                    break;
                }
            }
        }
        if (fd_ < 0 && !refused_) {
            refused_ = "every free loop device was taken before it could be claimed";
        }
        if (backing >= 0) {
            ::close(backing);
        }
        ::close(control);
    }
    ~LoopDevice() {
        if (fd_ >= 0) {
            ::ioctl(fd_, LOOP_CLR_FD);
            ::close(fd_);
        }
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::optional<std::string>& refused() const { return refused_; }
    const std::string& path() const { return path_; }

  private:
    static std::string errorText(const std::string& what) {
        return what + ": " + std::strerror(errno);
    }

    int fd_ = -1;
    std::string path_;
    std::optional<std::string> refused_;
};

/// A mount at a folder, by the kernel's driver or a FUSE driver, unmounted when it goes.
class MountedAt {
  public:
    MountedAt(fs::path at, bool fuse) : at_(std::move(at)), fuse_(fuse) {}
    ~MountedAt() {
        // A FUSE driver ends when its file system is unmounted; one that stays busy is
        // detached, so that nothing stays mounted in the folder that is removed next.
        if (fuse_ && onPath("fusermount") &&
            runTool({"fusermount", "-u", at_.string()}, "/dev/null") == 0) {
            return;
        }
        if (::umount2(at_.c_str(), 0) != 0) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    MountedAt(const MountedAt&) = delete;
    MountedAt& operator=(const MountedAt&) = delete;

  private:
    fs::path at_;
    bool fuse_;
};

class FileSystemImage {
  public:
    explicit FileSystemImage(FileSystemKind kind) : kind_(kind) {
        if (auto why = make()) {
            refused_ = std::string(kindName(kind_)) + ": " + *why;
        }
    }
    FileSystemImage(const FileSystemImage&) = delete;
    FileSystemImage& operator=(const FileSystemImage&) = delete;

    /// Why there is no such file system here, or nothing.
    const std::optional<std::string>& refused() const { return refused_; }
    /// The mounted file system's root folder.
    const fs::path& root() const { return root_; }
    FileSystemKind kind() const { return kind_; }

  private:
    struct Recipe {
        std::uintmax_t size;
        std::vector<std::string> tools;   // on PATH, the formatter first
        std::vector<std::string> format;  // the formatter's options before the image
        std::string kernelType;           // the kernel's driver, or "" for a FUSE one
    };

    Recipe recipe() const {
        switch (kind_) {
            case FileSystemKind::Xfs:
                // XFS makes no file system below 300 MiB; the image is sparse.
                return {
                    320 << 20, {"mkfs.xfs"}, {"mkfs.xfs", "-q", "-f", "-m", "reflink=1"}, "xfs"};
            case FileSystemKind::Btrfs:
                return {256 << 20, {"mkfs.btrfs"}, {"mkfs.btrfs", "-q", "-f"}, "btrfs"};
            case FileSystemKind::ExFat:
                return {
                    64 << 20, {"mkfs.exfat", "mount.exfat-fuse", "fusermount"}, {"mkfs.exfat"}, ""};
            case FileSystemKind::Fat:
                return {64 << 20, {"mkfs.vfat", "fusefat", "fusermount"}, {"mkfs.vfat"}, ""};
        }
        return {};
    }

    // Makes, formats and mounts the image; the reason when it cannot.
    std::optional<std::string> make() {
        if (::geteuid() != 0) {
            return "mounting a file system image needs root";
        }
        const Recipe r = recipe();
        for (const std::string& tool : r.tools) {
            if (!onPath(tool)) {
                return tool + " is not on PATH (scripts/install-deps.sh installs it)";
            }
        }
        if (!r.kernelType.empty() && !kernelHas(r.kernelType)) {
            return "the kernel has no " + r.kernelType + " driver";
        }
        if (r.kernelType.empty() &&
            (!kernelHas("fuse") || ::access("/dev/fuse", R_OK | W_OK) != 0)) {
            return "no FUSE here (/dev/fuse or the kernel's fuse driver is missing)";
        }
        const fs::path image = folder_ / "disk.img";
        const fs::path log = folder_ / "tool.log";
        writeFile(image, "");
        fs::resize_file(image, r.size);
        std::vector<std::string> format = r.format;
        format.push_back(image.string());
        if (runTool(format, log) != 0) {
            return format.front() + " failed: " + readFile(log);
        }
        const fs::path at = folder_ / "mounted";
        fs::create_directory(at);
        if (kind_ == FileSystemKind::Fat) {
            // fusefat mounts the image file itself; "rw+" is its read-write mode.
            if (runTool({"fusefat", "-o", "rw+", image.string(), at.string()}, log) != 0) {
                return "fusefat failed: " + readFile(log);
            }
            mounted_.emplace(at, true);
        } else {
            loop_.emplace(image);
            if (loop_->refused()) {
                return *loop_->refused();
            }
            if (r.kernelType.empty()) {
                // exfat-fuse needs a block device.
                if (runTool({"mount.exfat-fuse", loop_->path(), at.string()}, log) != 0) {
                    return "mount.exfat-fuse failed: " + readFile(log);
                }
                mounted_.emplace(at, true);
            } else {
                if (::mount(loop_->path().c_str(), at.c_str(), r.kernelType.c_str(), 0, nullptr) !=
                    0) {
                    return "mount -t " + r.kernelType + " " + loop_->path() + ": " +
                           std::strerror(errno);
                }
                mounted_.emplace(at, false);
            }
        }
        root_ = at;
        return std::nullopt;
    }

    FileSystemKind kind_;
    // Given back in the reverse order: unmounted, then detached, then removed.
    TempFolder folder_{"tandril-fs-"};
    std::optional<LoopDevice> loop_;
    std::optional<MountedAt> mounted_;
    fs::path root_;
    std::optional<std::string> refused_;
};

}  // namespace test_support
