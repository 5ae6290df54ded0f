// The message texts, keyed by error number.
#include "errors/messages.h"

#include <algorithm>
#include <array>
#include <utility>

#include "errors/numbers.h"

namespace errors {
namespace {

// Turns an error number into its text through a constant table built at compile time, so no set-up
// call has to come first and no state changes between lookups. The compiler checks the order of
// the table, and the lookup relies on that order. A number without an entry is looked up a second
// time under 255, whose entry must therefore stay in the table.
struct Entry {
    int number;
    // A view of a string literal, which lives as long as the program, so the text can be handed
    // out without a copy and nobody has to free it.
    std::string_view text;
};

// Sorted by number, so that a lookup is a binary search. The numbers that this program raises
// or records are named.
constexpr std::array kMessages = {
    Entry{rt::kIllegalFunctionCall, "Illegal function call"},
    Entry{rt::kOutOfMemory, "Out of memory"},
    Entry{9, "Subscript out of range"},
    Entry{14, "Out of string space"},
    Entry{16, "String formula too complex"},
    Entry{rt::kDeviceFault, "Device fault"},
    Entry{rt::kOutOfPaper, "Out of paper"},
    Entry{rt::kBadFileNameOrNumber, "Bad file name or number"},
    Entry{rt::kFileNotFound, "File not found"},
    Entry{55, "File already open"},
    Entry{rt::kDeviceIoError, "Device I/O error"},
    Entry{rt::kFileAlreadyExists, "File already exists"},
    Entry{rt::kDiskFull, "Disk full"},
    Entry{rt::kInputPastEndOfFile, "Input past end of file"},
    Entry{rt::kBadFileName, "Bad file name"},
    Entry{rt::kTooManyFiles, "Too many files"},
    Entry{rt::kDeviceUnavailable, "Device unavailable"},
    Entry{rt::kPermissionDenied, "Permission denied"},
    Entry{rt::kDiskNotReady, "Disk not ready"},
    Entry{rt::kDiskMediaError, "Disk-media error"},
    Entry{rt::kFeatureUnavailable, "Feature unavailable"},
    Entry{rt::kRenameAcrossDisks, "Rename across disks"},
    Entry{rt::kPathFileAccessError, "Path/File access error"},
    Entry{rt::kPathNotFound, "Path not found"},
    Entry{rt::kFeatureRemoved, "Feature removed"},
    Entry{rt::kUnprintableError, "Unprintable error"},
    Entry{rt::kInvalidScreenMode, "Invalid screen mode"},
    Entry{272, "Invalid when forms are showing"},
    Entry{rt::kNoSuchArrayElement, "Control array element does not exist"},
    Entry{341, "Invalid object array index"},
    Entry{342, "Not enough room to allocate control array"},
    Entry{rt::kNotAnArray, "Object not an array"},
    Entry{rt::kArrayIndexRequired, "Must specify index for object array"},
    Entry{345, "Reached limit: cannot create any more controls for this form"},
    Entry{360, "Object already loaded"},
    Entry{361, "Can't load or unload this object"},
    Entry{362, "Can't unload controls created at design time"},
    Entry{rt::kObjectUnloaded, "Object was unloaded"},
    Entry{365, "Unable to unload within this context"},
    Entry{rt::kInvalidPropertyValue, "Invalid property value"},
    Entry{rt::kInvalidPropertyArrayIndex, "Invalid property array index"},
    Entry{382, "Property can't be set at run time"},
    Entry{383, "Property is read-only"},
    Entry{rt::kFormMinimizedOrMaximized,
          "Property can't be modified when form is minimized or maximized"},
    Entry{385, "Must specify index when using property array"},
    Entry{386, "Property not available at run time"},
    Entry{387, "Property can't be set on this control"},
    Entry{rt::kFormAlreadyDisplayed, "Form already displayed; can't show form modally"},
    Entry{rt::kModalFormDisplayed, "Can't show non-modal form when modal form is displayed"},
    Entry{402, "Must close or hide topmost modal form first"},
    Entry{420, "Invalid object reference"},
    Entry{421, "Method not applicable for this object"},
    Entry{rt::kPropertyNotFound, "Property not found"},
    Entry{rt::kPropertyOrControlNotFound, "Property or control not found"},
    Entry{rt::kObjectRequired, "Object required"},
    Entry{rt::kInvalidObjectUse, "Invalid object use"},
    Entry{430, "No currently active control"},
    Entry{431, "No currently active form"},
};

// An entry added out of order stops the build here; without this check the binary search could
// miss numbers that are in the table. Equal neighbours pass, since neither is less than the other,
// and the lookup would then find the first of the two.
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Entry& a, const Entry& b) { return a.number < b.number; }));

}  // namespace

std::string_view message(int number) {
    // Finds the first entry whose number is not below the one asked for, which need not be a
    // match: 53 stops at its own entry, 54 stops at 55, and 500 runs past the last entry, 431, to
    // the end.
    auto it = std::lower_bound(kMessages.begin(), kMessages.end(), number,
                               [](const Entry& e, int n) { return e.number < n; });
    // The end test must come first, because the end iterator has no entry to read.
    if (it != kMessages.end() && it->number == number) {
        return it->text;
    }
    // The second call finds 255 and returns, so the recursion is one level deep. Without that
    // entry it would call itself with 255 again and again.
    return message(rt::kUnprintableError);
}

}  // namespace errors
