// The About window: its definition table and its event routines.
#include "info/about.h"

#include <array>

#include "frame/window_names.h"

namespace info {
namespace {

using frame::kAboutWindow;

constexpr int kContactWidth = 26;

// The lines of the contact block; the values after the maker's name are fictional.
constexpr std::array<std::string_view, 10> kContactLines = {
    "",
    "Orvane Software",
    "12 Example Lane",
    "Sampleton EX1 2AB",
    "",
    "Mail: orvane@example.com",
    "Web: www.example.org",
    "Chat: orvane@example.org",
    "Forum: forum.example.com",
    "Files: files.example.org",
};

void Form_Load(frame::Program& program) {
    frame::CenterForm(program.toolkit().window(kAboutWindow));
}

void cmdExit_Click(frame::Program& program) { program.toolkit().window(kAboutWindow).unload(); }

}  // namespace

std::string ContactBlock() {
    // Every line is filled out with blanks to the label's width, so that the label's wrapping
    // at blanks starts the next one on a line of its own.
    std::string block;
    for (const auto line : kContactLines) {
        std::string padded(line);
        padded.resize(kContactWidth, ' ');
        block += padded;
    }
    return block;
}

forms::WindowDef AboutDefinition(frame::Program& program) {
    using forms::ControlKind;
    forms::WindowDef def;
    def.name = std::string(kAboutWindow);
    def.caption = "About Orvane Software";
    def.top = 3;
    def.left = 16;
    def.height = 18;
    def.width = 57;
    def.backColor = 4;
    def.foreColor = 15;
    def.controlBox = false;
    // Label1 and Label2 show no text: their colour draws the crossbar and the upright.
    def.controls = {
        {.kind = ControlKind::Label,
         .name = "Label1",
         .top = 3,
         .left = 3,
         .height = 1,
         .width = 13,
         .backColor = 13,
         .foreColor = 0,
         .tabIndex = 0,
         .tabStop = false},
        {.kind = ControlKind::Label,
         .name = "Label2",
         .top = 2,
         .left = 8,
         .height = 11,
         .width = 3,
         .backColor = 13,
         .foreColor = 4,
         .tabIndex = 1,
         .tabStop = false},
        {.kind = ControlKind::Label,
         .name = "Label3",
         .top = 5,
         .left = 20,
         .height = 11,
         .width = kContactWidth,
         .backColor = 4,
         .foreColor = 15,
         .tabIndex = 2,
         .caption = ContactBlock(),
         .tabStop = false},
        {.kind = ControlKind::CommandButton,
         .name = "cmdExit",
         .top = 12,
         .left = 46,
         .height = 3,
         .width = 7,
         .backColor = 7,
         .tabIndex = 3,
         .caption = "&Exit"},
        {.kind = ControlKind::Label,
         .name = "Label4",
         .top = 1,
         .left = 19,
         .height = 4,
         .width = 26,
         .backColor = 4,
         .foreColor = 14,
         .tabIndex = 4,
         .caption = "For God so loved the world that he gave his only Son.           John 3:16",
         .tabStop = false},
    };
    def.routines = {
        {"Form", forms::EventKind::Load, [&program](int) { Form_Load(program); }},
        {"cmdExit", forms::EventKind::Click, [&program](int) { cmdExit_Click(program); }},
    };
    return def;
}

}  // namespace info
