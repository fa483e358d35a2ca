#pragma once
// What the real-time benchmarks measure with: CPU time from the kernel's accounting and percentiles.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zvbench {

// User and system CPU seconds of RUSAGE_SELF, RUSAGE_CHILDREN or RUSAGE_THREAD.
inline double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The value at fraction p of the sorted values; NaN without values.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace zvbench
