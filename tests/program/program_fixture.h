// A whole run of the program, headless: C: and D: on temporary folders, the four windows,
// a script of events and checks, and the exit code, the screen and the report afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "forms/headless_backend.h"
#include "frame/program.h"
#include "program_windows.h"
#include "support/host_files.h"

namespace program_test {

using test_support::contentHash;
using test_support::fs::path;

/// Every file of both drives with a hash of its bytes (contentHash), by its path below the
/// drive's folder.
struct Disk {
    std::map<std::string, std::size_t> c;
    std::map<std::string, std::size_t> d;
};

class HeadlessProgramTest : public ::testing::Test {
  protected:
    /// The program on a headless display of `width` x `height` cells.
    explicit HeadlessProgramTest(int width = 80, int height = 25) {
        report_ = std::tmpfile();
        dos_ = std::make_unique<dos::Dos>(
            std::vector<dos::Drive>{{'C', c_.path()}, {'D', d_.path()}}, 'C');
        auto backend = std::make_unique<forms::HeadlessBackend>(width, height);
        screen_ = backend.get();
        program_ = std::make_unique<frame::Program>(*dos_, std::move(backend),
                                                    frame::ReportConsole{report_, false, -1});
        tandril::DefineWindows(*program_);
    }
    ~HeadlessProgramTest() override {
        program_.reset();
        if (report_ != nullptr) {
            std::fclose(report_);
        }
    }

    /// The script the run reads its events and checks from.
    forms::Script& script() { return screen_->script(); }
    /// Runs the program from start-up to its end; returns the exit code.
    int run() { return program_->run(tandril::StartWindow()); }

    /// What the default error report wrote.
    std::string reportText() const {
        std::fflush(report_);
        std::rewind(report_);
        std::string text;
        char buffer[512];
        while (auto n = std::fread(buffer, 1, sizeof buffer, report_)) {
            text.append(buffer, n);
        }
        return text;
    }

    /// Screen row `y` as UTF-8, as last presented.
    std::string row(int y) const { return screen_->row(y); }
    /// Rows of a screen area as UTF-8.
    std::vector<std::string> rows(int left, int top, int width, int count) const {
        return screen_->rows(left, top, width, count);
    }

    frame::Program& program() { return *program_; }
    forms::Toolkit& toolkit() { return program_->toolkit(); }
    dos::Dos& dos() { return *dos_; }
    forms::HeadlessBackend& screen() { return *screen_; }

    /// From here on every Move copies and deletes its source, as a Move from one file system
    /// to another does: the journeys of the copy's faults, which a rename meets none of.
    void moveByCopying() {
        dos().injectFault({.function = dos::Function::MoveFile,
                           .kind = dos::Fault::Kind::DosError,
                           .code = dos::err::kNotSameDevice,
                           .repeat = true});
    }

    /// The host folders of C: and D:.
    const path& hostC() const { return c_.path(); }
    const path& hostD() const { return d_.path(); }

    /// What both drives hold now.
    Disk disk() const {
        return {test_support::fingerprint(hostC()), test_support::fingerprint(hostD())};
    }
    /// Expects the drives to hold exactly `expected`.
    void expectDisk(const Disk& expected) const {
        const Disk now = disk();
        EXPECT_EQ(now.c, expected.c) << "drive C:";
        EXPECT_EQ(now.d, expected.d) << "drive D:";
    }

  private:
    test_support::TempFolder c_;
    test_support::TempFolder d_;
    std::FILE* report_ = nullptr;
    std::unique_ptr<dos::Dos> dos_;
    forms::HeadlessBackend* screen_ = nullptr;
    std::unique_ptr<frame::Program> program_;
};

}  // namespace program_test
