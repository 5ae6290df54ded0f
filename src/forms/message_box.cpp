// The message box's layout.
#include "forms/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "forms/text_wrap.h"

namespace forms {
namespace {

// The box's own look: text black on light grey, like the windows of the program.
constexpr int kBoxBack = 7;
constexpr int kBoxFore = 0;
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;

}  // namespace

// The index order must match the captions in `messageBoxDef`, where Yes is button 0 and No is
// button 1. Any type other than `kYesNo` answers OK, whatever the index.
int messageBoxAnswer(int type, int index) {
    if (type == boxtype::kYesNo) {
        return index == 0 ? answer::kYes : answer::kNo;
    }
    return answer::kOk;
}

// Sizes are worked out from the inside: wrapped text and buttons give the interior, the frame adds
// 2 each way, and the result is centred.
WindowDef messageBoxDef(std::string_view message, int type, std::string_view title, int screenWidth,
                        int screenHeight, Routine answered) {
    const std::vector<std::string> captions = type == boxtype::kYesNo
                                                  ? std::vector<std::string>{"&Yes", "&No"}
                                                  : std::vector<std::string>{"OK"};
    const int buttons = static_cast<int>(captions.size());
    // Gaps lie only between buttons: two take 2 * 10 + 2 = 22 columns, one takes 10.
    const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
    // On 80 columns the text gets 72, which makes the interior 76 and the window 78. The lower
    // bound keeps the wrap width positive on a very narrow screen.
    const int maxText = std::max(1, screenWidth - 8);

    std::vector<std::string> lines;
    // The message's own line breaks are split first, so wrapping never joins two of its lines.
    for (const std::string& line : splitLines(message)) {
        for (std::string& part : wrapText(line, maxText)) {
            lines.push_back(std::move(part));
        }
    }
    int longest = 0;
    for (const std::string& line : lines) {
        longest = std::max(longest, static_cast<int>(line.size()));
    }
    // The widest of text, buttons and title decides, capped so that the window with its frame fits
    // the screen. A 5-character message with a short title and OK gets max(9, 14) = 14.
    const int interiorWidth =
        std::min(screenWidth - 2,
                 std::max({longest + 4, buttonsWidth + 4, static_cast<int>(title.size()) + 4}));
    const int lineCount = static_cast<int>(lines.size());
    // The four extra rows are a blank above the text, a blank below it, the button row and a last
    // blank. With 2 lines, text is on rows 1 and 2 and the buttons on row 4 of 6.
    const int interiorHeight = lineCount + 4;

    WindowDef def;
    def.name = "MessageBox";
    def.caption = std::string(title);
    def.width = interiorWidth + 2;
    def.height = interiorHeight + 2;
    // A box larger than the screen starts at 0 instead of a negative position.
    def.left = std::max(0, (screenWidth - def.width) / 2);
    def.top = std::max(0, (screenHeight - def.height) / 2);
    def.backColor = kBoxBack;
    def.foreColor = kBoxFore;
    def.controlBox = false;
    for (int i = 0; i < lineCount; ++i) {
        def.controls.push_back(ControlDef{.kind = ControlKind::Label,
                                          .name = "Message",
                                          .index = i,
                                          .top = 1 + i,
                                          .left = 2,
                                          .height = 1,
                                          .width = interiorWidth - 4,
                                          .backColor = kBoxBack,
                                          .foreColor = kBoxFore,
                                          .caption = lines[static_cast<std::size_t>(i)],
                                          .tabStop = false});
    }
    // For an interior of 26 the two buttons start at columns 2 and 14.
    const int firstButton = (interiorWidth - buttonsWidth) / 2;
    for (int i = 0; i < buttons; ++i) {
        def.controls.push_back(ControlDef{.kind = ControlKind::CommandButton,
                                          .name = "Answer",
                                          .index = i,
                                          .top = lineCount + 2,
                                          .left = firstButton + i * (kButtonWidth + kButtonGap),
                                          .height = 1,
                                          .width = kButtonWidth,
                                          .backColor = kBoxBack,
                                          .foreColor = kBoxFore,
                                          .tabIndex = i,
                                          .caption = captions[static_cast<std::size_t>(i)]});
    }
    // One binding by name serves the whole button array; `messageBoxAnswer` turns the button index
    // into the answer code.
    def.routines.push_back(EventBinding{"Answer", EventKind::Click, std::move(answered)});
    return def;
}

}  // namespace forms
