// The file-delete service of the Delete command and of Move.
#pragma once

#include <map>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"

namespace frame {

/// Deletes every ordinary, read-only or archive file that matches `specification` (a path
/// whose last component may hold wildcards; the current drive and directory fill in what is
/// missing). Hidden and system files and directories are not matched. Raises run-time error
/// 53 when nothing matches, and the error of a file request (errors::DosRequest::File) that
/// DOS refused: the search's, before anything is deleted, or the delete's (75 for a file that
/// cannot be deleted, 70 on a read-only file system). Files deleted
/// before a failure stay deleted.
void deleteFiles(dos::Dos& dos, std::string_view specification,
                 std::source_location where = std::source_location::current());

/// Move's delete: as deleteFiles, but a match is deleted only when it is one of `copied`
/// (by its qualified name) and still the very file the copy read, unchanged. The others
/// (another file saved under the name, the file written to since the copy read it) stay;
/// their DOS names are returned.
std::vector<std::string> deleteCopiedFiles(
    dos::Dos& dos, std::string_view specification,
    const std::map<std::string, dos::FileIdentity>& copied,
    std::source_location where = std::source_location::current());

}  // namespace frame
