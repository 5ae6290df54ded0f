// DOS names for host names: which host names keep their own spelling, the FAT short-name
// basis of the others, their `~n` aliases, and the assignment of one DOS name per host entry
// of a folder. Pure: no host access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/name_index.h"

namespace dos {

/// Whether a host name already is a valid 8.3 name in printable ASCII (kept as it is).
bool isOwnShortName(std::string_view hostName);

/// The FAT basis of an alias: up to 8 name and 3 extension characters, upper case.
struct AliasBasis {
    std::string base;
    std::string ext;
};

/// Upper case; spaces, leading periods and all periods but the last dropped; any other
/// character not valid in 8.3 names, and every non-ASCII byte, becomes `_`.
AliasBasis aliasBasis(std::string_view hostName);

/// "PROGRA~1", "FOOTAR~1.GZ", "PROGR~10": the basis cut back so that the name stays within
/// eight characters. Empty when `tail` needs more than seven digits.
std::string formatAlias(const AliasBasis& basis, std::uint32_t tail);

/// Gives every host name of one folder its DOS name.
///
/// `hostNames` must be sorted in byte order. `previous` holds the names handed out before
/// (host name -> DOS name); they stay with their host names. Then own 8.3 names are kept in
/// byte order (the first of names equal ignoring case keeps it), and the rest get the lowest
/// free tails of their basis, again in byte order. Returns one DOS name per host name, in
/// the same order; an empty name only when no tail is left for that basis. `index`
/// receives every name given, over the returned vector.
std::vector<std::string> assignDosNames(
    const std::vector<std::string_view>& hostNames,
    const std::unordered_map<std::string_view, std::string_view>& previous, NameIndex& index);

}  // namespace dos
