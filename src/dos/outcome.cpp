// A request's result from a host failure, and from a host error met writing bytes out.
#include "dos/outcome.h"

namespace dos {

Outcome Outcome::from(const HostFailure& failure) {
    if (failure.kind == HostFailure::Kind::Critical) {
        return Outcome{Status::ok(), failure};
    }
    return Outcome::fail(failure.code);
}

Outcome writeOutFailure(int error) {
    HostFailure failure = mapHostError(error, HostOp::WriteOut, true);
    if (failure.kind != HostFailure::Kind::Critical) {
        failure = HostFailure{HostFailure::Kind::Critical, critical::kWriteFault, err::kWriteFault};
    }
    return Outcome::from(failure);
}

}  // namespace dos
