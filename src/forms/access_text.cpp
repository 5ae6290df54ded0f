// Access-key captions.
#include "forms/access_text.h"

#include "dos/path.h"

namespace forms {

char AccessText::key() const {
    if (hotIndex < 0) {
        return 0;
    }
    return dos::upperAscii(text[static_cast<std::size_t>(hotIndex)]);
}

// A single "&" marks the character after it, and only the first mark counts. "&Save && &Exit"
// gives "Save & Exit" with `hotIndex` 0. An "&" at the very end stays as text.
AccessText parseAccessText(std::string_view caption) {
    AccessText result;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && result.hotIndex < 0) {
                result.hotIndex = static_cast<int>(result.text.size());
            }
        }
        result.text.push_back(caption[i]);
    }
    return result;
}

}  // namespace forms
