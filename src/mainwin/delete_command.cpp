// The Delete command.
#include "mainwin/delete_command.h"

#include <string>

#include "forms/dir_list.h"
#include "forms/file_list.h"
#include "forms/toolkit.h"
#include "frame/file_delete.h"
#include "frame/upcase.h"
#include "frame/window_names.h"

namespace mainwin {

void DeleteSelectedFile(frame::Program& program) {
    auto& window = program.toolkit().window(frame::kMainWindow);
    auto& fileList = window.control<forms::FileList>("File1");
    std::string fullPath = window.control<forms::DirList>("Dir1").path();
    if (fullPath.empty() || fullPath.back() != '\\') {
        fullPath += '\\';
    }
    const std::string name = fileList.fileName();
    fullPath += name;
    const int answer =
        program.toolkit().msgBox(frame::upcase(name), forms::boxtype::kYesNo, "Delete file?");
    if (answer == forms::answer::kYes) {
        frame::deleteFiles(program.dos(), fullPath);
        fileList.refresh();
    }
}

}  // namespace mainwin
