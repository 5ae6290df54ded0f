/*
 * Packs local calendar fields into two 16-bit words by shifts and unpacks them again: year from
 * 1980, month and day; hour, minute and half seconds.
 */
#include "dos/date_time.h"

namespace dos {

DateTime packLocalTime(const timespec& when) {
    std::tm local{};
    time_t seconds = when.tv_sec;
    // tm_year counts from 1900, so 80 is 1980; a time that cannot be converted gets the same
    // floor.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
        return DateTime{static_cast<std::uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    }
    if (local.tm_year > 207) {
        return DateTime{static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
                        static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    }
    DateTime stamp;
    stamp.date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) |
                                            ((local.tm_mon + 1) << 5) | local.tm_mday);
    // 13:45:31 stores 15 for its seconds and comes back as 13:45:30.
    stamp.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                            (local.tm_sec / 2));
    return stamp;
}

timespec unpackLocalTime(DateTime stamp) {
    std::tm local{};
    local.tm_year = (stamp.date >> 9) + 80;
    local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
    local.tm_mday = stamp.date & 0x1F;
    local.tm_hour = stamp.time >> 11;
    local.tm_min = (stamp.time >> 5) & 0x3F;
    local.tm_sec = (stamp.time & 0x1F) * 2;
    // -1 makes mktime work out whether daylight saving time applied.
    local.tm_isdst = -1;
    timespec when{};
    when.tv_sec = mktime(&local);
    return when;
}

}  // namespace dos
