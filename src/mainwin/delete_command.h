// The Delete command: deletes the selected file after a Yes/No question.
#pragma once

#include "frame/program.h"

namespace mainwin {

/// Asks "Delete file?" with the selected name in upper case; Yes deletes the file named by
/// the directory list's path and the name, and re-reads the file list. With no file selected
/// it does nothing; a refused delete (errors::kDeleteRefusals) shows that error's message and
/// leaves the list as it was; a folder gone by the re-read moves the lists up (frame/main_lists.h).
void DeleteSelectedFile(frame::Program& program);

}  // namespace mainwin
