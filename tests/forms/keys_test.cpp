// Keys, mouse, focus, menus, drop-downs and modal loops, driven through the script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/runtime_error.h"
#include "fixture.h"
#include "forms/combo_box.h"
#include "forms/command_button.h"
#include "forms/cp437.h"
#include "forms/list_box.h"

namespace forms {
namespace {

using K = KeyEvent::Key;

/// A window with buttons, a combo box, a list box and a menu; every routine writes a line
/// to the log.
class Keys : public testing::ToolkitTest {
  protected:
    Keys() {
        WindowDef def{.name = "Main",
                      .caption = "Main",
                      .left = 0,
                      .top = 0,
                      .width = 60,
                      .height = 20,
                      .controlBox = true};
        // Both File entries share one name and are told apart by index. Help has no entries, so
        // choosing it on the bar raises its Click directly.
        def.menus = {{.name = "mnuFile",
                      .caption = "&File",
                      .entries = {{.name = "mnuItem", .index = 0, .caption = "&Open"},
                                  {.name = "mnuItem", .index = 1, .caption = "&Close"}}},
                     {.name = "mnuHelp", .caption = "&Help"}};
        // The tab order differs from the order of declaration on purpose: cmdA 1, cmdOff, cmdA 0,
        // Combo1, List1, Label1. The disabled button and the label sit inside that order to show
        // that the focus passes over them.
        def.controls = {
            {.kind = ControlKind::CommandButton,
             .name = "cmdA",
             .index = 0,
             .top = 15,
             .left = 2,
             .height = 3,
             .width = 10,
             .tabIndex = 2,
             .caption = "&One"},
            {.kind = ControlKind::CommandButton,
             .name = "cmdA",
             .index = 1,
             .top = 15,
             .left = 14,
             .height = 3,
             .width = 10,
             .tabIndex = 0,
             .caption = "&Two"},
            {.kind = ControlKind::CommandButton,
             .name = "cmdOff",
             .top = 15,
             .left = 26,
             .height = 3,
             .width = 10,
             .tabIndex = 1,
             .caption = "&Zero",
             .enabled = false},
            {.kind = ControlKind::ComboBox,
             .name = "Combo1",
             .top = 1,
             .left = 2,
             .height = 1,
             .width = 20,
             .backColor = 0,
             .foreColor = 15,
             .tabIndex = 3,
             .caption = " Pick one"},
            {.kind = ControlKind::ListBox,
             .name = "List1",
             .top = 4,
             .left = 2,
             .height = 5,
             .width = 20,
             .tabIndex = 4},
            {.kind = ControlKind::Label,
             .name = "Label1",
             .top = 12,
             .left = 2,
             .width = 10,
             .tabIndex = 5,
             .caption = "label"},
        };
        // Routines are bound by control name and event, and the index arrives as the argument, so
        // one routine serves both cmdA buttons. The cmdA entry must stay first, because the Modal
        // fixture removes it by position. The cmdOff routine is there to betray itself in the log
        // if a disabled button ever fires.
        def.routines = {
            {"cmdA", EventKind::Click, [this](int i) { log("cmdA " + std::to_string(i)); }},
            {"cmdOff", EventKind::Click, [this](int) { log("cmdOff"); }},
            {"mnuItem", EventKind::Click, [this](int i) { log("mnuItem " + std::to_string(i)); }},
            {"mnuHelp", EventKind::Click, [this](int) { log("mnuHelp"); }},
            {"Combo1", EventKind::Click, [this](int) { log("Combo1 click"); }},
            {"Combo1", EventKind::Change, [this](int) { log("Combo1 change"); }},
            {"List1", EventKind::DblClick, [this](int) { log("List1 dblclick"); }},
        };
        toolkit_.define(def);
    }

    void log(std::string line) { log_.push_back(std::move(line)); }
    Window& main() { return toolkit_.window("Main"); }
    // Gives "name/index", such as "cmdA/1", or an empty string when nothing has the focus. A
    // control defined without an index shows -1, as in "Combo1/-1".
    std::string focusedName() {
        const Control* focused = main().focused();
        return focused == nullptr ? "" : focused->name() + "/" + std::to_string(focused->index());
    }
    /// Runs the program on the script; the script ends by closing the window.
    void run() {
        // The closing key goes at the end of the script, so a test must queue all its input and
        // checks before calling run(). Without it the loop would ask for more input and throw
        // ScriptExhausted.
        script().ctrl(K::F4);
        toolkit_.start("Main");
        toolkit_.run();
    }
    ComboBox& combo() { return main().control<ComboBox>("Combo1"); }
    ListBox& list() { return main().control<ListBox>("List1"); }

    std::vector<std::string> log_;
};

TEST_F(Keys, TabFollowsTheTabOrderAndSkipsWhatCannotTakeTheFocus) {
    std::vector<std::string> seen;
    // A check queued with this runs when the loop reaches it in the script, so it sees the focus
    // as the keys before it left it.
    const auto note = [&] { seen.push_back(focusedName()); };
    script()
        .check(note)
        .key(K::Tab)
        .check(note)
        .key(K::Tab)
        .check(note)
        .key(K::Tab)
        .check(note)
        .key(K::Tab)
        .check(note)
        .backTab()
        .check(note);
    run();
    // The focus starts on cmdA 1, which has tab index 0. The first Tab passes over cmdOff, the
    // fourth passes over the label and wraps to the start, and the back tab wraps the other way to
    // the list.
    const std::vector<std::string> expected = {"cmdA/1",   "cmdA/0", "Combo1/-1",
                                               "List1/-1", "cmdA/1", "List1/-1"};
    EXPECT_EQ(seen, expected);
}

TEST_F(Keys, ButtonsArePressedByEnterSpaceAndAccessKeys) {
    script()
        .key(K::Enter)  // focused: cmdA 1
        .type(" ")      // again
        .alt('o')       // access key of cmdA 0, case ignored
        .key(K::Esc)    // in a window Esc alone does nothing; the terminal turns Esc, then
        .alt('t')       // a letter within its second, into Alt+letter
        .type("o")      // a plain letter is no access key in a window
        .alt('z')       // disabled button: nothing
        .check([&] { EXPECT_EQ(focusedName(), "cmdA/1") << "the access key moves the focus"; });
    run();
    // Enter and space press the focused cmdA 1, Alt+O presses cmdA 0, and Esc followed by Alt+T
    // presses cmdA 1 again. The plain "o" and Alt+Z add nothing.
    const std::vector<std::string> expected = {"cmdA 1", "cmdA 1", "cmdA 0", "cmdA 1"};
    EXPECT_EQ(log_, expected);
}

TEST_F(Keys, MouseClickPressesAButtonAndClicksOutsideAreIgnored) {
    // cmdA 0 covers screen columns 3..12, rows 17..19 (interior starts at row 2).
    script().click(5, 18).click(70, 22).click(5, 16);
    run();
    EXPECT_EQ(log_, std::vector<std::string>{"cmdA 0"});
}

TEST_F(Keys, ControlBoxClosesTheWindowAndEndsTheLoop) {
    // The script holds this one click and no closing key. The run() helper is avoided because its
    // Ctrl+F4 would close the window even if the click did nothing.
    script().click(2, 0);
    toolkit_.start("Main");
    toolkit_.run();
    EXPECT_FALSE(toolkit_.isLoaded("Main"));
}

TEST_F(Keys, CtrlF4DoesNotCloseAWindowWithoutControlBox) {
    WindowDef def{.name = "NoBox", .width = 20, .height = 5, .controlBox = false};
    def.controls = {
        {.kind = ControlKind::CommandButton, .name = "cmdExit", .width = 6, .caption = "E&xit"}};
    // With no control box, this routine is the way out of the loop: Alt+X at the end of the script
    // presses the button, which unloads the window and lets run() return.
    def.routines = {{"cmdExit", EventKind::Click, [&](int) { toolkit_.window("NoBox").unload(); }}};
    toolkit_.define(def);
    script()
        .ctrl(K::F4)
        .click(2, 0)
        .check([&] { EXPECT_TRUE(toolkit_.isLoaded("NoBox")); })
        .alt('x');
    toolkit_.start("NoBox");
    toolkit_.run();
    EXPECT_FALSE(toolkit_.isLoaded("NoBox"));
}

TEST_F(Keys, ScriptThatRunsDryThrowsInsteadOfWaiting) {
    toolkit_.start("Main");
    // The window is still loaded and the script is empty, so a loop that waited for input here
    // would hang the test.
    EXPECT_THROW(toolkit_.run(), ScriptExhausted);
}

TEST_F(Keys, MenuByKeysAndByMouse) {
    // The menu is closed again before run() returns, so its picture is taken in mid-script. The
    // "ne " to the right of the drop-down is the end of the combo box's " Pick one", showing that
    // the menu covers just its own columns.
    std::vector<std::string> menuRows;
    script()
        .key(K::F10)
        .key(K::Enter)
        .key(K::Down)
        .check([&] { menuRows = screen().rows(1, 1, 12, 5); })
        .key(K::Enter)  // mnuItem 1
        .key(K::F10)
        .key(K::Right)
        .key(K::Enter)  // Help has no drop-down
        .key(K::F10)
        .key(K::Down)
        .key(K::Esc)
        .key(K::Esc)  // closed again: nothing
        .alt('f')
        .type("o")  // access keys in the menu
        .click(3, 1)
        .click(4, 3)  // File, then Open
        .click(3, 1)
        .click(40, 10);  // open, click elsewhere closes
    run();
    // In order: Enter on Close, Enter on Help, Alt+F then "o", and the mouse click on Open. The
    // menu left by two Escs and the one closed by clicking elsewhere choose nothing.
    const std::vector<std::string> expected = {"mnuItem 1", "mnuHelp", "mnuItem 0", "mnuItem 0"};
    EXPECT_EQ(log_, expected);
    // clang-format off
    const std::vector<std::string> picture = {
        "  File  Help",
        "┌───────┐   ",
        "│ Open  │ne ",
        "│ Close │   ",
        "└───────┘   ",
    };
    // clang-format on
    EXPECT_EQ(menuRows, picture);
}

TEST_F(Keys, MenuColoursComeFromTheSettings) {
    // Highlight and normal colours are given different backgrounds, 4 and 1, so each check can
    // tell which pair a cell was painted with.
    toolkit_.setScreenSetting(setting::kMenuHighlightBack, 4);
    toolkit_.setScreenSetting(setting::kMenuHighlightText, 14);
    toolkit_.setScreenSetting(setting::kMenuBack, 1);
    toolkit_.setScreenSetting(setting::kMenuText, 14);
    // F10 highlights File, the first Down opens its list on Open, and the second moves to Close.
    // That leaves a highlighted and a plain entry visible together.
    script()
        .key(K::F10)
        .key(K::Down)
        .key(K::Down)
        .check([&] {
            EXPECT_EQ(screen().attrAt(4, 1), makeAttr(4, 14)) << "highlighted bar entry";
            // The access letter takes its background from the entry it stands in, but its text is
            // 15, not the 14 of the settings.
            EXPECT_EQ(screen().attrAt(3, 1), makeAttr(4, 15)) << "its access letter";
            EXPECT_EQ(screen().attrAt(20, 1), makeAttr(1, 14)) << "the rest of the bar";
            EXPECT_EQ(screen().attrAt(3, 3), makeAttr(1, 15)) << "access letter of Open";
            EXPECT_EQ(screen().attrAt(4, 3), makeAttr(1, 14)) << "plain entry";
            EXPECT_EQ(screen().attrAt(4, 4), makeAttr(4, 14)) << "highlighted entry Close";
            EXPECT_EQ(screen().attrAt(3, 4), makeAttr(4, 15)) << "its access letter";
        })
        .key(K::Esc)
        .key(K::Esc);
    run();
    // Moving through the menu and leaving it by Esc must not run a routine.
    EXPECT_TRUE(log_.empty());
}

TEST_F(Keys, ComboListOpensChoosesAndCloses) {
    // Taken while the list is open with Banana highlighted. The box sits on row 3 and its entries
    // on rows 4 to 6; the box still shows its caption, since moving the highlight chooses nothing
    // yet.
    std::vector<std::string> dropped;
    // Alt+Down opens the list on Apple, so a single Down and Enter choose Banana, index 1. F4
    // opens it too, and Esc then leaves index 1 in place although the highlight had moved. The
    // click on row 6 hits the third entry, Cherry.
    script()
        .check([&] {
            for (const char* entry : {"Apple", "Banana", "Cherry"}) {
                combo().addItem(entry);
            }
        })
        .key(K::Tab)
        .key(K::Tab)  // focus the combo box
        .event(KeyEvent{.code = K::Down, .alt = true})
        .key(K::Down)
        .check([&] { dropped = screen().rows(3, 3, 20, 4); })
        .key(K::Enter)
        .check([&] {
            EXPECT_EQ(combo().text(), "Banana");
            EXPECT_EQ(combo().listIndex(), 1);
            EXPECT_FALSE(combo().dropped());
        })
        .key(K::F4)
        .key(K::Down)
        .key(K::Esc)  // Esc chooses nothing
        .check([&] { EXPECT_EQ(combo().listIndex(), 1); })
        .click(10, 3)
        .click(10, 6)  // open by mouse, choose Cherry
        .check([&] { EXPECT_EQ(combo().text(), "Cherry"); })
        .type("!")  // typing replaces the chosen entry's text
        .check([&] {
            EXPECT_EQ(combo().text(), "!");
            // Once the text is edited it no longer stands for an entry, so none is current.
            EXPECT_EQ(combo().listIndex(), -1);
        });
    run();
    // clang-format off
    const std::vector<std::string> picture = {
        " Pick one          ▼",
        "Apple               ",
        "Banana              ",
        "Cherry              ",
    };
    // clang-format on
    EXPECT_EQ(dropped, picture);
    // The two Clicks are Banana and Cherry; the Change comes from typing "!". Choosing an entry
    // raises Click without Change, and adding entries or leaving by Esc raises neither.
    const std::vector<std::string> expected = {"Combo1 click", "Combo1 click", "Combo1 change"};
    EXPECT_EQ(log_, expected);
}

TEST_F(Keys, TheNextEditAfterChoosingAnEntryTakesItsTextWhole) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::string text;
    };
    const auto typed = [](char ch) { return KeyEvent{.code = K::Char, .ch = std::uint8_t(ch)}; };
    // Each case starts with Cherry chosen. Typing, Backspace or Delete then acts on the whole
    // text, while a cursor key ends that state and leaves a caret: after End an "s" gives
    // "Cherrys", after Right a "!" lands behind the "C". Up chooses Banana, which is again taken
    // whole, so "b" replaces it.
    const std::vector<Case> cases = {
        {"typing replaces it", {typed('x'), typed('y'), typed('z')}, "xyz"},
        {"Backspace clears it", {KeyEvent{.code = K::Backspace}, typed('q')}, "q"},
        {"Delete clears it", {KeyEvent{.code = K::Delete}}, ""},
        {"End, then typing appends", {KeyEvent{.code = K::End}, typed('s')}, "Cherrys"},
        {"Right, then typing inserts", {KeyEvent{.code = K::Right}, typed('!')}, "C!herry"},
        {"Home, then typing inserts", {KeyEvent{.code = K::Home}, typed('!')}, "!Cherry"},
        {"Up chooses again", {KeyEvent{.code = K::Up}, typed('b')}, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled by the last check of the script, because run() closes the window before the
        // comparison is made.
        std::string text;
        Script& s = script();
        s.check([&] {
             // The same fixture serves all the cases, so the box is emptied first and holds just
             // the three entries, with Cherry at index 2.
             combo().clear();
             for (const char* entry : {"Apple", "Banana", "Cherry"}) {
                 combo().addItem(entry);
             }
             combo().setListIndex(2);
         })
            .key(K::Tab)
            .key(K::Tab);  // focus the combo box
        for (const KeyEvent& key : c.keys) {
            s.event(key);
        }
        s.check([&] { text = combo().text(); });
        // Each pass closes the window with the Ctrl+F4 that run() adds, and the next pass starts
        // it afresh.
        run();
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Keys, ListKeysMoveAndEnterIsTheDoubleClick) {
    // Collects the current index after each step; the expected sequence at the end is to be read
    // against the notes in the script.
    std::vector<int> seen;
    const auto note = [&] { seen.push_back(list().listIndex()); };
    script()
        .check([&] {
            for (const char* entry :
                 {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}) {
                list().addItem(entry);
            }
        })
        .key(K::Tab)
        .key(K::Tab)
        .key(K::Tab)  // the list box
        .key(K::Down)
        .check(note)
        .key(K::End)
        .check(note)
        .key(K::Home)
        .check(note)
        .key(K::PageDown)
        .check(note)
        .type("e")
        .check(note)  // the next entry after epsilon with e: eta
        .type("E")
        .check(note)  // round again to epsilon
        .key(K::Enter)
        .doubleClick(5, 7)  // row 1 of the list, scrolled to gamma: delta
        .check(note)
        .wheel(5, 7, true)
        .check([&] { EXPECT_EQ(list().topIndex(), 3); });
    run();
    // Down from no entry gives 0, End 7, Home 0. PageDown moves to 4, the last of the five visible
    // rows. The letters go from epsilon at 4 to eta at 6 and round to 4. Reaching 6 scrolled the
    // top to 2, so the double click on the second visible row picks 3.
    EXPECT_EQ(seen, (std::vector<int>{0, 7, 0, 4, 6, 4, 3}));
    // One comes from Enter and one from the mouse; moving by keys or letters raises none.
    EXPECT_EQ(log_, (std::vector<std::string>{"List1 dblclick", "List1 dblclick"}));
}

TEST_F(Keys, ListAndComboIndexesOutOfRangeRaiseTheirErrors) {
    list().addItem("one");
    combo().addItem("one");
    // With one entry, index 0 is valid and 1 is the first past the end. The number depends on the
    // operation: reading an entry gives 381, setting an index or a window state 380, removing an
    // entry or showing with an unknown mode 5. For setting, -2 is the first bad value below, since
    // -1 means no entry is current.
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { list().list(1); }, 381},           {[&] { list().setListIndex(1); }, 380},
        {[&] { list().removeItem(-1); }, 5},      {[&] { combo().list(-1); }, 381},
        {[&] { combo().setListIndex(-2); }, 380}, {[&] { combo().removeItem(1); }, 5},
        {[&] { main().setWindowState(3); }, 380}, {[&] { main().show(2); }, 5},
    };
    for (const auto& [call, number] : cases) {
        try {
            call();
            ADD_FAILURE() << "no error " << number;
        } catch (const errors::RuntimeError& error) {
            EXPECT_EQ(error.number(), number);
        }
    }
    combo().setListIndex(0);
    EXPECT_EQ(combo().text(), "one");
    // The single line also shows that the rejected setListIndex(-2) above raised no Click.
    EXPECT_EQ(log_, std::vector<std::string>{"Combo1 click"}) << "choosing by code raises Click";
}

TEST_F(Keys, RemovingAnEntryKeepsTheCurrentOneOrLeavesNoneCurrent) {
    struct Case {
        int current;
        int removed;
        int after;  // -1: none is current
    };
    // Removing the current entry leaves none current. Removing one before it shifts the index
    // down, 2 to 1, so that it still names "c"; removing one after it changes nothing.
    const Case cases[] = {
        {.current = 1, .removed = 1, .after = -1},  {.current = 2, .removed = 2, .after = -1},
        {.current = 2, .removed = 0, .after = 1},   {.current = 0, .removed = 2, .after = 0},
        {.current = -1, .removed = 0, .after = -1},
    };
    const std::vector<std::string> entries = {"a", "b", "c"};
    for (const Case& c : cases) {
        // Both controls are used again for every case, so they are emptied and refilled to undo
        // the previous removal.
        list().clear();
        combo().clear();
        for (const std::string& entry : entries) {
            list().addItem(entry);
            combo().addItem(entry);
        }
        list().setListIndex(c.current);
        combo().setListIndex(c.current);
        // The text is looked up with the index from before the removal, because entries itself is
        // not changed: with current 2 and removed 0, the control says 1 but the text is still
        // entries[2], "c".
        const std::string kept = c.after >= 0 ? entries[static_cast<std::size_t>(c.current)] : "";
        list().removeItem(c.removed);
        combo().removeItem(c.removed);
        EXPECT_EQ(list().listIndex(), c.after) << "list, current " << c.current;
        EXPECT_EQ(list().text(), kept) << "list, current " << c.current;
        EXPECT_EQ(combo().listIndex(), c.after) << "combo, current " << c.current;
    }
}

TEST_F(Keys, ScrollBarShowsWhenEntriesOutnumberRowsAndItsArrowsScroll) {
    std::vector<std::string> rows;
    std::vector<int> tops;
    // List1 covers columns 3..22 and rows 6..10; its scroll bar is column 22.
    for (int i = 0; i < 8; ++i) {
        list().addItem("entry " + std::to_string(i));
    }
    // The down arrow is at row 10 and the up arrow at row 6, the two ends of column 22. The rows
    // are captured first, while the list is still at its top.
    script()
        .check([&] { rows = screen().rows(3, 6, 20, 5); })
        .click(22, 10)
        .check([&] { tops.push_back(list().topIndex()); })
        .click(22, 10)
        .click(22, 10)
        .check([&] { tops.push_back(list().topIndex()); })
        .click(22, 6)
        .check([&] { tops.push_back(list().topIndex()); })
        .wheel(10, 8, true)
        .check([&] { tops.push_back(list().topIndex()); })
        .wheel(10, 8, false)
        .check([&] { tops.push_back(list().topIndex()); })
        .check([&] { EXPECT_EQ(list().listIndex(), -1) << "scrolling selects nothing"; });
    run();
    // clang-format off
    const std::vector<std::string> expected = {
        "entry 0            ▲",
        "entry 1            █",
        "entry 2            ░",
        "entry 3            ░",
        "entry 4            ▼",
    };
    // clang-format on
    EXPECT_EQ(rows, expected);
    // One click down gives 1, two more give 3, one up gives 2. The wheel then goes to 3, the last
    // top that fills five rows, and one turn back covers three rows to 0.
    EXPECT_EQ(tops, (std::vector<int>{1, 3, 2, 3, 0}));
}

/// A second window shown modally from a button of the first.
class Modal : public Keys {
  protected:
    Modal() {
        WindowDef def{.name = "Dialog",
                      .caption = "Dialog",
                      .left = 20,
                      .top = 5,
                      .width = 30,
                      .height = 10,
                      .backColor = 4,
                      .foreColor = 1};
        def.controls = {{.kind = ControlKind::CommandButton,
                         .name = "CmdExit",
                         .top = 5,
                         .left = 2,
                         .height = 1,
                         .width = 8,
                         .caption = "&Exit"}};
        // The name "Form" binds a routine to the window itself rather than to a control; its log
        // line shows when the dialog is loaded.
        def.routines = {{"Form", EventKind::Load, [this](int) { log("Dialog load"); }},
                        {"CmdExit", EventKind::Click, [this](int) {
                             log("Dialog exit");
                             // Unloading the dialog from its own routine is what lets the show(1)
                             // that opened it return.
                             toolkit_.window("Dialog").unload();
                         }}};
        toolkit_.define(def);
        // The definition is copied, changed and defined again, so Main keeps all its controls and
        // other routines. The local name hides the fixture's main(), which is why the window is
        // fetched through the toolkit here.
        WindowDef main = toolkit_.window("Main").definition();
        main.routines.push_back({"cmdA", EventKind::Click, [this](int i) {
                                     log("cmdA " + std::to_string(i));
                                     if (i == 0) {
                                         // This call does not return until the dialog is unloaded,
                                         // so the line logged after it marks the end of the nested
                                         // loop.
                                         toolkit_.window("Dialog").show(1);
                                         log("modal returned");
                                     }
                                 }});
        // Drops the plain cmdA routine inherited from Keys, which stands first in the list,
        // leaving the one just added as the sole handler of cmdA clicks.
        main.routines.erase(main.routines.begin());
        // The window made from the old definition is unloaded before the new one is defined, so
        // that the next use of Main gets the new routines.
        toolkit_.window("Main").unload();
        toolkit_.define(main);
    }
};

TEST_F(Modal, ShowRunsANestedLoopUntilTheWindowIsUnloaded) {
    script()
        .alt('o')
        .check([&] {
            EXPECT_EQ(toolkit_.activeWindow()->name(), "Dialog");
            // The title is centred: 8 characters in a 30-column window starting at column 20 begin
            // at 20 + (30 - 8) / 2 = 31.
            EXPECT_EQ(screen().rows(31, 5, 8, 1)[0], " Dialog ");
        })
        .alt('t')       // the main window's keys do not reach it while the dialog is shown
        .click(15, 18)  // nor its mouse
        .alt('e')
        .alt('t');
    run();
    // The Alt+T and the click on cmdA 1 sent while the dialog is up leave no line. The same Alt+T
    // after "modal returned" does, so Main takes input again once the nested loop has ended.
    const std::vector<std::string> expected = {"cmdA 0", "Dialog load", "Dialog exit",
                                               "modal returned", "cmdA 1"};
    EXPECT_EQ(log_, expected);
}

TEST_F(Modal, ShowingAShownWindowModallyRaises400AndModelessUnderAModal401) {
    WindowDef other{.name = "Other", .width = 10, .height = 4};
    toolkit_.define(other);
    // Starts at 0, so a show that raised nothing would also fail the comparison after the run.
    int modeless = 0;
    script()
        .check([&] {
            try {
                // Main is already on the screen when this check runs, which is what makes the
                // modal call an error.
                toolkit_.window("Main").show(1);
                ADD_FAILURE();
            } catch (const errors::RuntimeError& error) {
                EXPECT_EQ(error.number(), 400);
            }
        })
        .alt('o')
        .check([&] {
            try {
                // At this point the dialog opened by Alt+O is still up, so a modeless window may
                // not be shown over it.
                toolkit_.window("Other").show(0);
                ADD_FAILURE();
            } catch (const errors::RuntimeError& error) {
                modeless = error.number();
            }
            toolkit_.window("Other").unload();  // a loaded window keeps the loop running
        })
        .alt('e');
    run();
    EXPECT_EQ(modeless, 401);
}

// A type of its own, unrelated to RuntimeError, so the expected throw can come from nothing but
// the dialog's routine.
struct ProgramEnd {};

TEST_F(Modal, OtherExceptionsLeaveTheNestedLoopsUntouched) {
    WindowDef def = toolkit_.window("Dialog").definition();
    toolkit_.window("Dialog").unload();
    // Replacing the whole list also removes the routine that unloads the dialog, so pressing Exit
    // now does nothing but throw.
    def.routines = {{"CmdExit", EventKind::Click, [](int) { throw ProgramEnd{}; }}};
    toolkit_.define(def);
    // Alt+O opens the dialog from inside Main's routine and Alt+E throws within it. The exception
    // therefore has to pass through the dialog's loop, show(1), the cmdA routine and Main's loop
    // before it reaches the test.
    script().alt('o').alt('e');
    // The run() helper would queue a closing key that is not reached here, so the toolkit is
    // started directly.
    toolkit_.start("Main");
    EXPECT_THROW(toolkit_.run(), ProgramEnd);
}

}  // namespace
}  // namespace forms
