// One line of the table of figures that bench/run prints: what was measured, against which
// baseline in the same run, the ratio and the target.
#pragma once

#include <cstdio>

namespace bench {

/// Prints "FIGURE<tab>figure<tab>baseline<tab>ratio<tab>target" for bench/run to collect.
inline void printFigure(const char* figure, const char* baseline, double ratio,
                        const char* target) {
    std::printf("FIGURE\t%s\t%s\t%.3f\t%s\n", figure, baseline, ratio, target);
    std::fflush(stdout);
}

}  // namespace bench
