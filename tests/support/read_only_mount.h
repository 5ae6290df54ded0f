// A folder made read-only by the host: a bind mount of the folder on itself, remounted
// read-only, for as long as the object lives. Only root may mount; where the test does not
// run as root, or the host refuses the mount (a container without the right), the object
// says why, and the caller skips.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

class ReadOnlyMount {
  public:
    explicit ReadOnlyMount(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            refused_ = "a read-only mount needs root";
            return;
        }
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            refused_ = std::string("the bind mount was refused: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
            refused_ = std::string("the read-only remount was refused: ") + std::strerror(errno);
        }
    }
    ~ReadOnlyMount() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    /// Why the folder is not read-only; nothing when it is.
    const std::optional<std::string>& refused() const { return refused_; }

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::optional<std::string> refused_;
};

}  // namespace test_support
