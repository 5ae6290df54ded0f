// The cell screen's characters in Unicode, by the DOS layer's code page table.
#include "forms/cp437.h"

#include "dos/code_page.h"

namespace forms {

// Converts single characters through the DOS layer's table and adds the loops that carry whole
// strings to and from UTF-8.
char32_t cp437ToUnicode(std::uint8_t byte) { return dos::cp437ToUnicode(byte); }

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        dos::appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) { return dos::unicodeToCp437(ch); }

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        std::optional<dos::Utf8Char> decoded = dos::decodeUtf8(text);
        // A byte that does not decode costs one '?' and is skipped alone, so decoding resumes at
        // the very next byte and the loop still advances.
        if (!decoded) {
            out.push_back('?');
            text.remove_prefix(1);
            continue;
        }
        out.push_back(static_cast<char>(unicodeToCp437(decoded->ch).value_or('?')));
        text.remove_prefix(decoded->length);
    }
    return out;
}

}  // namespace forms
