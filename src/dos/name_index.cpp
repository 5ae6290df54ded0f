/*
 * Finds entry numbers by name in a table probed slot by slot from a home position, wrapping at the
 * end. The high half of a name's hash picks the home and is also kept in the slot, which spares
 * most name comparisons and lets the table grow without the names. The names stay in the caller's
 * vector, so calls must pass the same one and an indexed name must not change before it is erased.
 * Inserting keeps at least half the slots empty, which ends each probe.
 */
#include "dos/name_index.h"

#include "dos/path.h"

namespace dos {

std::uint64_t NameIndex::hash(std::string_view name) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : name) {
        // Case is folded here so that `readme` and `README` get the same hash, as names that
        // compare equal must. The cast keeps bytes above 127 from being sign-extended over the
        // high bits.
        h ^= static_cast<unsigned char>(upperName(c));
        h *= 1099511628211ULL;
    }
    // Spread the high bits into the low ones that pick the slot.
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

void NameIndex::reserve(std::size_t count) {
    std::size_t want = 16;
    // Sizes are powers of two, as the masks need, and at least twice the count: 100 names get 256
    // slots.
    while (want < count * 2) {
        want *= 2;
    }
    // Assigning wipes the table, so this is done only while it holds no entries.
    if (want > slots_.size() && size_ == 0) {
        slots_.assign(want, kEmpty);
    }
}

std::int64_t NameIndex::find(std::string_view name, const std::vector<ShortName>& names) const {
    if (slots_.empty()) {
        return -1;
    }
    std::uint64_t h = hash(name);
    std::uint64_t tag = h & 0xFFFFFFFF00000000ULL;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (h >> 32) & mask;; at = (at + 1) & mask) {
        std::uint64_t slot = slots_[at];
        // Entries sit in an unbroken run from their home, so an empty slot proves the name absent.
        if (slot == kEmpty) {
            return -1;
        }
        auto index = static_cast<std::uint32_t>(slot);
        if ((slot & 0xFFFFFFFF00000000ULL) == tag && equalIgnoringCase(names[index], name)) {
            return index;
        }
    }
}

void NameIndex::prefetch(std::uint64_t h) const {
    if (!slots_.empty()) {
        // The home depends on the table's size; a growth between this and the insert makes the
        // fetch useless but harmless.
        __builtin_prefetch(&slots_[(h >> 32) & (slots_.size() - 1)]);
    }
}

bool NameIndex::insert(std::uint32_t index, const std::vector<ShortName>& names) {
    return insert(index, names, hash(names[index]));
}

bool NameIndex::insert(std::uint32_t index, const std::vector<ShortName>& names, std::uint64_t h) {
    // 16 slots take 8 entries and the ninth doubles them. An empty table grows here too, before
    // the mask is computed from its size.
    if ((size_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::string_view name = names[index];
    std::uint64_t tag = h & 0xFFFFFFFF00000000ULL;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (h >> 32) & mask;; at = (at + 1) & mask) {
        std::uint64_t slot = slots_[at];
        if (slot == kEmpty) {
            slots_[at] = slotOf(h, index);
            ++size_;
            return true;
        }
        if ((slot & 0xFFFFFFFF00000000ULL) == tag &&
            equalIgnoringCase(names[static_cast<std::uint32_t>(slot)], name)) {
            return false;
        }
    }
}

void NameIndex::erase(std::uint32_t index, const std::vector<ShortName>& names) {
    if (slots_.empty()) {
        return;
    }
    std::uint64_t h = hash(names[index]);
    std::size_t mask = slots_.size() - 1;
    std::size_t at = (h >> 32) & mask;
    for (;; at = (at + 1) & mask) {
        if (slots_[at] == kEmpty) {
            return;
        }
        // Matched by entry number, not by name; the name serves to find where the run starts.
        if (static_cast<std::uint32_t>(slots_[at]) == index) {
            break;
        }
    }
    // Close the gap: a later slot of the run moves back when its home is not between the
    // gap and it, so that every probe still meets its entry before an empty slot.
    std::size_t gap = at;
    for (std::size_t next = (gap + 1) & mask; slots_[next] != kEmpty; next = (next + 1) & mask) {
        std::size_t home = static_cast<std::size_t>(slots_[next] >> 32) & mask;
        // True when the entry must stay. With the gap at 3, an entry at 5 stays if its home is 4
        // and moves if it is 3. The second form is for a run that wraps: in 16 slots, gap 14 and
        // entry at 1, home 15 stays and home 13 moves.
        bool homeInGap = gap <= next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (!homeInGap) {
            slots_[gap] = slots_[next];
            gap = next;
        }
    }
    slots_[gap] = kEmpty;
    --size_;
}

void NameIndex::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, kEmpty);
    std::size_t mask = slots_.size() - 1;
    for (std::uint64_t slot : old) {
        if (slot == kEmpty) {
            continue;
        }
        // Slots are placed by the high half of the hash, which the slot keeps.
        std::size_t at = static_cast<std::size_t>(slot >> 32) & mask;
        // The entries are already known to differ, so the first empty slot will do and no names
        // are compared.
        while (slots_[at] != kEmpty) {
            at = (at + 1) & mask;
        }
        slots_[at] = slot;
    }
}

}  // namespace dos
