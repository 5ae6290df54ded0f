// The entries of a list box or a combo box.
#include "forms/entry_list.h"

#include "errors/numbers.h"
#include "errors/runtime_error.h"

namespace forms {

// Removes and reads entries by checked index, and supplies the index checks and the adjustment of
// the current entry that list controls need around such changes.
void EntryList::remove(int index, std::source_location where) {
    if (index < 0 || index >= count()) {
        throw errors::RuntimeError(errors::rt::kIllegalFunctionCall, where);
    }
    entries_.erase(entries_.begin() + index);
}

const std::string& EntryList::at(int index, std::source_location where) const {
    checkEntryIndex(index, count(), where);
    return (*this)[index];
}

// With entry 2 removed, a current entry of 5 becomes 4, while 1 stays 1. A current value of -1
// stays -1 for any valid removed index.
int currentAfterRemoval(int current, int removed) {
    if (current == removed) {
        return -1;
    }
    return current > removed ? current - 1 : current;
}

void checkEntryIndex(int index, int count, std::source_location where) {
    if (index < 0 || index >= count) {
        throw errors::RuntimeError(errors::rt::kInvalidPropertyArrayIndex, where);
    }
}

void checkListIndexValue(int index, int count, std::source_location where) {
    if (index < -1 || index >= count) {
        throw errors::RuntimeError(errors::rt::kInvalidPropertyValue, where);
    }
}

}  // namespace forms
