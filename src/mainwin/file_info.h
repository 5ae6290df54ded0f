// The File information box: the selected file's size, date and time in a framed line.
#pragma once

#include <string>

#include "frame/program.h"

namespace mainwin {

/// The box's text: five 41-character rows in code page 437 frame characters, joined by
/// carriage returns; row 4 frames `listingLine` (37 characters).
std::string FileInfoBox(const std::string& listingLine);

/// The File info command: makes the directory list's path DOS's current directory, then
/// shows the listing line of the selected file, when there is one, in a box titled
/// "File information". A refused change of directory raises 75 or 76.
void ShowFileInfo(frame::Program& program);

}  // namespace mainwin
