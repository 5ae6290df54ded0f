// A folder's DOS names indexed ignoring case: an open-addressing hash table of entry
// numbers over the folder's own name vector, so that building it allocates nothing per
// entry and a look-up touches one or two slots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/short_name.h"

namespace dos {

class NameIndex {
  public:
    /// Room for `count` names.
    void reserve(std::size_t count);
    /// The entry whose name in `names` equals `name` ignoring case.
    std::int64_t find(std::string_view name, const std::vector<ShortName>& names) const;
    /// Adds entry `index` (its name in `names`) unless a name equal ignoring case is there;
    /// false when it is.
    bool insert(std::uint32_t index, const std::vector<ShortName>& names);
    /// The same, with the name's hash already computed.
    bool insert(std::uint32_t index, const std::vector<ShortName>& names, std::uint64_t hash);
    /// Takes entry `index` out (its name in `names`, not yet changed); nothing when absent.
    void erase(std::uint32_t index, const std::vector<ShortName>& names);
    std::size_t size() const { return size_; }

    /// The hash a name is placed by (case-insensitive).
    static std::uint64_t hash(std::string_view name);
    /// Asks the processor to fetch the slot a name of this hash is placed at, ahead of an
    /// insert: building a large folder's index is bound by these memory reads.
    void prefetch(std::uint64_t hash) const;

  private:
    // A slot holds the entry number in its low half and the name's hash in its high half,
    // so that probing compares names only when their hashes agree.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    static std::uint64_t slotOf(std::uint64_t h, std::uint32_t index) {
        return (h & 0xFFFFFFFF00000000ULL) | index;
    }
    void grow();

    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
};

}  // namespace dos
