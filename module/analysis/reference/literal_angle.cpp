// The angle vote, literally: one least-squares direction per point, its sums
// taken over the window in list order.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "module/analysis/allocation.h"
#include "module/analysis/angle.h"
#include "module/analysis/reference/literal_stages.h"

namespace Project::Reference {

// Each point's local direction is folded into [-45, 45] degrees and voted into bins; the answer is
// the negated vote-weighted mean of the bins around the fullest one.
bool EstimateAngle(const DoubleList& xs, const DoubleList& ys, int32_t bins, double& angle) {
  const int32_t n = xs.count;
  // Only this failure zeroes angle; the later failures leave it as it was.
  if (n != ys.count || n < 6) {
    angle = 0.0;
    return false;
  }
  if (bins < 1) return false;
  const std::unique_ptr<double[]> histogram =
      AllocateZeroed<double>(static_cast<std::size_t>(bins));
  if (!histogram) return false;

  // The window is n/32 points but at least 4: 100 points give 4, and 320 give 10.
  const auto w = static_cast<uint32_t>(std::max(n / 32, 4));
  for (int32_t i = 0; i < n; ++i) {
    double a = LocalDirection(xs, ys, i, w);
    // Folding example: 100 becomes -80 and then stays; 60 passes the first step and becomes -30 in
    // the second.
    if (a > 90.0) {
      a -= 180.0;
    } else if (a < -90.0) {
      a += 180.0;
    }
    if (a > 45.0) {
      a -= 90.0;
    } else if (a < -45.0) {
      a += 90.0;
    }
    // Rounds to the nearest bin: with 90 bins, 10 degrees lands in bin 55, and 45 lands in bin 90,
    // which the range check drops.
    const double position = std::floor((a + 45.0) * static_cast<double>(bins) / 90.0 + 0.5);
    // Skips NaN and positions outside int32 before the cast.
    if (!(position > -2147483649.0 && position < 2147483648.0)) continue;
    const auto bin = static_cast<int32_t>(position);
    if (bin >= 0 && bin < bins) histogram[bin] += 1.0;
  }

  int32_t peak = 0;
  for (int32_t j = 1; j < bins; ++j) {
    if (histogram[j] > histogram[peak]) peak = j;
  }
  const double peakAngle = static_cast<double>(peak) * 90.0 / static_cast<double>(bins) - 45.0;
  double weight = 0.0;
  double moment = 0.0;
  for (int32_t j = std::max(peak - 5, 0); j < std::min(peak + 5, bins); ++j) {
    weight += histogram[j];
    moment += (static_cast<double>(j) * 90.0 / static_cast<double>(bins) - 45.0) * histogram[j];
  }
  // When no vote landed, peak is 0, so the angle comes out as 45.
  angle = weight != 0.0 ? -(moment / weight) : -peakAngle;
  return true;
}

}  // namespace Project::Reference
