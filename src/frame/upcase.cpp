// Upper-casing in code page 850, byte by byte.
#include "frame/upcase.h"

#include <array>
#include <cstdint>

namespace frame {
namespace {

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = static_cast<std::uint8_t>(b);
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        table[b] = static_cast<std::uint8_t>(b - 'a' + 'A');
    }
    // Small letters of code page 850 and their capitals; the last three have no capital
    // there and become plain letters.
    constexpr std::uint8_t pairs[][2] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
        {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
        {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
        {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
        {0xA4, 0xA5}, {0xC6, 0xC7}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED}, {0x98, 'Y'},
        {0xA6, 'A'},  {0xA7, 'O'},
    };
    for (const auto& p : pairs) {
        table[p[0]] = p[1];
    }
    return table;
}

constexpr auto kUpper = makeTable();

}  // namespace

std::string upcase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(kUpper[static_cast<std::uint8_t>(c)]);
    }
    return out;
}

}  // namespace frame
