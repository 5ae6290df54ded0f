// A request's result before the critical-error protocol: a status, or a critical error for
// the 24h handler; and the outcome of a host error met writing gathered bytes out.
#pragma once

#include <cstdint>
#include <optional>

#include "dos/errno_map.h"
#include "dos/types.h"

namespace dos {

/// A request's result before the critical-error protocol: a status, or a critical error.
struct Outcome {
    Status status;
    std::optional<HostFailure> critical;

    static Outcome ok(std::uint16_t ax = 0) { return {Status::ok(ax), std::nullopt}; }
    static Outcome fail(std::uint16_t code) { return {Status::fail(code), std::nullopt}; }
    static Outcome from(const HostFailure& failure);
};

/// A host error met writing out gathered bytes: DOS's critical write fault (the bytes were
/// acknowledged, so no short count can tell of it), or the write-protected disk.
Outcome writeOutFailure(int error);

}  // namespace dos
