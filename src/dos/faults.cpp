/*
 * Counts requests against each planned fault until clear drops the plan.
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
        // With nth 3, a one-time fault hits request 3 alone, a repeating one every request from 3
        // on.
        bool hit = p.fault.repeat ? p.seen >= p.fault.nth : p.seen == p.fault.nth;
        if (!hit) {
            continue;
        }
        if (!p.fault.repeat) {
            p.spent = true;
        }
        // The loop goes on after a hit so that later plans count this request too.
        if (!due) {
            due = p.fault;
        }
    }
    return due;
}

}  // namespace dos
