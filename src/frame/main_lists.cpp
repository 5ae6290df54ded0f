// The main window's lists moved up from a folder that the file system refuses.
#include "frame/main_lists.h"

#include <string>

#include "forms/dir_list.h"
#include "forms/file_list.h"
#include "forms/list_source.h"
#include "frame/refusal.h"
#include "frame/window_names.h"

namespace frame {
namespace {

// The folder that holds `folder` ("C:\\WORK" for "C:\\WORK\\PLANS", "C:\\" for "C:\\WORK");
// empty for a root.
std::string parentOf(std::string_view folder) {
    constexpr std::size_t kRootLength = 3;  // "C:\"
    if (folder.size() <= kRootLength) {
        return {};
    }
    const std::size_t last = folder.find_last_of('\\');
    return std::string(folder.substr(0, last < kRootLength ? kRootLength : last));
}

}  // namespace

bool openNearestAncestor(forms::Toolkit& toolkit, std::string_view folder) {
    auto& dirList = toolkit.control<forms::DirList>(kMainWindow, kMainDirList);
    auto& fileList = toolkit.control<forms::FileList>(kMainWindow, kMainFileList);
    for (std::string at = parentOf(folder); !at.empty(); at = parentOf(at)) {
        // The file list follows the directory list through its Change, except while the main
        // window puts its lists back itself: then it is moved here.
        const int refused = refusalOf(errors::kFolderRefusals, [&] {
            dirList.setPath(at);
            if (fileList.path() != dirList.path()) {
                fileList.setPath(dirList.path());
            }
        });
        if (refused == 0) {
            return true;
        }
    }
    return false;
}

int rereadMainLists(forms::Toolkit& toolkit, const std::function<void()>& reread) {
    const std::string folder = toolkit.control<forms::FileList>(kMainWindow, kMainFileList).path();
    const int refused = refusalOf(errors::kFolderRefusals, reread);
    if (refused != 0) {
        openNearestAncestor(toolkit, folder);
    }
    return refused;
}

int keepCurrentDirectory(dos::Dos& dos) {
    // The read a directory list makes of its folder.
    const auto opens = [&dos](const std::string& folder) {
        return refusalOf(errors::kFolderRefusals, [&] {
            const auto here = std::source_location::current();
            forms::readVisibleNames(dos, forms::qualifyDirectory(dos, folder, here), "*.*",
                                    dos::EntryKind::Directories, here);
        });
    };
    const std::string current = forms::currentDirectoryPath(dos);
    const int refused = opens(current);
    if (refused != 0) {
        for (std::string at = parentOf(current); !at.empty(); at = parentOf(at)) {
            if (opens(at) == 0 && !dos.changeDirectory(at).carry) {
                break;
            }
        }
    }
    return refused;
}

}  // namespace frame
