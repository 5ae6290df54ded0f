// What the fuzz targets share: reading a fuzz input as a small program of operations, and
// stopping at once, with a message, when an invariant of the code under test is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace fuzz {

/// Stops the run with `what` (and `detail`) on standard error when `holds` is false; the
/// fuzzer takes the stop as a crash and keeps the input that caused it.
inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "invariant broken: %.*s", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) {
        std::fprintf(stderr, " [");
        for (unsigned char c : detail) {
            if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
                std::fputc(c, stderr);
            } else {
                std::fprintf(stderr, "\\x%02x", c);
            }
        }
        std::fprintf(stderr, "]");
    }
    std::fprintf(stderr, "\n");
    __builtin_trap();
}

/// The fuzz input read front to back; past its end every read gives zeros.
class InputReader {
  public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    /// A number below `bound` (bound > 0).
    unsigned below(unsigned bound) { return byte() % bound; }
    /// Up to `maxLength` bytes, the length taken from the input first.
    std::string bytes(std::size_t maxLength) {
        std::size_t length = byte() % (maxLength + 1);
        std::string text;
        while (length-- > 0 && !done()) {
            text.push_back(static_cast<char>(byte()));
        }
        return text;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
