// Captions with an access key: "&File info" shows "File info" with F as its access letter;
// "&&" shows one "&".
#pragma once

#include <string>
#include <string_view>

namespace forms {

struct AccessText {
    std::string text;   ///< the caption as shown, without the marking "&"
    int hotIndex = -1;  ///< position of the access letter in `text`, -1 for none
    /// The access key in upper case, 0 for none.
    char key() const;
};

AccessText parseAccessText(std::string_view caption);

}  // namespace forms
