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
#include "support/host_files.h"

namespace filesvc_test {

namespace fs = std::filesystem;

using test_support::readFile;
using test_support::setLocalTime;
using test_support::TempFolder;
using test_support::writeFile;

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
