// Refusals shown in a box.
#include "frame/refusal.h"

#include <string>

#include "errors/messages.h"
#include "errors/runtime_error.h"
#include "forms/message_box.h"

namespace frame {

int refusalOf(std::span<const int> refusals, const std::function<void()>& action) {
    try {
        action();
    } catch (const errors::RuntimeError& error) {
        // Only numbers in the caller's list are absorbed. The bare rethrow passes on the same
        // exception object, so the number and source location that Program::run reports are those
        // of the original error.
        if (!errors::isRefusal(error.number(), refusals)) {
            throw;
        }
        return error.number();
    }
    // Zero means that nothing was refused, which lets callers such as DeleteSelectedFile test the
    // result directly in an if.
    return 0;
}

void showRefusal(forms::Toolkit& toolkit, int number) {
    toolkit.msgBox(std::string(errors::message(number)), forms::boxtype::kOkOnly, "");
}

bool showIfRefusal(forms::Toolkit& toolkit, int number, std::span<const int> refusals) {
    if (!errors::isRefusal(number, refusals)) {
        return false;
    }
    showRefusal(toolkit, number);
    return true;
}

}  // namespace frame
