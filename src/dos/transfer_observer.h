// What a program may learn of the file transfers the DOS layer carries out, so that it can
// show the progress of a long copy while the copy itself makes no call of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/types.h"

namespace dos {

/// Told of each successful open for reading and each write that stored bytes, after the
/// request has been carried out and before it returns. The calls come inside the request, so
/// they must not make DOS requests themselves, and they must not throw: an observer that
/// cannot do its work keeps quiet.
class TransferObserver {
  public:
    virtual ~TransferObserver() = default;
    /// 3Dh for reading succeeded: the handle, the DOS name the file was opened by (upper
    /// case, without its folder) and its size in bytes.
    virtual void onOpenForReading(Handle handle, std::string_view dosName,
                                  std::uint64_t size) noexcept = 0;
    /// 40h stored bytes: the handle and the bytes stored through it since it was opened or
    /// created.
    virtual void onWrite(Handle handle, std::uint64_t bytesSoFar) noexcept = 0;
    /// Asked between the pieces of a copy: whether the user asked it to stop.
    virtual bool stopRequested() noexcept { return false; }
};

}  // namespace dos
