// Moving one file by renaming it, where the file system does so and the move then leaves
// what a copy and a delete would.
#include "filesvc/file_services.h"

namespace filesvc {

bool FileServices::MoveOneFile(const std::string& source, const std::string& destination) {
    EnterService(Service::MoveOneFile);
    bool moved = false;
    try {
        const auto renamed = DosCall([&] { return dos_.moveFile(source, destination, moved); });
        if (renamed.carry) {
            // Only a name taken meanwhile refuses the move itself; any other refusal is the
            // copy's to meet and report.
            if (renamed.ax == dos::err::kFileExists) {
                Record(errors::ServiceError::FileAlreadyExists);
            }
            moved = false;
        }
    } catch (const RecoveryPointReached&) {
        moved = false;  // the critical error is recorded
    }
    LeaveService();
    return moved;
}

}  // namespace filesvc
