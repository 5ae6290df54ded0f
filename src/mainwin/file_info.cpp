// The File information box.
#include "mainwin/file_info.h"

#include <vector>

#include "errors/dos_mapping.h"
#include "forms/dir_list.h"
#include "forms/file_list.h"
#include "forms/message_box.h"
#include "frame/refusal.h"
#include "frame/window_names.h"

namespace mainwin {
namespace {

// Code page 437 frame characters.
constexpr char kTopLeft = '\xC9';      // ╔
constexpr char kDouble = '\xCD';       // ═
constexpr char kTopRight = '\xBB';     // ╗
constexpr char kUpright = '\xBA';      // ║
constexpr char kTeeLeft = '\xC7';      // ╟
constexpr char kSingle = '\xC4';       // ─
constexpr char kTeeRight = '\xB6';     // ╢
constexpr char kBottomLeft = '\xC8';   // ╚
constexpr char kBottomRight = '\xBC';  // ╝
constexpr char kNewLine = '\r';

constexpr int kInnerWidth = 39;
constexpr int kListingWidth = 37;

std::string rule(char left, char fill, char right) {
    return left + std::string(kInnerWidth, fill) + right;
}

}  // namespace

std::string FileInfoBox(const std::string& listingLine) {
    std::string line = listingLine.substr(0, kListingWidth);
    line.resize(kListingWidth, ' ');
    std::string box;
    box += rule(kTopLeft, kDouble, kTopRight) + kNewLine;
    box += kUpright + std::string("     FILE         SIZE   DATE    TIME  ") + kUpright + kNewLine;
    box += rule(kTeeLeft, kSingle, kTeeRight) + kNewLine;
    box += kUpright + (" " + line + " ") + kUpright + kNewLine;
    box += rule(kBottomLeft, kDouble, kBottomRight);
    return box;
}

void ShowFileInfo(frame::Program& program) {
    auto& window = program.toolkit().window(frame::kMainWindow);
    // The drive list makes its drive DOS's current drive, so after this change of directory
    // the bare file name reaches the file that the list shows.
    const std::string path = window.control<forms::DirList>("Dir1").path();
    if (const auto status = program.dos().changeDirectory(path); status.carry) {
        // A refused folder (75, 76) is a message; the box is not shown.
        frame::showRefusal(program.toolkit(),
                           errors::runtimeErrorFor(status.ax, errors::DosRequest::ChangeDirectory));
        return;
    }
    const std::string specification = window.control<forms::FileList>("File1").fileName();
    auto& files = program.files();
    const std::int16_t count = files.FileCount(specification);
    if (count == 0) {
        return;
    }
    std::vector<std::string> listing(static_cast<std::size_t>(count) + 1,
                                     std::string(kListingWidth, ' '));
    listing[0] = specification;
    files.ReadFileInfo(listing);
    program.toolkit().msgBox(FileInfoBox(listing[1]), forms::boxtype::kOkOnly, "File information");
}

}  // namespace mainwin
