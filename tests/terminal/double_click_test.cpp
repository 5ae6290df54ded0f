// Double-clicks made from the presses the terminal reports.
#include "forms/terminal/double_click.h"

#include <gtest/gtest.h>

namespace forms::terminal {
namespace {

using Action = MouseEvent::Action;
using std::chrono::milliseconds;

// Checks which presses a detector turns into double-clicks, using made-up times instead of a real
// clock. The detector lives in the fixture, so what `at` returns depends on the earlier calls in
// the same test, and a case that must start fresh assigns a new detector first. An event that
// completes no pair gives nullopt; the press that completes one gives a DoubleClick with its cell
// and button.
class TerminalDoubleClick : public testing::Test {
  protected:
    std::optional<MouseEvent> at(int ms, Action action, int x = 10, int y = 5, int button = 1) {
        return detector_.observe(MouseEvent{action, x, y, button},
                                 DoubleClickDetector::Clock::time_point{} + milliseconds(ms));
    }
    DoubleClickDetector detector_;
};

TEST_F(TerminalDoubleClick, SecondPressOnTheSameCellInTime) {
    EXPECT_EQ(at(1000, Action::Press), std::nullopt);
    EXPECT_EQ(at(1050, Action::Release), std::nullopt);
    // 300 ms after the first press; the release in between does not break the pair.
    EXPECT_EQ(at(1300, Action::Press), (MouseEvent{Action::DoubleClick, 10, 5, 1}));
    EXPECT_EQ(at(1350, Action::Release), std::nullopt);
    // A third quick press begins a new pair; the fourth completes it.
    EXPECT_EQ(at(1500, Action::Press), std::nullopt);
    EXPECT_EQ(at(1700, Action::Press), (MouseEvent{Action::DoubleClick, 10, 5, 1}));
}

TEST_F(TerminalDoubleClick, NoDoubleClick) {
    struct Second {
        const char* why;
        int ms;
        int x;
        int button;
    };
    // The late press comes 401 ms after the first. In the right-button row both presses use button
    // 3, so the button itself rules the pair out, not a change of button.
    for (const Second s : {Second{"too late", 1401, 10, 1}, Second{"another cell", 1100, 11, 1},
                           Second{"right button", 1100, 10, 3}}) {
        SCOPED_TRACE(s.why);
        detector_ = DoubleClickDetector{};
        EXPECT_EQ(at(1000, Action::Press, 10, 5, s.button), std::nullopt);
        EXPECT_EQ(at(s.ms, Action::Press, s.x, 5, s.button), std::nullopt);
    }
    // A wheel turn between the presses breaks the pair.
    detector_ = DoubleClickDetector{};
    EXPECT_EQ(at(1000, Action::Press), std::nullopt);
    EXPECT_EQ(at(1100, Action::WheelDown), std::nullopt);
    EXPECT_EQ(at(1200, Action::Press), std::nullopt);
}

}  // namespace
}  // namespace forms::terminal
