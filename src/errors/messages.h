// The message table: the text that the user is shown for an error number, in a refusal's box
// and in the default error report.
#pragma once

#include <string_view>

namespace errors {

/// The message text for an error number; "Unprintable error" for a number the table lacks.
std::string_view message(int number);

}  // namespace errors
