// Deleting the files that match a specification, as the language's delete statement does.
#include "frame/file_delete.h"

#include <string>
#include <utility>
#include <vector>

#include "errors/dos_mapping.h"
#include "errors/numbers.h"
#include "errors/runtime_error.h"

namespace frame {
namespace {

// The run-time error of a file request that DOS refused.
[[noreturn]] void raiseFor(const dos::Status& status, std::source_location where) {
    throw errors::RuntimeError(errors::runtimeErrorFor(status.ax, errors::DosRequest::File), where);
}

// The qualified directory of `specification` and the DOS names of the files that match it,
// collected before anything is deleted (deleting while the search runs would disturb it).
// A search that DOS cannot make or ends with a failure raises its own error, and nothing is
// deleted; none that matches raises 53.
std::pair<std::string, std::vector<std::string>> matches(dos::Dos& dos,
                                                         std::string_view specification,
                                                         std::source_location where) {
    std::string qualified;
    if (auto status = dos.qualify(specification, qualified); status.carry) {
        raiseFor(status, where);
    }
    std::string directory = qualified.substr(0, qualified.find_last_of('\\') + 1);
    // A specification that ends at a directory names no file: nothing matches it.
    if (directory.size() == qualified.size()) {
        throw errors::RuntimeError(errors::rt::kFileNotFound, where);
    }

    dos::FindRecord record;
    dos.setDiskTransferArea(&record);
    std::vector<std::string> names;
    dos::Status status = dos.findFirst(qualified, 0);
    for (; !status.carry; status = dos.findNext()) {
        names.push_back(record.name());
    }
    dos.setDiskTransferArea(nullptr);
    const bool ended = status.ax == dos::err::kNoMoreFiles || status.ax == dos::err::kFileNotFound;
    if (!ended) {
        raiseFor(status, where);
    }
    if (names.empty()) {
        throw errors::RuntimeError(errors::rt::kFileNotFound, where);
    }
    return {std::move(directory), std::move(names)};
}

}  // namespace

void deleteFiles(dos::Dos& dos, std::string_view specification, std::source_location where) {
    const auto [directory, names] = matches(dos, specification, where);
    for (const auto& name : names) {
        if (auto status = dos.deleteFile(directory + name); status.carry) {
            raiseFor(status, where);
        }
    }
}

std::vector<std::string> deleteCopiedFiles(dos::Dos& dos, std::string_view specification,
                                           const std::map<std::string, dos::FileIdentity>& copied,
                                           std::source_location where) {
    const auto [directory, names] = matches(dos, specification, where);
    std::vector<std::string> kept;
    for (const auto& name : names) {
        std::string qualified;
        if (auto status = dos.qualify(directory + name, qualified); status.carry) {
            raiseFor(status, where);
        }
        const auto read = copied.find(qualified);
        bool deleted = false;
        if (read != copied.end()) {
            if (auto status = dos.deleteFile(qualified, read->second, deleted); status.carry) {
                raiseFor(status, where);
            }
        }
        if (!deleted) {
            kept.push_back(name);
        }
    }
    return kept;
}

}  // namespace frame
