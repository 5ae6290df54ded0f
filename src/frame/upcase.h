// Upper-casing of names shown to the user (the Delete question, the usage log).
#pragma once

#include <string>
#include <string_view>

namespace frame {

/// Converts byte by byte in the code page's own upper case, the one of the DOS names
/// (a-z to A-Z, é to É, è to E, ÿ to Y), with ª and º as A and O; every other byte is
/// unchanged.
std::string upcase(std::string_view text);

}  // namespace frame
