// CenterForm: each window centred by the same rule when it opens and whenever the screen's
// size changes, on its top row where the rule would put it above the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "forms/headless_backend.h"
#include "forms/toolkit.h"
#include "frame/program.h"
#include "support/host_files.h"

namespace {

struct Placed {
    int left;
    int top;
    bool operator==(const Placed&) const = default;
};

// Has to sit in the same namespace as Placed, so that argument-dependent lookup finds it and a
// failed comparison prints "(14, 2)" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "(" << placed.left << ", " << placed.top << ")";
}

TEST(CenterForm, CentredWhereItFitsOnTheTopRowWhereItWouldBeAboveTheScreen) {
    struct Case {
        const char* what;
        int width;   ///< the window's
        int height;  ///< the window's
        int screenHeight;
        Placed placed;
    };
    // Half of the spare space, rounded down: 51x21 on 80x25 gives (80-51)/2 = 14 and (25-21)/2 =
    // 2. At 26 rows on 23 the spare height is -3, so the top is held at 0. At 81 columns neither
    // coordinate changes, although the height alone would give top 7.
    const std::vector<Case> cases = {
        {"the main window on 80x25", 51, 21, 25, {14, 2}},
        {"the main window on 80x23", 51, 21, 23, {14, 1}},
        {"a window one row shorter than the screen", 40, 22, 23, {20, 0}},
        {"a window as high as the screen", 40, 23, 23, {20, 0}},
        {"a window higher than the screen", 40, 26, 23, {20, 0}},
        {"a window wider than the screen keeps its place", 81, 10, 25, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder folder;
        dos::Dos dos({{'C', folder.path()}}, 'C');
        auto backend = std::make_unique<forms::HeadlessBackend>(80, c.screenHeight);
        forms::Toolkit toolkit(std::move(backend), dos);
        // Starts at (3, 4), which no centred case expects, so a window left unmoved cannot pass
        // for a centred one.
        toolkit.define(forms::WindowDef{
            .name = "W", .left = 3, .top = 4, .width = c.width, .height = c.height});
        forms::Window& window = toolkit.load("W");
        frame::CenterForm(window);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Placed{window.left(), window.top()}), c.placed);
    }
}

TEST(CenterForm, TheSameRulePlacesTheWindowAgainOnEachResize) {
    test_support::TempFolder folder;
    dos::Dos dos({{'C', folder.path()}}, 'C');
    auto backend = std::make_unique<forms::HeadlessBackend>(80, 25);
    // Taken before the move below empties the pointer; the backend itself stays at the same
    // address.
    forms::HeadlessBackend& display = *backend;
    forms::Toolkit toolkit(std::move(backend), dos);
    toolkit.define(forms::WindowDef{.name = "W", .width = 40, .height = 24});
    forms::Window& window = toolkit.load("W");
    frame::CenterForm(window);
    std::vector<Placed> seen;
    // Captures by reference, so each scripted check reads the window's position at that moment.
    const auto record = [&] { seen.push_back({window.left(), window.top()}); };
    display.script().check(record).resize(80, 23).check(record).resize(100, 40).check(record).ctrl(
        forms::KeyEvent::Key::F4);
    window.show();
    toolkit.run();
    // At 40x24: 25 rows leave 1 spare, top 0; 23 rows leave -1, top 0 again; 100x40 gives
    // (100-40)/2 = 30 and (40-24)/2 = 8.
    EXPECT_EQ(seen, (std::vector<Placed>{{20, 0}, {20, 0}, {30, 8}}));
}

}  // namespace
