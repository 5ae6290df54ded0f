// The progress of a long copy on the bottom row: the line's text and bar, the half second of
// quiet, at most one redraw per 100 ms, the row gone when the copy ends; and a whole Copy and
// Move in the program, whose progress row shows while the copy runs and is gone after it.
#include "copymove/copy_progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "copymove/copy_move_window.h"
#include "dos/dos.h"
#include "forms/cp437.h"
#include "forms/headless_backend.h"
#include "forms/toolkit.h"
#include "program_fixture.h"
#include "support/host_files.h"

namespace copymove {
namespace {

using namespace std::chrono_literals;
using Clock = CopyProgress::Clock;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// --- The line --------------------------------------------------------------------------------

struct LineCase {
    const char* name;
    std::uint64_t copied;
    std::uint64_t size;
    double bytesPerSecond;
    int width;
    const char* text;  ///< as UTF-8
    int markLength;    ///< the bar's filled part
};

TEST(ProgressLine, TextBarAndRateFitTheWidth) {
    const LineCase cases[] = {
        // How to stop comes last; the bar takes the room that is left, up to 20 cells.
        {"BIG.DAT", 5'000'000, 10'000'000, 5'000'000, 80,
         "Copying BIG.DAT  5,000,000 of 10,000,000 bytes [████░░░░░]  4.8 MiB/s  Esc stops", 4},
        // Below one MiB a second the rate is in KiB/s; a short line keeps a bar of 20.
        {"A.TXT", 0, 999, 512, 80,
         "Copying A.TXT  0 of 999 bytes [░░░░░░░░░░░░░░░░░░░░]  0.5 KiB/s  Esc stops", 0},
        // A file that grew while it was copied shows a full bar, not more.
        {"GROWN.LOG", 2'000, 1'000, 1'048'576, 80,
         "Copying GROWN.LOG  2,000 of 1,000 bytes [████████████████]  1.0 MiB/s  Esc stops", 16},
        {"EMPTY", 0, 0, 0, 80,
         "Copying EMPTY  0 of 0 bytes [████████████████████]  0.0 KiB/s  Esc stops", 20},
        // Long numbers take the bar's room, then the rate's: how to stop stays.
        {"VERYLONG.NAM", 123'456'789'012, 987'654'321'098, 1'288'490'188.8, 80,
         "Copying VERYLONG.NAM  123,456,789,012 of 987,654,321,098 bytes [░░░░]  Esc stops", 0},
        // Too narrow even for the line without its bar: it is cut at the width.
        {"VERYLONG.NAM", 123'456'789'012, 987'654'321'098, 1'288'490'188.8, 60,
         "Copying VERYLONG.NAM  123,456,789,012 of 987,654,321,098 byt", 0},
    };
    for (const LineCase& c : cases) {
        const forms::StatusLine line =
            ProgressLine(c.name, c.copied, c.size, c.bytesPerSecond, c.width);
        EXPECT_EQ(forms::cp437ToUtf8(line.text), c.text) << c.name << " width " << c.width;
        EXPECT_LE(line.text.size(), static_cast<std::size_t>(c.width));
        EXPECT_EQ(line.markLength, c.markLength) << c.name;
        if (c.markLength > 0) {
            EXPECT_EQ(line.text[static_cast<std::size_t>(line.markStart) - 1], '[') << c.name;
        }
    }
}

// --- The observer, fed as the DOS layer feeds it, on a clock of the test's --------------------

class CopyProgressTest : public ::testing::Test {
  protected:
    CopyProgressTest() : dos_({{'C', c_.path()}}), toolkit_(makeBackend(), dos_) {
        toolkit_.present();
        bottom_ = screen_->row(24);
    }
    std::unique_ptr<forms::Backend> makeBackend() {
        auto backend = std::make_unique<forms::HeadlessBackend>();
        screen_ = backend.get();
        return backend;
    }
    ProgressClock clock() {
        return [this] { return now_; };
    }
    /// A write at `time` after the start; whether it presented the screen.
    bool writeAt(CopyProgress& progress, Clock::duration time, dos::Handle handle,
                 std::uint64_t bytesSoFar) {
        now_ = Clock::time_point{} + 1h + time;
        const unsigned long before = screen_->presentCount();
        progress.onWrite(handle, bytesSoFar);
        return screen_->presentCount() != before;
    }

    test_support::TempFolder c_;
    dos::Dos dos_;
    forms::HeadlessBackend* screen_ = nullptr;
    forms::Toolkit toolkit_;
    std::string bottom_;  ///< the bottom row before any progress
    Clock::time_point now_{};
};

TEST_F(CopyProgressTest, QuietForHalfASecondThenAtMostOneRedrawPer100ms) {
    auto progress = std::make_unique<CopyProgress>(toolkit_, dos_, clock());
    EXPECT_EQ(dos_.transferObserver(), progress.get()) << "installed by its construction";
    progress->onOpenForReading(5, "BIG.DAT", 10'000'000);

    struct Step {
        Clock::duration time;
        bool redraws;
    };
    const Step steps[] = {{0ms, false},   {100ms, false}, {499ms, false},  {500ms, true},
                          {550ms, false}, {599ms, false}, {600ms, true},   {601ms, false},
                          {699ms, false}, {950ms, true},  {1049ms, false}, {1050ms, true}};
    std::uint64_t copied = 0;
    for (const Step& step : steps) {
        copied += 4096;
        EXPECT_EQ(writeAt(*progress, step.time, 6, copied), step.redraws)
            << "write at "
            << std::chrono::duration_cast<std::chrono::milliseconds>(step.time).count() << " ms";
        if (step.time < 500ms) {
            EXPECT_EQ(screen_->row(24), bottom_) << "nothing in the first half second";
        } else {
            EXPECT_THAT(screen_->row(24), StartsWith("Copying BIG.DAT  "));
        }
    }

    const unsigned long presents = screen_->presentCount();
    progress.reset();
    EXPECT_EQ(screen_->presentCount(), presents + 1) << "cleared at once";
    EXPECT_EQ(screen_->row(24), bottom_);
    EXPECT_FALSE(toolkit_.statusLineShown());
    EXPECT_EQ(dos_.transferObserver(), nullptr) << "removed when it goes";
}

TEST_F(CopyProgressTest, RowShowsTheFileItsBytesTheBarAndTheRateOfTheWholeCopy) {
    CopyProgress progress(toolkit_, dos_, clock());
    progress.onOpenForReading(5, "FIRST.DAT", 1'000'000);
    writeAt(progress, 0ms, 6, 4096);
    ASSERT_TRUE(writeAt(progress, 500ms, 6, 1'000'000));
    EXPECT_EQ(screen_->row(24),
              "Copying FIRST.DAT  1,000,000 of 1,000,000 bytes [████████]  1.9 MiB/s  Esc stops");
    EXPECT_EQ(screen_->attrAt(49, 24),
              forms::makeAttr(toolkit_.screenSetting(forms::setting::kMenuHighlightBack),
                              toolkit_.screenSetting(forms::setting::kMenuHighlightText)))
        << "the filled bar in the highlight colours";
    EXPECT_EQ(screen_->attrAt(0, 24),
              forms::makeAttr(toolkit_.screenSetting(forms::setting::kMenuBack),
                              toolkit_.screenSetting(forms::setting::kMenuText)));

    // The next file reuses the handles; its count starts over, the rate runs on from the
    // first file's first write: 2,048,576 bytes in 1 s.
    progress.onOpenForReading(5, "SECOND.DAT", 4'000'000);
    ASSERT_TRUE(writeAt(progress, 1s, 6, 1'048'576));
    EXPECT_EQ(screen_->row(24),
              "Copying SECOND.DAT  1,048,576 of 4,000,000 bytes [█░░░░░░]  2.0 MiB/s  Esc stops");
    EXPECT_EQ(screen_->attrAt(54, 24),
              forms::makeAttr(toolkit_.screenSetting(forms::setting::kMenuBack),
                              toolkit_.screenSetting(forms::setting::kMenuText)))
        << "the bar's empty part in the row's colours";
}

TEST_F(CopyProgressTest, ShortCopyShowsNothingAndGivesThePreviousObserverBack) {
    CopyProgress outer(toolkit_, dos_, clock());
    const unsigned long presents = screen_->presentCount();
    {
        CopyProgress inner(toolkit_, dos_, clock());
        inner.onOpenForReading(5, "SMALL.TXT", 100);
        writeAt(inner, 0ms, 6, 100);
        writeAt(inner, 20ms, 6, 100);
    }
    EXPECT_EQ(dos_.transferObserver(), &outer);
    EXPECT_EQ(screen_->presentCount(), presents) << "nothing drawn, nothing to clear";
}

// A screen that refuses to be presented once told to.
class RefusingBackend final : public forms::HeadlessBackend {
  public:
    void present(const forms::CellScreen& screen) override {
        if (refuse) {
            throw std::runtime_error("the display is gone");
        }
        HeadlessBackend::present(screen);
    }
    bool refuse = false;
};

TEST(CopyProgressDisplayFailure, CopyGoesOnWithoutTheRow) {
    test_support::TempFolder c;
    dos::Dos dos({{'C', c.path()}});
    auto owned = std::make_unique<RefusingBackend>();
    RefusingBackend& backend = *owned;
    forms::Toolkit toolkit(std::move(owned), dos);
    Clock::time_point now{};
    {
        CopyProgress progress(toolkit, dos, [&] { return now; });
        progress.onOpenForReading(5, "BIG.DAT", 1 << 20);
        backend.refuse = true;
        for (int i = 1; i <= 20; ++i) {
            now += 100ms;
            progress.onWrite(6, 4096u * static_cast<unsigned>(i));  // must not throw
        }
        EXPECT_EQ(backend.presentCount(), 0u);
        backend.refuse = false;
        now += 1s;
        progress.onWrite(6, 1 << 20);
        EXPECT_EQ(backend.presentCount(), 0u) << "no further drawing once it failed";
    }
    EXPECT_FALSE(toolkit.statusLineShown()) << "the line it set is taken away at the end";
    EXPECT_EQ(dos.transferObserver(), nullptr);
}

}  // namespace
}  // namespace copymove

// --- The whole program ---------------------------------------------------------------------------

namespace program_test {
namespace {

using forms::KeyEvent;
using test_support::readFile;
using test_support::writeFile;

// Each reading of the clock is 10 ms after the one before, so that a copy of a few hundred
// buffers outlasts the half second of quiet whatever the machine.
class CopyProgressProgramTest : public HeadlessProgramTest,
                                public ::testing::WithParamInterface<char> {
  protected:
    CopyProgressProgramTest() {
        program().define(copymove::CopyMoveDefinition(program(), [this] {
            now_ += std::chrono::milliseconds(150);
            // Called from each write: the screen seen here is the one the observer presented.
            const std::string bottom = row(24);
            if (bottom.starts_with("Copying ")) {
                if (seen_.empty() || seen_.back() != bottom) {
                    seen_.push_back(bottom);
                }
            }
            return now_;
        }));
    }
    std::chrono::steady_clock::time_point now_{};
    std::vector<std::string> seen_;  ///< the progress rows presented during the copy, in turn
};

TEST_P(CopyProgressProgramTest, RowShowsWhileTheCopyRunsAndIsGoneAfter) {
    // Eight of the kernel's pieces (or 4096 buffers of 4096 bytes, where it copies nothing).
    const std::string content(8 * dos::Dos::kKernelPiece, 'b');
    writeFile(hostC() / "BIG.DAT", content);
    writeFile(hostC() / "DEST" / ".keep", "");
    moveByCopying();  // a Move renames nothing here: it copies as Copy does
    std::string before;

    script().key(KeyEvent::Key::Tab);  // Dir1 -> File1
    script().key(KeyEvent::Key::Home);
    script().key(KeyEvent::Key::Enter);  // the Copy/Move window on BIG.DAT
    script().key(KeyEvent::Key::Home);
    script().key(KeyEvent::Key::Down);
    script().key(KeyEvent::Key::Enter);  // its Dir1 on C:\DEST
    script().check([&] { before = row(24); });
    script().alt(GetParam());
    script().check([&] {
        EXPECT_FALSE(toolkit().statusLineShown());
        EXPECT_EQ(row(24), before) << "the row is gone after the copy";
    });
    script().alt('x');
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reportText(), "");

    EXPECT_EQ(readFile(hostC() / "DEST" / "BIG.DAT"), content);
    ASSERT_GE(seen_.size(), 2u) << "redrawn as the copy went on";
    EXPECT_THAT(seen_.front(),
                ::testing::MatchesRegex("Copying BIG\\.DAT  [0-9,]+ of 33,554,432 bytes \\[.*\\]  "
                                        "[0-9.]+ [KM]iB/s  Esc stops *"));
    EXPECT_EQ(seen_.front().find("█"), seen_.front().find("[") + 1)
        << "the bar fills from the left";
    EXPECT_NE(seen_.back().find(" of 33,554,432 bytes"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, CopyProgressProgramTest, ::testing::Values('c', 'm'),
                         [](const auto& info) {
                             return std::string(info.param == 'c' ? "Copy" : "Move");
                         });

}  // namespace
}  // namespace program_test
