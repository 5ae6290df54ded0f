// Delete and Move on a read-only file system: a folder of C: that the host mounts read-only
// (a bind mount, where the test may mount), and the same as the DOS layer's critical error
// of a write-protected disk. Either way the delete is refused as "Permission denied" in a box,
// the file stays, a Move's copy stays beside it and is logged as a copy, and the program goes
// on to Exit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dos/types.h"
#include "forms/combo_box.h"
#include "forms/file_list.h"
#include "frame/window_names.h"
#include "program_fixture.h"
#include "support/read_only_mount.h"

namespace program_test {
namespace {

using Key = forms::KeyEvent::Key;
using test_support::writeFile;

enum class ReadOnly { Mount, WriteProtectFault };

std::string Name(const ::testing::TestParamInfo<ReadOnly>& info) {
    return info.param == ReadOnly::Mount ? "Mount" : "WriteProtectFault";
}

class ReadOnlyFileSystem : public HeadlessProgramTest,
                           public ::testing::WithParamInterface<ReadOnly> {
  protected:
    void SetUp() override {
        writeFile(hostC() / "DEST" / "OLD.TXT", "old");
        writeFile(hostC() / "ro" / "KEEP.TXT", "kept");
        if (GetParam() == ReadOnly::Mount) {
            mount_.emplace(hostC() / "ro");
            if (mount_->refused()) {
                GTEST_SKIP() << *mount_->refused();
            }
        }
        before_ = disk();
        // The main window's Dir1 has the focus: its tree is C:\, DEST, ro. Then the file list.
        script().key(Key::Home).key(Key::Down).key(Key::Down).key(Key::Enter);
        script().key(Key::Tab).key(Key::Home);
        script().check([this] {
            ASSERT_EQ(mainFileList().path(), "C:\\ro");
            if (GetParam() == ReadOnly::WriteProtectFault) {
                // The rename of a Move meets the read-only file system first: it copies.
                moveByCopying();
                dos().injectFault({.function = dos::Function::Delete,
                                   .nth = 1,
                                   .kind = dos::Fault::Kind::Critical,
                                   .code = dos::critical::kWriteProtected,
                                   .extended = dos::err::kWriteProtect});
            }
        });
    }

    forms::FileList& mainFileList() {
        return toolkit().control<forms::FileList>(frame::kMainWindow, frame::kMainFileList);
    }
    std::vector<std::string> usageLines() {
        auto& usage = toolkit().control<forms::ComboBox>(frame::kMainWindow, frame::kMainUsageLog);
        std::vector<std::string> lines;
        for (int i = 0; i < usage.listCount(); ++i) {
            lines.push_back(usage.list(i));
        }
        return lines;
    }
    bool onScreen(const std::string& text) const {
        for (int y = 0; y < 25; ++y) {
            if (row(y).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    /// The refusal's box over the main window, then OK; the file is still listed.
    void expectRefusedThenExit() {
        script()
            .check([this] {
                EXPECT_TRUE(onScreen("Permission denied"));
                EXPECT_FALSE(toolkit().isLoaded(frame::kCopyMoveWindow));
            })
            .key(Key::Enter)
            .check([this] {
                EXPECT_FALSE(onScreen("Permission denied"));
                ASSERT_EQ(mainFileList().listCount(), 1);
                EXPECT_EQ(mainFileList().list(0), "KEEP.TXT");
            })
            .alt('x');
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(reportText(), "");
    }

    Disk before_;

  private:
    std::optional<test_support::ReadOnlyMount> mount_;
};

TEST_P(ReadOnlyFileSystem, DeleteIsRefusedAndTheFileStays) {
    script().alt('d').type("y");
    expectRefusedThenExit();
    expectDisk(before_);
}

TEST_P(ReadOnlyFileSystem, MoveKeepsItsSourceBesideTheCopy) {
    // The Copy/Move window's Dir1 starts at C:\, its tree C:\, DEST, ro.
    script().key(Key::Enter).key(Key::Home).key(Key::Down).key(Key::Enter).alt('m');
    expectRefusedThenExit();
    EXPECT_EQ(usageLines(), std::vector<std::string>{"KEEP.TXT copied to C:\\DEST"});
    Disk expected = before_;
    expected.c["DEST/KEEP.TXT"] = contentHash("kept");
    expectDisk(expected);
}

INSTANTIATE_TEST_SUITE_P(Host, ReadOnlyFileSystem,
                         ::testing::Values(ReadOnly::Mount, ReadOnly::WriteProtectFault), Name);

}  // namespace
}  // namespace program_test
