// The main window's directory and file lists when the folder they show is refused by the file
// system: renamed or removed by another program, made unreadable, or on a drive that is no
// longer ready. The lists then move up to the folder's nearest ancestor that opens, so that
// the program goes on showing a folder that is there.
#pragma once

#include <functional>
#include <string_view>

#include "dos/dos.h"
#include "forms/toolkit.h"

namespace frame {

/// Moves the main window's directory and file lists to the nearest ancestor of `folder` that
/// they can open: its parent, that folder's parent, and so on up to the drive's root. An
/// ancestor that is refused too is passed over. Returns whether one opened; when none did,
/// the lists stay where they were.
bool openNearestAncestor(forms::Toolkit& toolkit, std::string_view folder);

/// Runs `reread`, which has the main window's file list read its folder again (with another
/// pattern, or a refresh). When the file system refuses that folder, the lists move to its
/// nearest ancestor that opens (openNearestAncestor) and the refusal's run-time error number
/// is returned, for the caller to show; 0 when there was none. Any other error goes on.
int rereadMainLists(forms::Toolkit& toolkit, const std::function<void()>& reread);

/// Makes sure that DOS's current directory on its current drive opens, as a directory list
/// that is loaded anew starts in it: one that is gone (or refused) gives way to its nearest
/// ancestor that opens. Returns the refusal's run-time error number, for the caller to show;
/// 0 when the directory opened.
int keepCurrentDirectory(dos::Dos& dos);

}  // namespace frame
