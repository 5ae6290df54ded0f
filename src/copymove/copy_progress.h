// The progress of a long copy on the screen's bottom row: the file being copied, the bytes
// copied of its size, a bar and the rate, drawn from the DOS layer's writes while the copy
// runs outside the event loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dos/dos.h"
#include "dos/transfer_observer.h"
#include "forms/status_line.h"
#include "forms/toolkit.h"

namespace copymove {

/// The clock the progress display reads; empty for the steady clock (tests hand in their own).
using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;

/// The status line for `name` with `copied` of `size` bytes at `bytesPerSecond`, fitted to
/// `width` cells: "Copying NAME  1,234,567 of 9,876,543 bytes [█████░░░░░]  45.6 MiB/s  Esc
/// stops". The bar takes what room is left, up to 20 cells (the rate goes where there is none);
/// its filled part is the line's mark.
forms::StatusLine ProgressLine(std::string_view name, std::uint64_t copied, std::uint64_t size,
                               double bytesPerSecond, int width);

/// Shows the progress of a copy for as long as it lives: installed as the DOS layer's transfer
/// observer around a copy, it takes the last file opened for reading as the file being copied
/// and the writes as its copied bytes. Nothing shows during the first half second after the
/// copy's first write, so a short copy never flickers; after that the row is redrawn at most
/// every 100 ms. When it goes, the row goes and the previous observer is back.
class CopyProgress final : public dos::TransferObserver {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kQuietTime = std::chrono::milliseconds(500);
    static constexpr Clock::duration kRedrawInterval = std::chrono::milliseconds(100);

    CopyProgress(forms::Toolkit& toolkit, dos::Dos& dos, ProgressClock clock = {});
    ~CopyProgress() override;
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;

    void onOpenForReading(dos::Handle handle, std::string_view dosName,
                          std::uint64_t size) noexcept override;
    void onWrite(dos::Handle handle, std::uint64_t bytesSoFar) noexcept override;
    /// Whether the user pressed Esc to stop the copy.
    bool stopRequested() noexcept override;

  private:
    Clock::time_point now() const { return clock_ ? clock_() : coarseNow(); }
    /// The monotonic clock at the kernel's tick (a few ms), a fraction of the cost of the
    /// precise one: it is read on every write of the copy, and the row needs only 100 ms.
    static Clock::time_point coarseNow() noexcept;
    void draw(Clock::time_point now) noexcept;

    forms::Toolkit& toolkit_;
    dos::Dos& dos_;
    dos::TransferObserver* previous_;
    ProgressClock clock_;
    std::string name_;               ///< the file being copied, as DOS names it
    std::uint64_t size_ = 0;         ///< its size when it was opened
    std::uint64_t fileCopied_ = 0;   ///< its bytes stored so far
    dos::Handle writeHandle_ = 0;    ///< the handle of the last write
    std::uint64_t totalCopied_ = 0;  ///< over the whole copy, for the rate
    bool started_ = false;           ///< a write has come
    bool shown_ = false;             ///< the row is on the screen
    bool failed_ = false;            ///< drawing failed: the copy goes on without the row
    Clock::time_point start_{};      ///< the copy's first write
    Clock::time_point nextDraw_{};   ///< no drawing before this
};

}  // namespace copymove
