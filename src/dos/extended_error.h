// The class, suggested action and locus that 59h reports with an extended error code.
#pragma once

#include <cstdint>

#include "dos/types.h"

namespace dos {

/// The full 59h answer for `code` (a DOS error code or 19 + a critical-error code).
ExtendedError describeError(std::uint16_t code);

}  // namespace dos
