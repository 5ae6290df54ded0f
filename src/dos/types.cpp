/*
 * Reads the name from byte 30, stopping at the array's end if no NUL is found.
 */
#include "dos/types.h"

#include <algorithm>

namespace dos {

std::string FindRecord::name() const {
    auto begin = bytes.begin() + 30;
    auto end = std::find(begin, bytes.end(), std::uint8_t{0});
    return std::string(begin, end);
}

}  // namespace dos
