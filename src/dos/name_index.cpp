#include "dos/name_index.h"

namespace dos {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace

std::uint64_t NameIndex::hash(std::string_view name) {
    std::uint64_t h = 1469598103934665603ULL;
    for (char c : name) {
        h ^= static_cast<unsigned char>(upper(c));
        h *= 1099511628211ULL;
    }
    return h ^ (h >> 29);
}

void NameIndex::reserve(std::size_t count) {
    std::size_t want = 16;
    while (want < count * 2) want *= 2;
    if (want > slots_.size() && size_ == 0) slots_.assign(want, kEmpty);
}

std::int64_t NameIndex::find(std::string_view name, const std::vector<std::string>& names) const {
    if (slots_.empty()) return -1;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(name) & mask;; at = (at + 1) & mask) {
        std::uint32_t slot = slots_[at];
        if (slot == kEmpty) return -1;
        if (equalIgnoringCase(names[slot], name)) return slot;
    }
}

bool NameIndex::insert(std::uint32_t index, const std::vector<std::string>& names) {
    if ((size_ + 1) * 2 > slots_.size()) grow(names);
    std::size_t mask = slots_.size() - 1;
    const std::string& name = names[index];
    for (std::size_t at = hash(name) & mask;; at = (at + 1) & mask) {
        std::uint32_t slot = slots_[at];
        if (slot == kEmpty) {
            slots_[at] = index;
            ++size_;
            return true;
        }
        if (equalIgnoringCase(names[slot], name)) return false;
    }
}

void NameIndex::grow(const std::vector<std::string>& names) {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, kEmpty);
    std::size_t mask = slots_.size() - 1;
    for (std::uint32_t slot : old) {
        if (slot == kEmpty) continue;
        std::size_t at = hash(names[slot]) & mask;
        while (slots_[at] != kEmpty) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

}  // namespace dos
