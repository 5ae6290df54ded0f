// The entries a program adds to a list box or a combo box, in the order added, and the checks
// of the index arguments the lists' properties take, with the run-time errors they raise.
#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class EntryList {
  public:
    /// Appends an entry at the end.
    void add(std::string text) { entries_.push_back(std::move(text)); }
    /// Removes entry `index`; raises 5 for an index out of range.
    void remove(int index, std::source_location where);
    void clear() { entries_.clear(); }
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    /// Entry `index`; raises 381 for an index out of range.
    const std::string& at(int index, std::source_location where) const;
    /// Entry `index`, which the caller knows to be in range.
    const std::string& operator[](int index) const {
        return entries_[static_cast<std::size_t>(index)];
    }

  private:
    std::vector<std::string> entries_;
};

/// The current entry once entry `removed` is gone: none (-1) when it was the current one, the
/// one before when the current entry came after it.
int currentAfterRemoval(int current, int removed);

/// Raises 381 unless `index` names one of `count` entries (reading `List`).
void checkEntryIndex(int index, int count, std::source_location where);

/// Raises 380 unless `index` names one of `count` entries or is -1 for none (setting
/// `ListIndex`).
void checkListIndexValue(int index, int count, std::source_location where);

}  // namespace forms
