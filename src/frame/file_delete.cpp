// Deleting the files that match a specification, as the language's delete statement does.
#include "frame/file_delete.h"

#include <string>
#include <vector>

#include "forms/error.h"

namespace frame {
namespace {

// The run-time error for a DOS code met while deleting.
int errorForDosCode(std::uint16_t code) {
    switch (code) {
        case dos::err::kFileNotFound:
        case dos::err::kNoMoreFiles:
            return 53;  // File not found
        case dos::err::kPathNotFound:
            return 76;  // Path not found
        case dos::err::kInvalidDrive:
            return 68;  // Device unavailable
        case dos::err::kWriteProtect:
            return 70;  // Permission denied
        case dos::err::kNotReady:
            return 71;  // Disk not ready
        default:
            return code > dos::err::kWriteProtect ? 57 : 75;  // Device I/O / access error
    }
}

}  // namespace

void deleteFiles(dos::Dos& dos, std::string_view specification, std::source_location where) {
    std::string qualified;
    if (auto status = dos.qualify(specification, qualified); status.carry) {
        throw forms::RuntimeError(errorForDosCode(status.ax), where);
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
        throw forms::RuntimeError(53, where);
    }
    for (const auto& name : names) {
        if (auto status = dos.deleteFile(directory + name); status.carry) {
            throw forms::RuntimeError(errorForDosCode(status.ax), where);
        }
    }
}

}  // namespace frame
