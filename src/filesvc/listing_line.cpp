// Listing lines as the File information box shows them.
#include "filesvc/listing_line.h"

#include <algorithm>
#include <array>

namespace filesvc {

std::string LongToText(std::int32_t value) {
    // The magnitude in 64 bits, so that the most negative value has one too; the text is
    // built from its end.
    std::int64_t magnitude = value < 0 ? -std::int64_t{value} : value;
    std::array<char, 11> text{};
    std::size_t start = text.size();
    do {
        text[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        text[--start] = '-';
    }
    return std::string(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
}

void PutTwoDigits(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

std::string SizeText(std::uint64_t size) {
    constexpr std::uint64_t kLargestInBytes = 99'999'999;
    constexpr std::uint64_t kLargestFigure = 9'999'999;
    if (size <= kLargestInBytes) {
        return LongToText(static_cast<std::int32_t>(size));
    }
    // 1024-based units: the first in which the figure has at most 7 digits; beyond any
    // disk, the largest figure the column holds in G.
    std::uint64_t figure = size / 1024;
    char unit = 'K';
    for (char larger : {'M', 'G'}) {
        if (figure <= kLargestFigure) {
            break;
        }
        figure /= 1024;
        unit = larger;
    }
    std::string text = LongToText(static_cast<std::int32_t>(std::min(figure, kLargestFigure)));
    text.push_back(unit);
    return text;
}

std::string ListingLine(const dos::FindRecord& record) {
    std::string line = record.name().substr(0, 13);
    line.resize(13, ' ');

    const std::string size = SizeText(record.fullSize());
    line.append(8 - size.size(), ' ');
    line += size;

    const std::uint16_t date = record.date();
    line += ' ';
    PutTwoDigits(line, (date >> 5) & 0x0F);
    line += '-';
    PutTwoDigits(line, date & 0x1F);
    line += '-';
    PutTwoDigits(line, (1980 + (date >> 9)) % 100);

    const std::uint16_t time = record.time();
    int hour = time >> 11;
    const bool afternoon = hour >= 12;
    if (afternoon) {
        hour -= 12;
    }
    if (hour == 0) {
        hour = 12;
    }
    line += ' ';
    PutTwoDigits(line, hour);
    line += ':';
    PutTwoDigits(line, (time >> 5) & 0x3F);
    line += afternoon ? 'p' : 'a';
    return line;
}

}  // namespace filesvc
