// Packed DOS date and time words from host times, and back; local time.
#pragma once

#include <ctime>
#include <optional>

#include "dos/types.h"

namespace dos {

/// The packed local date and time of `when` (seconds halved); years before 1980 give
/// 1 January 1980 00:00, years after 2107 give 31 December 2107 23:59:58.
DateTime packLocalTime(const timespec& when);

/// packLocalTime for the files of one listing: files made together share their second, and
/// its local time is worked out once.
class ListingTimes {
  public:
    DateTime of(const timespec& when) {
        if (!second_ || *second_ != when.tv_sec) {
            second_ = when.tv_sec;
            stamp_ = packLocalTime(when);
        }
        return stamp_;
    }

  private:
    std::optional<time_t> second_;
    DateTime stamp_;
};

/// The host time of a packed local date and time (fields out of range are normalised as the
/// C library does).
timespec unpackLocalTime(DateTime stamp);

}  // namespace dos
