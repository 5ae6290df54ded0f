// What the toolkit tests share: temporary folders as drives C: and D:, and a toolkit on the
// headless screen over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "forms/headless_backend.h"
#include "forms/toolkit.h"

namespace forms::testing {

/// A temporary folder removed with everything in it when the test ends.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "forms-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

    void file(const std::string& name, const std::string& content = "x") const {
        std::ofstream(path_ / name) << content;
    }
    void folder(const std::string& name) const {
        std::filesystem::create_directories(path_ / name);
    }

  private:
    std::filesystem::path path_;
};

/// A toolkit on an 80x25 headless screen with drives C: and D: on temporary folders.
class ToolkitTest : public ::testing::Test {
  protected:
    ToolkitTest() : dos_({{'C', c_.path()}, {'D', d_.path()}}), toolkit_(makeBackend(), dos_) {}

    std::unique_ptr<Backend> makeBackend() {
        auto backend = std::make_unique<HeadlessBackend>();
        screen_ = backend.get();
        return backend;
    }
    Script& script() { return screen_->script(); }
    HeadlessBackend& screen() { return *screen_; }

    TempFolder c_;
    TempFolder d_;
    HeadlessBackend* screen_ = nullptr;
    dos::Dos dos_;
    Toolkit toolkit_;
};

}  // namespace forms::testing
