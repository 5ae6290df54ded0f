// A folder's DOS names indexed ignoring case: an open-addressing hash table of entry
// numbers over the folder's own name vector, so that building it allocates nothing per
// entry and a look-up touches one or two slots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class NameIndex {
  public:
    /// Room for `count` names.
    void reserve(std::size_t count);
    /// The entry whose name in `names` equals `name` ignoring case.
    std::int64_t find(std::string_view name, const std::vector<std::string>& names) const;
    /// Adds entry `index` (its name in `names`) unless a name equal ignoring case is there;
    /// false when it is.
    bool insert(std::uint32_t index, const std::vector<std::string>& names);
    std::size_t size() const { return size_; }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static std::uint64_t hash(std::string_view name);
    void grow(const std::vector<std::string>& names);

    std::vector<std::uint32_t> slots_;
    std::size_t size_ = 0;
};

}  // namespace dos
