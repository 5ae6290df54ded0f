// A folder on another host file system than the temporary folders' (the tmpfs at /dev/shm),
// for the journeys whose files must cross from one file system to another.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host_files.h"

namespace test_support {

class OtherFileSystemFolder {
  public:
    OtherFileSystemFolder() {
        namespace fs = std::filesystem;
        const fs::path shared = "/dev/shm";
        struct stat here {};
        struct stat there {};
        if (::stat(fs::temp_directory_path().c_str(), &here) != 0 ||
            ::stat(shared.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)) {
            refused_ = "no tmpfs at /dev/shm";
            return;
        }
        if (here.st_dev == there.st_dev) {
            refused_ = "the temporary folders are on /dev/shm's file system already";
            return;
        }
        std::string pattern = (shared / "tandril-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            refused_ = "no folder may be made in /dev/shm";
            return;
        }
        path_ = pattern;
    }
    ~OtherFileSystemFolder() {
        if (!path_.empty()) {
            removeTree(path_);
        }
    }
    OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
    OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

    /// Why there is no such folder here, or nothing.
    const std::optional<std::string>& refused() const { return refused_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<std::string> refused_;
};

}  // namespace test_support
