// Two DOS drives on fresh temporary folders (C: and D:), the library on them, and helpers
// to make and read host files.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dos/dos.h"
#include "filesvc/file_services.h"

namespace filesvc_test {

namespace fs = std::filesystem;

// A temporary folder that is removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tandril-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

inline void writeHostFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets a file's modification time to a local date and time.
inline void setLocalTime(const fs::path& path, int year, int month, int day, int hour, int minute,
                         int second = 0) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The number of file descriptors the process holds: a handle the library leaves open shows.
inline int openDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) {
            ++count;
        }
        closedir(folder);
    }
    return count;
}

class TempDrives : public ::testing::Test {
  protected:
    TempDrives() : dos_({{'C', c_.path()}, {'D', d_.path()}}, 'C'), services_(dos_) {}

    fs::path onC(const std::string& relative) const { return c_.path() / relative; }
    fs::path onD(const std::string& relative) const { return d_.path() / relative; }

    TempFolder c_;
    TempFolder d_;
    dos::Dos dos_;
    filesvc::FileServices services_;
};

}  // namespace filesvc_test
