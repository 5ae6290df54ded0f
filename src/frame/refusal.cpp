// Refusals shown in a box.
#include "frame/refusal.h"

#include <algorithm>
#include <string>

#include "forms/error.h"
#include "forms/message_box.h"
#include "frame/error_messages.h"

namespace frame {

bool isRefusal(int number, std::span<const int> refusals) {
    return std::find(refusals.begin(), refusals.end(), number) != refusals.end();
}

int refusalOf(std::span<const int> refusals, const std::function<void()>& action) {
    try {
        action();
    } catch (const forms::RuntimeError& error) {
        if (!isRefusal(error.number(), refusals)) {
            throw;
        }
        return error.number();
    }
    return 0;
}

void showRefusal(forms::Toolkit& toolkit, int number) {
    toolkit.msgBox(std::string(errorMessage(number)), forms::boxtype::kOkOnly, "");
}

bool showIfRefusal(forms::Toolkit& toolkit, int number, std::span<const int> refusals) {
    if (!isRefusal(number, refusals)) {
        return false;
    }
    showRefusal(toolkit, number);
    return true;
}

}  // namespace frame
