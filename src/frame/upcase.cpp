// Upper-casing of names shown to the user: the DOS layer's own upper case of names, so that
// a name is shown in the capitals its alias and its comparisons have, and beside it the two
// ordinal indicators, which the names keep as they are but the question and the log show as
// the plain capitals they stand for.
#include "frame/upcase.h"

#include "dos/path.h"

namespace frame {

namespace {

char upcaseShown(char c) {
    switch (static_cast<unsigned char>(c)) {
        case 0xA6:  // ª, the feminine ordinal indicator
            return 'A';
        case 0xA7:  // º, the masculine ordinal indicator
            return 'O';
        default:
            return dos::upperName(c);
    }
}

}  // namespace

std::string upcase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upcaseShown(c);
    }
    return out;
}

}  // namespace frame
