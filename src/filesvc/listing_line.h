// The 37-character listing line of a directory listing and the number formatting it uses.
#pragma once

#include <cstdint>
#include <string>

#include "dos/types.h"

namespace filesvc {

/// Width of a listing line: name 13, size 8, blank, date 8, blank, time 6.
inline constexpr std::size_t kListingLineLength = 37;

/// Decimal text of `value`: "-" when negative, then the digits of its magnitude, no blanks
/// and no leading zeros ("0" for zero).
std::string LongToText(std::int32_t value);

/// Appends the tens digit and then the units digit of `value` (0 to 99) to `text`.
void PutTwoDigits(std::string& text, int value);

/// The size column's text for a file of `size` bytes: at most 8 characters. Sizes of up to
/// 8 digits are shown in bytes; larger ones in whole K, M or G (1024-based, rounded down),
/// the smallest unit whose figure fits in 7 digits (at most 9999999G), so that the column
/// never overflows.
std::string SizeText(std::uint64_t size);

/// The listing line of the file that `record` describes: name to column 13, the whole size
/// right-aligned to column 21, blank, mm-dd-yy, blank, hh:mm and "a" or "p" (12-hour clock).
std::string ListingLine(const dos::FindRecord& record);

}  // namespace filesvc
