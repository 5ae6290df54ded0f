/*
 * Prints a short name through its view, so stream width and fill apply.
 */
#include "dos/short_name.h"

#include <ostream>

namespace dos {

std::ostream& operator<<(std::ostream& out, const ShortName& name) { return out << name.view(); }

}  // namespace dos
