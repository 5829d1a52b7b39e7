// Statistics over index ranges of a profile whose missing values are NaN:
// a range counts only when at least half of it was measured.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace PageAnalysis {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Series {
 public:
  explicit Series(const std::vector<double>& v) : v_(v) {}

  double Mean(double from, double to) const {
    double sum = 0.0;
    int n = 0, total = 0;
    for (int k = Lo(from); k <= Hi(to); ++k, ++total) {
      const double x = v_[static_cast<size_t>(k)];
      if (std::isnan(x)) continue;
      sum += x;
      ++n;
    }
    // Indices 2 to 4 with one NaN: 2 measured of 3 gives 2*2 >= 3, the mean of two values; with
    // two NaN, NaN. An empty range also gives NaN.
    return (n > 0 && 2 * n >= total) ? sum / n : kNaN;
  }

  double Median(double from, double to) const {
    std::vector<double> xs;
    int total = 0;
    for (int k = Lo(from); k <= Hi(to); ++k, ++total) {
      const double x = v_[static_cast<size_t>(k)];
      if (!std::isnan(x)) xs.push_back(x);
    }
    if (xs.empty() || 2 * static_cast<int>(xs.size()) < total) return kNaN;
    // With an even count this takes the upper of the two middle values: four values give the third
    // smallest.
    std::nth_element(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(xs.size() / 2), xs.end());
    return xs[xs.size() / 2];
  }

  double Max(double from, double to) const {
    double m = kNaN;
    for (int k = Lo(from); k <= Hi(to); ++k) {
      const double x = v_[static_cast<size_t>(k)];
      // !(x <= m) holds while m is NaN, so the first measured value starts the maximum; unlike
      // Mean, one measured value is enough.
      if (!std::isnan(x) && !(x <= m)) m = x;
    }
    return m;
  }

  int Size() const { return static_cast<int>(v_.size()); }

 private:
  // Bounds round inward and are clipped to the vector: Mean(1.5, 4.2) reads indices 2 to 4; an
  // empty vector gives Hi -1, so no index is read.
  int Lo(double from) const { return std::max(0, static_cast<int>(std::ceil(from))); }
  int Hi(double to) const { return std::min(Size() - 1, static_cast<int>(std::floor(to))); }
  // The vector passed in must outlive the Series.
  const std::vector<double>& v_;
};

}  // namespace PageAnalysis
