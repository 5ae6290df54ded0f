// The Delete command: deletes the selected file after a Yes/No question.
#pragma once

#include "frame/program.h"

namespace mainwin {

/// Asks "Delete file?" with the selected name in upper case; Yes deletes the file named by
/// the directory list's path and the name, and re-reads the file list. The delete's errors
/// (53, 75) are raised, not handled.
void DeleteSelectedFile(frame::Program& program);

}  // namespace mainwin
