// The message box: its look, its answers and its keys.
#include <gtest/gtest.h>

#include "errors/runtime_error.h"
#include "fixture.h"

namespace forms {
namespace {

using K = KeyEvent::Key;
using MessageBox = testing::ToolkitTest;

// The box is 17 x 8 at column 31, row 8, so the 19 x 10 cut from column 30, row 7 also takes a
// ring of background one cell wide. The longest line, "Second line", has 11 characters, and three
// cells stand free on either side of it.
TEST_F(MessageBox, OkBoxReadsAsAPictureAndAnswersOne) {
    toolkit_.setScreenSetting(setting::kShadow, 0);
    std::vector<std::string> picture;
    // msgBox does not return until the box is answered, so the script is filled first. The check
    // runs while the box is still up and copies the rows out by reference; Enter then ends the
    // wait.
    script().check([&] { picture = screen().rows(30, 7, 19, 10); }).key(K::Enter);
    EXPECT_EQ(toolkit_.msgBox("Line one\rSecond line", 0, "Note"), answer::kOk);
    // clang-format off
    const std::vector<std::string> expected = {
        "░░░░░░░░░░░░░░░░░░░",
        "░      Note       ░",
        "░                 ░",
        "░   Line one      ░",
        "░   Second line   ░",
        "░                 ░",
        "░      ►OK◄       ░",
        "░                 ░",
        "░                 ░",
        "░░░░░░░░░░░░░░░░░░░",
    };
    // clang-format on
    EXPECT_EQ(picture, expected);
    EXPECT_TRUE(toolkit_.windows().empty()) << "the box is gone after its answer";
}

TEST_F(MessageBox, BoxFrameTakesSettingsOneAndTwoAndAnEmptyTitleShowsNoText) {
    toolkit_.setScreenSetting(setting::kPlainFrameBack, 1);
    toolkit_.setScreenSetting(setting::kPlainFrameFore, 14);
    script()
        .check([&] {
            // This is the box's top row, without the background ring of the picture above. With an
            // empty title it is 17 blanks, and the frame colours are read from its first cell.
            EXPECT_EQ(screen().rows(31, 8, 17, 1)[0], std::string(17, ' '));
            EXPECT_EQ(screen().attrAt(31, 8), makeAttr(1, 14));
            // Column 35 of row 11 is the "e" of "Second line", which starts at column 34. The
            // frame settings must not reach the text.
            EXPECT_EQ(screen().attrAt(35, 11), makeAttr(7, 0)) << "the text in the box's colours";
        })
        .key(K::Enter);
    toolkit_.msgBox("Line one\rSecond line", 0, "");
}

struct AnswerCase {
    const char* what;
    std::vector<Event> keys;
    int answer;
};

TEST_F(MessageBox, EscClosesAnOkBox) {
    script().key(K::Esc);
    EXPECT_EQ(toolkit_.msgBox("Done", 0, "Note"), answer::kOk);
}

TEST_F(MessageBox, YesNoAnswers) {
    // Modifiers that are not named here keep their defaults, so the event is the bare key.
    const auto key = [](K code) { return Event{KeyEvent{.code = code}}; };
    const auto letter = [](char c, bool alt) {
        return Event{KeyEvent{.code = K::Char, .ch = static_cast<std::uint8_t>(c), .alt = alt}};
    };
    // The box "Delete file?" with text README.TXT: 28 x 7 at column 26, row 9; Yes at
    // columns 29..38 and No at 41..50 of row 13.
    const AnswerCase cases[] = {
        {"Enter presses the default, the first button", {key(K::Enter)}, answer::kYes},
        {"Tab, then Enter", {key(K::Tab), key(K::Enter)}, answer::kNo},
        {"Space on the focused button", {key(K::Tab), letter(' ', false)}, answer::kNo},
        {"plain letter n", {letter('n', false)}, answer::kNo},
        {"plain letter Y", {letter('Y', false)}, answer::kYes},
        {"Alt+N", {letter('n', true)}, answer::kNo},
        {"Esc answers No", {key(K::Esc)}, answer::kNo},
        {"Esc on Yes answers No too", {key(K::Tab), key(K::Tab), key(K::Esc)}, answer::kNo},
        {"other keys do nothing", {letter('q', false), key(K::F4), key(K::Enter)}, answer::kYes},
        {"a click on No", {MouseEvent{.x = 44, .y = 13}}, answer::kNo},
        {"a click outside the box is ignored",
         {MouseEvent{.x = 2, .y = 2}, key(K::Enter)},
         answer::kYes},
    };
    // The cases run in turn on one toolkit and one script. An event left over from one case would
    // answer the next one's box, so each case also checks that the script was used up.
    for (const AnswerCase& c : cases) {
        for (const Event& event : c.keys) {
            script().event(event);
        }
        EXPECT_EQ(toolkit_.msgBox("README.TXT", 4, "Delete file?"), c.answer) << c.what;
        EXPECT_TRUE(script().empty()) << c.what;
    }
}

TEST_F(MessageBox, YesNoButtonsSitSideBySide) {
    std::vector<std::string> rows;
    // The cut starts one column inside the box and ends one before its right edge: columns 27..52
    // of 26..53. The arrows mark the focused button, here the default.
    script().check([&] { rows = screen().rows(27, 9, 26, 7); }).key(K::Enter);
    toolkit_.msgBox("README.TXT", 4, "Delete file?");
    // clang-format off
    const std::vector<std::string> expected = {
        "       Delete file?       ",
        "                          ",
        "  README.TXT              ",
        "                          ",
        "    ►Yes◄         No      ",
        "                          ",
        "                          ",
    };
    // clang-format on
    EXPECT_EQ(rows, expected);
}

TEST_F(MessageBox, UnknownTypeRaisesIllegalFunctionCall) {
    try {
        // The 5 passed in is the type of the box; the 5 expected below is the number of the error.
        // They are equal by chance.
        toolkit_.msgBox("x", 5, "");
        FAIL();
    } catch (const errors::RuntimeError& error) {
        EXPECT_EQ(error.number(), 5);
    }
}

// Unrelated to RuntimeError, so catching exactly this type shows that msgBox lets a foreign
// exception through unchanged.
struct ProgramEnd {};

TEST_F(MessageBox, AnErrorWhileTheBoxWaitsClosesIt) {
    // The check runs inside msgBox's wait, so the exception unwinds through the open box. The
    // window list must be empty afterwards.
    script().check([] { throw ProgramEnd{}; });
    EXPECT_THROW(toolkit_.msgBox("x", 0, ""), ProgramEnd);
    EXPECT_TRUE(toolkit_.windows().empty());
    // The script has nothing left now, so this second box is ended by the script's own exception
    // and has to clean up in the same way.
    EXPECT_THROW(toolkit_.msgBox("x", 0, ""), ScriptExhausted);
    EXPECT_TRUE(toolkit_.windows().empty());
}

}  // namespace
}  // namespace forms
