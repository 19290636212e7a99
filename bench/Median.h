#pragma once
// The median of a benchmark's rounds (the mean of the middle two for an even count): one
// disturbed round moves it little, where a mean or the worst round would follow that round.
#include <algorithm>
#include <vector>

namespace bl::bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bl::bench
