// Calm blocks along the area's edges, and the level most of them share.
#include "pageanalysis/print_lid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace PageAnalysis {
namespace {

struct BlockStats {
  double mean = 0.0;
  double spread = 0.0;  // standard deviation of the pixels' gray
};

// Mean and standard deviation from one pass of sums and squares; the variance is held at zero or
// above, since rounding can leave squares / n a little below mean².
BlockStats ReadBlock(const GraySampler& g, int32_t x0, int32_t y0, int size) {
  double sum = 0.0, squares = 0.0;
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x) {
      const double v = g.Pixel(x, y);
      sum += v;
      squares += v * v;
    }
  const double n = static_cast<double>(size) * size;
  const double mean = sum / n;
  return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

// Means of the calm blocks tiling a band along each edge of the area.
std::vector<double> CalmBandMeans(const PageImage& page, const SampleArea& area, double bandPx,
                                  int size, double calm, int& blocks) {
  const GraySampler g(page);
  // The area's edges are rounded inward; x1 and y1 lie one past the last pixel read, and the band
  // is never narrower than one block.
  const auto x0 = static_cast<int32_t>(std::ceil(area.left));
  const auto y0 = static_cast<int32_t>(std::ceil(area.top));
  const auto x1 = static_cast<int32_t>(std::floor(area.right)) + 1;
  const auto y1 = static_cast<int32_t>(std::floor(area.bottom)) + 1;
  const int32_t band = std::max<int32_t>(size, static_cast<int32_t>(bandPx));
  std::vector<double> means;
  blocks = 0;
  for (int32_t y = y0; y + size <= y1; y += size)
    for (int32_t x = x0; x + size <= x1; x += size) {
      // A block lies in the band when any of its four sides comes within `band` px of the area's
      // edge.
      const bool inBand =
          y - y0 < band || y1 - (y + size) < band || x - x0 < band || x1 - (x + size) < band;
      if (!inBand) {
        // Interior blocks are skipped in one jump: with x0 = 0, x1 = 1000, band 20 and size 16, a
        // block at x = 32 jumps to 964, and the loop's step puts the next block at 980, which is
        // in the band.
        x = std::max(x, x1 - band - size);  // on to the band on the right
        continue;
      }
      // Every band block counts, calm or not, so that minShare is a share of all of them.
      ++blocks;
      const BlockStats b = ReadBlock(g, x, y, size);
      if (b.spread <= calm) means.push_back(b.mean);
    }
  return means;
}

}  // namespace

LidEstimate LidAroundPrints(const PageImage& page, const LidEstimate& lid, const SampleArea& area,
                            const PrintLidTuning& tuning) {
  // A good fit, a residual that is NaN, or a page that fails its check leaves `lid` as it was.
  if (!(lid.residual > tuning.poorFit) || !CheckPageImage(page).empty()) return lid;
  if (tuning.block < 1 || area.right - area.left < 4.0 * tuning.block ||
      area.bottom - area.top < 4.0 * tuning.block)
    return lid;
  const double longer = std::max<double>(page.width, page.height);
  int blocks = 0;
  std::vector<double> means =
      CalmBandMeans(page, area, tuning.band * longer, tuning.block,
                    tuning.calmNoise * lid.noise + tuning.calmSlack, blocks);
  if (means.empty()) return lid;
  std::sort(means.begin(), means.end());
  // The densest window of levels: the lid's blocks agree within the noise.
  const double window = tuning.levelWindow + lid.noise;
  size_t bestFirst = 0, bestCount = 0;
  // Two pointers over the sorted means: `last` only moves forward, so each window is found in
  // linear time, and on a tie the lowest window is kept.
  for (size_t first = 0, last = 0; first < means.size(); ++first) {
    while (last < means.size() && means[last] - means[first] <= 2.0 * window) ++last;
    if (last - first > bestCount) bestFirst = first, bestCount = last - first;
  }
  if (static_cast<double>(bestCount) < tuning.minShare * blocks) return lid;
  std::vector<double> shared(means.begin() + static_cast<std::ptrdiff_t>(bestFirst),
                             means.begin() + static_cast<std::ptrdiff_t>(bestFirst + bestCount));
  // The level is the middle of the shared means, and the residual is their median distance from
  // it.
  const double level = shared[shared.size() / 2];
  std::vector<double> distance;
  for (const double m : shared) distance.push_back(std::abs(m - level));
  std::nth_element(distance.begin(),
                   distance.begin() + static_cast<std::ptrdiff_t>(distance.size() / 2),
                   distance.end());
  LidEstimate even = lid;
  even.level = level;
  even.spread = 0.0;
  even.residual = distance[distance.size() / 2];
  even.surface = {level, 0.0, 0.0, 0.0, 0.0, 0.0};
  return even;
}

}  // namespace PageAnalysis
