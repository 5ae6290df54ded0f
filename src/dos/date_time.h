// Packed DOS date and time words from host times, and back; local time.
#pragma once

#include <ctime>

#include "dos/types.h"

namespace dos {

/// The packed local date and time of `when` (seconds halved); years before 1980 give
/// 1 January 1980 00:00, years after 2107 give 31 December 2107 23:59:58.
DateTime packLocalTime(const timespec& when);

/// The host time of a packed local date and time (fields out of range are normalised as the
/// C library does).
timespec unpackLocalTime(DateTime stamp);

}  // namespace dos
