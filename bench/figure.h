// One line of the table of figures that bench/run prints: what was measured, against which
// baseline in the same run, the ratio and the target; and the sizes that the figures name.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

/// The ratio column of a figure whose measurement failed; bench/run fails on it.
inline constexpr const char* kFailed = "FAILED";

/// Prints "FIGURE<tab>figure<tab>baseline<tab>FAILED<tab>target": the figure could not be
/// measured.
inline void printFailedFigure(const std::string& figure, const std::string& baseline,
                              const std::string& target) {
    std::printf("FIGURE\t%s\t%s\t%s\t%s\n", figure.c_str(), baseline.c_str(), kFailed,
                target.c_str());
    std::fflush(stdout);
}

/// Prints "FIGURE<tab>figure<tab>baseline<tab>ratio<tab>target" for bench/run to collect; a
/// ratio that is not a number (a baseline of no time) is a failed figure.
inline void printFigure(const std::string& figure, const std::string& baseline, double ratio,
                        const std::string& target) {
    if (!std::isfinite(ratio)) {
        printFailedFigure(figure, baseline, target);
        return;
    }
    std::printf("FIGURE\t%s\t%s\t%.3f\t%s\n", figure.c_str(), baseline.c_str(), ratio,
                target.c_str());
    std::fflush(stdout);
}

/// One row of the table: what is measured, against which baseline, and its target.
struct Row {
    std::string figure;
    std::string baseline;
    std::string target;

    /// Prints the row with `ratio` when `measured`, else the row FAILED; gives `measured`.
    bool print(bool measured, double ratio) const {
        if (measured) {
            printFigure(figure, baseline, ratio, target);
        } else {
            printFailedFigure(figure, baseline, target);
        }
        return measured;
    }
};

/// A size given in MiB as a figure names it: "1 GiB" for whole GiB, "128 MiB" otherwise.
inline std::string sizeText(long long mib) {
    return mib > 0 && mib % 1024 == 0 ? std::to_string(mib / 1024) + " GiB"
                                      : std::to_string(mib) + " MiB";
}

}  // namespace bench
