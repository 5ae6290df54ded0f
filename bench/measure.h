// What the benchmark programs share besides the lines of the table: their `--name=value`
// flags and the median of repeated measurements.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

/// The text of `--name=value` among the arguments, or "".
inline std::string textFlag(int argc, char** argv, std::string_view name) {
    const std::string prefix = "--" + std::string(name) + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(prefix)) {
            return std::string(arg.substr(prefix.size()));
        }
    }
    return "";
}

/// The value of `--name=value` among the arguments, or `fallback`.
inline long long flag(int argc, char** argv, std::string_view name, long long fallback) {
    const std::string text = textFlag(argc, argv, name);
    return text.empty() ? fallback : std::atoll(text.c_str());
}

/// The median of `values`; not a number when there are none.
inline double median(std::vector<double> values) {
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
