// Upper-casing of names shown to the user (the Delete question, the usage log).
#pragma once

#include <string>
#include <string_view>

namespace frame {

/// Converts byte by byte: a-z to A-Z, the small letters of code page 850 to their capitals;
/// every other byte is unchanged.
std::string upcase(std::string_view text);

}  // namespace frame
