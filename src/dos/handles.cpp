/*
 * Keeps open files in a vector of optional slots, slot 0 being handle 5, beside a list of handles
 * in the order they were opened. Adding fills the lowest empty slot; removing empties one without
 * shrinking the vector, so other handles keep their numbers. Both compare device and inode to
 * update the `shared` marks. The look-ups for reading walk the order list from its newest end.
 */
#include "dos/handles.h"

#include <algorithm>

namespace dos {

std::optional<Handle> HandleTable::add(OpenFile file) {
    std::size_t slot = 0;
    while (slot < files_.size() && files_[slot]) {
        ++slot;
    }
    // Slots 0 to 249 serve handles 5 to 254; slot 250 would be handle 255, past the last.
    if (slot + kFirst > kLast) {
        return std::nullopt;
    }
    // Growing may move the stored files, so a pointer got from `find` does not outlast an add.
    if (slot == files_.size()) {
        files_.emplace_back();
    }
    for (auto& other : files_) {
        if (other && other->device == file.device && other->inode == file.inode) {
            other->shared = file.shared = true;
        }
    }
    files_[slot] = std::move(file);
    auto handle = static_cast<Handle>(slot + kFirst);
    openOrder_.push_back(handle);
    return handle;
}

bool HandleTable::full() const {
    return files_.size() >= static_cast<std::size_t>(kLast - kFirst + 1) &&
           std::all_of(files_.begin(), files_.end(), [](const auto& f) { return f.has_value(); });
}

OpenFile* HandleTable::find(Handle handle) {
    if (handle < kFirst || handle - kFirst >= static_cast<int>(files_.size())) {
        return nullptr;
    }
    auto& slot = files_[handle - kFirst];
    return slot ? &*slot : nullptr;
}

std::optional<OpenFile> HandleTable::remove(Handle handle) {
    OpenFile* file = find(handle);
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<OpenFile> taken = std::move(files_[handle - kFirst]);
    // Moving from an optional leaves it engaged with its device and inode intact, so without this
    // the count below would include the file just taken.
    files_[handle - kFirst].reset();
    if (taken->shared) {
        // The last other handle of the file is no longer shared.
        OpenFile* last = nullptr;
        int others = 0;
        for (auto& f : files_) {
            if (f && f->device == taken->device && f->inode == taken->inode) {
                last = &*f;
                ++others;
            }
        }
        if (others == 1) {
            last->shared = false;
        }
    }
    // Handle numbers are reused: a leftover entry would give the next file under this number an
    // old place in the order.
    openOrder_.erase(std::remove(openOrder_.begin(), openOrder_.end(), handle), openOrder_.end());
    return taken;
}

bool HandleTable::holds(dev_t device, ino_t inode) const {
    return std::any_of(files_.begin(), files_.end(), [&](const std::optional<OpenFile>& f) {
        return f && f->device == device && f->inode == inode;
    });
}

const OpenFile* HandleTable::openForReading(const std::string& dosName) const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it) {
        const auto& f = files_[*it - kFirst];
        if (f && f->access != 1 && f->dosName == dosName) {
            return &*f;
        }
    }
    return nullptr;
}

const OpenFile* HandleTable::lastOpenedForReading() const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it) {
        const auto& f = files_[*it - kFirst];
        if (f && f->access != 1) {
            return &*f;
        }
    }
    return nullptr;
}

}  // namespace dos
