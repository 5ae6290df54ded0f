// The file-delete service of the Delete command and of Move.
#pragma once

#include <source_location>
#include <string_view>

#include "dos/dos.h"

namespace frame {

/// Deletes every ordinary, read-only or archive file that matches `specification` (a path
/// whose last component may hold wildcards; the current drive and directory fill in what is
/// missing). Hidden and system files and directories are not matched. Raises run-time error
/// 53 when nothing matches and 75 when a matching file cannot be deleted; files deleted
/// before a failure stay deleted.
void deleteFiles(dos::Dos& dos, std::string_view specification,
                 std::source_location where = std::source_location::current());

}  // namespace frame
