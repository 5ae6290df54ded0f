/*
 * Masks the interrupt signals when checking goes off and restores the saved mask when it comes
 * back on, ignoring calls that change nothing.
 */
#include "dos/break_checking.h"

#include "dos/host_io.h"

namespace dos {

BreakChecking::~BreakChecking() { set(true); }

void BreakChecking::set(bool on) {
    if (on == on_) {
        return;
    }
    if (!on) {
        unsigned previous = 0;
        if (host::maskInterruptSignals(true, previous) != 0) {
            // Checking stays on after a failed mask, so nothing is restored later.
            return;
        }
        blockedBefore_ = previous;
    } else {
        host::restoreInterruptSignals(blockedBefore_);
    }
    on_ = on;
}

}  // namespace dos
