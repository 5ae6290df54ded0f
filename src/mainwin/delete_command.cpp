// The Delete command.
#include "mainwin/delete_command.h"

#include <string>

#include "forms/dir_list.h"
#include "forms/file_list.h"
#include "forms/list_source.h"
#include "forms/toolkit.h"
#include "frame/file_delete.h"
#include "frame/main_lists.h"
#include "frame/refusal.h"
#include "frame/upcase.h"
#include "frame/window_names.h"

namespace mainwin {

void DeleteSelectedFile(frame::Program& program) {
    auto& window = program.toolkit().window(frame::kMainWindow);
    auto& fileList = window.control<forms::FileList>("File1");
    const std::string name = fileList.fileName();
    if (name.empty()) {
        return;  // no file selected: nothing to ask about
    }
    const std::string fullPath =
        forms::joinPath(window.control<forms::DirList>("Dir1").path(), name);
    const int answer =
        program.toolkit().msgBox(frame::upcase(name), forms::boxtype::kYesNo, "Delete file?");
    if (answer != forms::answer::kYes) {
        return;
    }
    // A file that is gone (53), one that cannot be deleted (75, 70 on a read-only file system),
    // a folder that is gone (76) is a message; the list stays.
    if (const int refused = frame::refusalOf(
            errors::kDeleteRefusals, [&] { frame::deleteFiles(program.dos(), fullPath); })) {
        frame::showRefusal(program.toolkit(), refused);
        return;
    }
    if (const int refused =
            frame::rereadMainLists(program.toolkit(), [&] { fileList.refresh(); })) {
        frame::showRefusal(program.toolkit(), refused);
    }
}

}  // namespace mainwin
