/*
 * Each planned fault keeps its own count of matching calls, starting when it is added, and comes
 * due when that count reaches `nth`. Both plans advance the counts in `next`, while `plans` only
 * looks. Clearing drops the counts with the faults.
 */
#include "dos/faults.h"

namespace dos {

void FaultPlan::add(const Fault& fault) { planned_.push_back(Planned{fault}); }

void FaultPlan::clear() { planned_.clear(); }

std::optional<Fault> FaultPlan::next(Function function) {
    std::optional<Fault> due;
    for (Planned& p : planned_) {
        if (p.fault.function != function || p.spent) {
            continue;
        }
        ++p.seen;
        bool hit = p.fault.repeat ? p.seen >= p.fault.nth : p.seen == p.fault.nth;
        if (!hit) {
            continue;
        }
        if (!p.fault.repeat) {
            p.spent = true;
        }
        // No early exit: later entries must still count this request. Two single faults with `nth`
        // 2 both become spent on the second request, and the first is returned.
        if (!due) {
            due = p.fault;
        }
    }
    return due;
}

// A repeating fault is never spent, so it keeps this true until `clear`.
bool FaultPlan::plans(Function function) const {
    for (const Planned& p : planned_) {
        if (p.fault.function == function && !p.spent) {
            return true;
        }
    }
    return false;
}

void HostFaultPlan::add(HostFault fault) { planned_.push_back(Planned{std::move(fault)}); }

void HostFaultPlan::clear() { planned_.clear(); }

int HostFaultPlan::next(HostFault::Call call) {
    if (planned_.empty()) {
        return 0;
    }
    int error = 0;
    for (Planned& p : planned_) {
        // The count advances only for a matching call, since `||` stops at a mismatch.
        if (p.fault.call != call || ++p.seen != p.fault.nth) {
            continue;
        }
        if (p.fault.before) {
            p.fault.before();
        }
        // An entry with error 0 runs its `before` yet leaves the error to a later entry due now.
        if (error == 0) {
            error = p.fault.error;
        }
    }
    return error;
}

bool HostFaultPlan::plans(HostFault::Call call) const {
    for (const Planned& p : planned_) {
        if (p.fault.call == call && p.seen < p.fault.nth) {
            return true;
        }
    }
    return false;
}

}  // namespace dos
