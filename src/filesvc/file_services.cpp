// The library's error state and the frame every service routine runs in: entry and exit,
// the wrapper of DOS requests, the critical-error handler and the error translation.
#include "filesvc/file_services.h"

#include "errors/dos_mapping.h"

namespace filesvc {

FileServices::FileServices(dos::Dos& dos) : dos_(dos) {}

FileServices::~FileServices() {
    // The searches leave the find record as DOS's disk transfer area; it goes away now, and
    // so does the handler, should a service have been left by an exception of the language.
    dos_.setDiskTransferArea(nullptr);
    if (dos_.criticalVector() == &criticalVector_) {
        dos_.setCriticalVector(SavedCriticalHandler_);
    }
}

std::int16_t FileServices::ErrPending() const { return ErrorNumber_ != 0 ? -1 : 0; }

std::int16_t FileServices::DOSError() const { return ErrorNumber_; }

void FileServices::SetDOSError(std::int16_t number) { ErrorNumber_ = number; }

void FileServices::SetDOSError(errors::ServiceError error) { Record(error); }

void FileServices::EnterService(Service recoveryPoint) {
    RecoveryPoint_ = recoveryPoint;
    SavedCriticalHandler_ = dos_.criticalVector();
    dos_.setCriticalVector(&criticalVector_);
    DosMajorVersion_ = dos_.version().major;
    ErrorNumber_ = 0;
    CriticalErrorFlag_ = 0;
}

void FileServices::LeaveService() { dos_.setCriticalVector(SavedCriticalHandler_); }

void FileServices::Record(errors::ServiceError error) { ErrorNumber_ = errors::number(error); }

void FileServices::MapDosError(std::uint16_t code) { Record(errors::serviceErrorFor(code)); }

void FileServices::MapCriticalError(std::uint16_t code) {
    Record(errors::serviceErrorForCritical(code));
}

errors::ServiceError FileServices::RefineAccessDenied(std::uint16_t code, std::string_view name) {
    if (code != dos::err::kAccessDenied) {
        return errors::serviceErrorFor(code);
    }
    std::uint8_t attributes = 0;
    if (dos_.getAttributes(name, attributes).carry) {
        return errors::ServiceError::TooManyFiles;  // no file of that name
    }
    if ((attributes & dos::attr::kReadOnly) != 0) {
        return errors::ServiceError::ReadOnlyDestination;
    }
    return errors::ServiceError::PathFileAccessError;
}

dos::CriticalAction FileServices::CriticalErrorHandler(std::uint8_t code) {
    if (DosMajorVersion_ >= 3) {
        switch (dos_.extendedError().code) {
            case dos::err::kSharingViolation:
                Record(errors::ServiceError::SharingViolation);
                break;
            case dos::err::kLockViolation:
                Record(errors::ServiceError::LockViolation);
                break;
            default:
                MapCriticalError(code);
                break;
        }
    } else {
        MapCriticalError(code);
    }
    CriticalErrorFlag_ = 1;
    // Always ignore: the request is abandoned by DosCall, not by DOS.
    return dos::CriticalAction::Ignore;
}

dos::CriticalAction FileServices::CriticalVector::onCriticalError(std::uint8_t code) {
    return services_.CriticalErrorHandler(code);
}

}  // namespace filesvc
