// Upper-casing of names shown to the user: the DOS layer's own upper case of names, so that
// a name is shown in the capitals its alias and its comparisons have.
#include "frame/upcase.h"

#include "dos/path.h"

namespace frame {

std::string upcase(std::string_view text) { return dos::upperName(text); }

}  // namespace frame
