// What the toolkit tests share: temporary folders as drives C: and D:, and a toolkit on the
// headless screen over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "forms/headless_backend.h"
#include "forms/toolkit.h"
#include "support/host_files.h"

namespace forms::testing {

/// A temporary folder for a drive, removed with everything in it when the test ends, and
/// filled through its own calls.
class DriveFolder : public test_support::TempFolder {
  public:
    DriveFolder() : TempFolder("forms-test-") {}

    void file(const std::string& name, const std::string& content = "x") const {
        test_support::writeFile(path() / name, content);
    }
    void folder(const std::string& name) const {
        std::filesystem::create_directories(path() / name);
    }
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

    DriveFolder c_;
    DriveFolder d_;
    HeadlessBackend* screen_ = nullptr;
    dos::Dos dos_;
    Toolkit toolkit_;
};

}  // namespace forms::testing
