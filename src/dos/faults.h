// The fault plan of tests: which request of which function fails, and how.
#pragma once

#include <optional>
#include <vector>

#include "dos/types.h"

namespace dos {

/// Counts the requests of each planned function and says when a fault is due.
class FaultPlan {
  public:
    void add(const Fault& fault);
    void clear();
    /// Counts one request of `function`; the fault due for it, if any (the first planned).
    std::optional<Fault> next(Function function);

  private:
    struct Planned {
        Fault fault;
        unsigned seen = 0;
        bool spent = false;
    };
    std::vector<Planned> planned_;
};

}  // namespace dos
