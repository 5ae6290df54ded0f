// The directory services: counting the files that match a specification, writing their
// names or listing lines into the caller's pre-sized array, and qualifying a name.
#include <algorithm>
#include <limits>

#include "filesvc/file_services.h"
#include "filesvc/listing_line.h"

namespace filesvc {
namespace {

// Every search finds ordinary, read-only, hidden, system and archive files, never a
// directory or the volume label.
constexpr std::uint8_t kSearchAttributes =
    dos::attr::kReadOnly | dos::attr::kHidden | dos::attr::kSystem | dos::attr::kArchive;

// Longest name or specification handed to DOS.
constexpr std::size_t kLongestSearchName = 78;

// Shortest element that takes a name.
constexpr std::size_t kNameElementLength = 12;

}  // namespace

bool FileServices::LoadSearchName(const std::string& name) {
    if (name.empty() || name.size() > kLongestSearchName) {
        return false;
    }
    std::copy(name.begin(), name.end(), SearchName_.begin());
    SearchName_[name.size()] = '\0';
    return true;
}

std::string_view FileServices::SearchText() const { return SearchName_.data(); }

std::int16_t FileServices::FileCount(const std::string& specification) {
    EnterService(Service::FileCount);
    std::int16_t count = 0;
    try {
        DosCall([&] { dos_.setDiskTransferArea(&findRecord_); });
        if (!LoadSearchName(specification)) {
            Record(errors::ServiceError::BadFileName);
        } else if (auto status =
                       DosCall([&] { return dos_.findFirst(SearchText(), kSearchAttributes); });
                   status.carry) {
            // No match is a count of 0, not an error.
            if (status.ax != dos::err::kFileNotFound && status.ax != dos::err::kNoMoreFiles) {
                MapDosError(status.ax);
            }
        } else {
            std::int16_t found = 1;
            while (!DosCall([&] { return dos_.findNext(); }).carry) {
                if (found == std::numeric_limits<std::int16_t>::max()) {
                    SetDOSError(errors::ServiceError::TooManyFiles);  // more than the count holds
                    found = 0;
                    break;
                }
                ++found;
            }
            count = found;
        }
    } catch (const RecoveryPointReached&) {
        count = 0;
    }
    LeaveService();
    return count;
}

template <typename Fill>
void FileServices::FillElements(Service service, std::vector<std::string>& elements,
                                std::size_t minimumLength, Fill fill) {
    EnterService(service);
    try {
        DosCall([&] { dos_.setDiskTransferArea(&findRecord_); });
        if (elements.empty() || !LoadSearchName(elements[0])) {
            Record(errors::ServiceError::BadFileName);
        } else if (auto status =
                       DosCall([&] { return dos_.findFirst(SearchText(), kSearchAttributes); });
                   status.carry) {
            // Here no match is a failure: codes 2 and 18 give "File not found".
            MapDosError(status.ax);
        } else {
            // One element per file found; a search that outlasts the array stops at its end.
            for (std::size_t i = 1; i < elements.size(); ++i) {
                if (elements[i].size() < minimumLength) {
                    Record(errors::ServiceError::StringTooShort);
                    break;
                }
                fill(elements[i]);
                if (DosCall([&] { return dos_.findNext(); }).carry) {
                    break;
                }
            }
        }
    } catch (const RecoveryPointReached&) {
        // The elements written so far stay.
    }
    LeaveService();
}

void FileServices::ReadFileNames(std::vector<std::string>& names) {
    FillElements(Service::ReadFileNames, names, kNameElementLength, [&](std::string& element) {
        const std::string name = findRecord_.name();
        const std::size_t length = std::min(name.size(), element.size());
        std::copy_n(name.begin(), length, element.begin());
        std::fill(element.begin() + static_cast<std::ptrdiff_t>(length), element.end(), ' ');
    });
}

void FileServices::ReadFileInfo(std::vector<std::string>& lines) {
    FillElements(Service::ReadFileInfo, lines, kListingLineLength, [&](std::string& element) {
        const std::string line = ListingLine(findRecord_);
        std::copy(line.begin(), line.end(), element.begin());
    });
}

std::string FileServices::FullName(const std::string& name) {
    EnterService(Service::FullName);
    std::string result = name;
    try {
        std::string qualified;
        if (!LoadSearchName(name)) {
            Record(errors::ServiceError::BadFileName);
        } else if (auto status = DosCall([&] { return dos_.qualify(SearchText(), qualified); });
                   status.carry) {
            MapDosError(status.ax);
        } else if (qualified.size() >= qualificationBuffer_.size()) {
            // A qualified form that the buffer cannot hold is refused rather than cut short
            // into the name of another file.
            Record(errors::ServiceError::BadFileName);
        } else {
            std::copy(qualified.begin(), qualified.end(), qualificationBuffer_.begin());
            qualificationBuffer_[qualified.size()] = '\0';
            result = qualificationBuffer_.data();
        }
    } catch (const RecoveryPointReached&) {
        result = name;
    }
    LeaveService();
    return result;
}

}  // namespace filesvc
