// The progress display of a copy.
#include "copymove/copy_progress.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace copymove {
namespace {

constexpr int kLongestBar = 20;
constexpr std::uint8_t kBarFilled = 219;  // █
constexpr std::uint8_t kBarEmpty = 176;   // ░

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

// "45.6 MiB/s", or in KiB/s below one MiB a second.
std::string RateText(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1024.0 * 1024.0) {
        std::snprintf(text, sizeof text, "%.1f MiB/s", bytesPerSecond / (1024.0 * 1024.0));
    } else {
        std::snprintf(text, sizeof text, "%.1f KiB/s", bytesPerSecond / 1024.0);
    }
    return text;
}

}  // namespace

forms::StatusLine ProgressLine(std::string_view name, std::uint64_t copied, std::uint64_t size,
                               double bytesPerSecond, int width) {
    const std::string head = "Copying " + std::string(name) + "  " + Grouped(copied) + " of " +
                             Grouped(size) + " bytes ";
    constexpr std::string_view kHowToStop = "  Esc stops";
    std::string tail = "  " + RateText(bytesPerSecond) + std::string(kHowToStop);
    // The brackets take two cells; the bar what is left, up to its longest. Where nothing is
    // left, the rate goes before how to stop does.
    const auto roomBeside = [&](std::string_view text) {
        return width - static_cast<int>(head.size() + text.size()) - 2;
    };
    if (roomBeside(tail) < 1) {
        tail = kHowToStop;
    }
    const int room = roomBeside(tail);
    const int bar = std::clamp(room, 0, kLongestBar);
    const std::uint64_t done = std::min(copied, size);
    const int filled =
        size == 0 ? bar : static_cast<int>(static_cast<long double>(bar) * done / size);

    forms::StatusLine line;
    line.text = head + '[';
    line.markStart = static_cast<int>(line.text.size());
    line.markLength = filled;
    line.text.append(static_cast<std::size_t>(filled), static_cast<char>(kBarFilled));
    line.text.append(static_cast<std::size_t>(bar - filled), static_cast<char>(kBarEmpty));
    line.text += ']';
    line.text += tail;
    if (line.text.size() > static_cast<std::size_t>(std::max(width, 0))) {
        line.text.resize(static_cast<std::size_t>(std::max(width, 0)));
    }
    return line;
}

CopyProgress::Clock::time_point CopyProgress::coarseNow() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return Clock::time_point(std::chrono::seconds(now.tv_sec) +
                             std::chrono::nanoseconds(now.tv_nsec));
}

CopyProgress::CopyProgress(forms::Toolkit& toolkit, dos::Dos& dos, ProgressClock clock)
    : toolkit_(toolkit), dos_(dos), previous_(dos.transferObserver()), clock_(std::move(clock)) {
    dos_.setTransferObserver(this);
}

CopyProgress::~CopyProgress() {
    dos_.setTransferObserver(previous_);
    if (shown_) {
        try {
            toolkit_.clearStatusLine();
        } catch (...) {
            // The copy is over and the next repaint draws the screen without the row.
        }
    }
}

void CopyProgress::onOpenForReading(dos::Handle, std::string_view dosName,
                                    std::uint64_t size) noexcept {
    try {
        name_.assign(dosName);
    } catch (...) {
        name_.clear();
    }
    size_ = size;
    fileCopied_ = 0;
}

void CopyProgress::onWrite(dos::Handle handle, std::uint64_t bytesSoFar) noexcept {
    // A new handle starts its count from nothing; the same one adds what it stored since.
    totalCopied_ +=
        handle == writeHandle_ && bytesSoFar >= fileCopied_ ? bytesSoFar - fileCopied_ : bytesSoFar;
    writeHandle_ = handle;
    fileCopied_ = bytesSoFar;
    const Clock::time_point time = now();
    if (!started_) {
        started_ = true;
        start_ = time;
        nextDraw_ = time + kQuietTime;
        return;
    }
    if (time >= nextDraw_ && !failed_) {
        nextDraw_ = time + kRedrawInterval;
        draw(time);
    }
}

bool CopyProgress::stopRequested() noexcept {
    try {
        return toolkit_.backend().escapePressed();
    } catch (...) {
        return false;  // a terminal that cannot be read is the event loop's to report
    }
}

void CopyProgress::draw(Clock::time_point time) noexcept {
    try {
        const double seconds = std::chrono::duration<double>(time - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(totalCopied_) / seconds : 0.0;
        forms::StatusLine line =
            ProgressLine(name_, fileCopied_, size_, rate, toolkit_.screenWidth());
        // Marked before it is shown, so that a line shown by a present that then failed
        // is still cleared at the end.
        shown_ = true;
        toolkit_.showStatusLine(std::move(line));
    } catch (...) {
        // A display that cannot be drawn must not end the copy: it goes on without the row.
        failed_ = true;
    }
}

}  // namespace copymove
