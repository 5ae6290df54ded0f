// A DOS name held in place: at most eight characters, a period and three more. A folder's
// name table and a listing keep one per entry, a million of them in a large folder, so each
// takes 13 bytes and no allocation of its own.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace dos {

class ShortName {
  public:
    /// The longest DOS name: "FILENAME.EXT".
    static constexpr std::size_t kLongest = 12;

    ShortName() = default;
    /// `name`, which is at most kLongest characters (any more are not kept).
    ShortName(std::string_view name) { assign(name); }  // NOLINT: a name is its text
    ShortName& operator=(std::string_view name) {
        assign(name);
        return *this;
    }

    std::string_view view() const { return {chars_.data(), size_}; }
    operator std::string_view() const { return view(); }  // NOLINT: read as its text
    std::string str() const { return std::string(view()); }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

    friend bool operator==(const ShortName& a, const ShortName& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortName& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const ShortName& name);

  private:
    void assign(std::string_view name) {
        size_ = static_cast<std::uint8_t>(name.size() < kLongest ? name.size() : kLongest);
        name.copy(chars_.data(), size_);
    }

    std::array<char, kLongest> chars_{};
    std::uint8_t size_ = 0;
};

}  // namespace dos
