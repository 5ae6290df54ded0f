// The message table of the default error report.
#pragma once

#include <string_view>

namespace frame {

/// The message text for an error number; "Unprintable error" for a number the table lacks.
std::string_view errorMessage(int number);

}  // namespace frame
