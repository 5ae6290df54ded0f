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
    /// Whether a fault of `function` is still to come.
    bool plans(Function function) const;

  private:
    struct Planned {
        Fault fault;
        unsigned seen = 0;
        bool spent = false;
    };
    std::vector<Planned> planned_;
};

/// Counts the host calls under the file buffers and says which error is due for one.
class HostFaultPlan {
  public:
    void add(HostFault fault);
    void clear();
    /// Counts one call; runs the `before` of a fault due for it and gives its errno (0: the
    /// call is made as usual).
    int next(HostFault::Call call);
    /// Whether a fault of `call` is planned.
    bool plans(HostFault::Call call) const;

  private:
    struct Planned {
        HostFault fault;
        unsigned seen = 0;
    };
    std::vector<Planned> planned_;
};

}  // namespace dos
