// Deleting the files that match a specification, as the language's delete statement does.
#include "frame/file_delete.h"

#include <string>
#include <vector>

#include "forms/dos_error.h"
#include "forms/error.h"
#include "forms/error_numbers.h"

namespace frame {
void deleteFiles(dos::Dos& dos, std::string_view specification, std::source_location where) {
    std::string qualified;
    if (auto status = dos.qualify(specification, qualified); status.carry) {
        throw forms::RuntimeError(forms::runtimeErrorFor(status.ax, forms::DosRequest::File),
                                  where);
    }
    const std::string directory = qualified.substr(0, qualified.find_last_of('\\') + 1);

    // Collect the matches first: deleting while the search runs would disturb it.
    dos::FindRecord record;
    dos.setDiskTransferArea(&record);
    std::vector<std::string> names;
    for (auto status = dos.findFirst(qualified, 0); !status.carry; status = dos.findNext()) {
        names.push_back(record.name());
    }
    dos.setDiskTransferArea(nullptr);
    if (names.empty()) {
        throw forms::RuntimeError(forms::rt::kFileNotFound, where);
    }
    for (const auto& name : names) {
        if (auto status = dos.deleteFile(directory + name); status.carry) {
            throw forms::RuntimeError(forms::runtimeErrorFor(status.ax, forms::DosRequest::File),
                                      where);
        }
    }
}

}  // namespace frame
