// Block statistics, a robust quadratic surface through the calm blocks, and
// the division by it.
#include "pageanalysis/lid_level.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pageanalysis/side_by_side.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PageAnalysis {
namespace {

struct Block {
  double u = 0.0, v = 0.0;  // centre, as fractions of the page
  double median = 0.0;
  double noise = 0.0;
};

double Nth(std::vector<double>& v, double p) {
  const auto k = static_cast<size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

std::array<double, 6> Terms(double u, double v) {
  return {1.0, u, v, u * u, u * v, v * v};
}

double Evaluate(const std::array<double, 6>& c, double u, double v) {
  const auto t = Terms(u, v);
  double s = 0.0;
  for (size_t i = 0; i < 6; ++i) s += c[i] * t[i];
  return s;
}

// Weighted least squares of the six terms, by Gaussian elimination.
bool FitSurface(const std::vector<Block>& blocks, const std::vector<double>& weight,
                std::array<double, 6>& c) {
  double a[6][7] = {};
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (weight[b] <= 0.0) continue;
    const auto t = Terms(blocks[b].u, blocks[b].v);
    for (size_t i = 0; i < 6; ++i) {
      for (size_t j = 0; j < 6; ++j) a[i][j] += weight[b] * t[i] * t[j];
      a[i][6] += weight[b] * t[i] * blocks[b].median;
    }
  }
  for (size_t col = 0; col < 6; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < 6; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    if (std::abs(a[pivot][col]) < 1e-9) return false;
    for (size_t j = 0; j < 7; ++j) std::swap(a[col][j], a[pivot][j]);
    for (size_t r = 0; r < 6; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (size_t j = col; j < 7; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (size_t i = 0; i < 6; ++i) c[i] = a[i][6] / a[i][i];
  return true;
}

// The median of values from ... 765 counted in a histogram (none below from).
int HistogramMedian(const std::array<uint16_t, 766>& counts, int from, int total) {
  int seen = 0;
  for (int v = from; v < 766; ++v) {
    seen += counts[static_cast<size_t>(v)];
    if (2 * seen > total) return v;
  }
  return 765;
}

// A pixel's channel sum, gray pages counted three times, so that one scale
// (0 ... 765) serves both.
int Sum3(const PageImage& page, int x, int y) {
  const uint8_t* p = page.pixels + static_cast<std::ptrdiff_t>(y) * page.rowBytes +
                     static_cast<std::ptrdiff_t>(x) * page.pixelBytes;
  return page.channels == 1 ? 3 * p[0] : p[0] + p[1] + p[2];
}

// Counts of bytes in four banks, one after another: on a calm lid one value
// follows another, and in a single bank each count would wait for the one
// before it to be stored.
struct ByteCounts {
  std::array<std::array<uint16_t, 256>, 4> bank{};

  // Eight bytes, the least significant first.
  void AddEight(uint64_t bytes) {
    for (int i = 0; i < 8; ++i) ++bank[static_cast<size_t>(i & 3)][(bytes >> (8 * i)) & 0xff];
  }
  void Add(int value) { ++bank[0][static_cast<size_t>(value)]; }
  void Remove(int value) { --bank[0][static_cast<size_t>(value)]; }

  // The median of the values from ... 255 counted (none below from).
  int Median(int from, int total) const {
    int seen = 0;
    for (int v = from; v < 256; ++v) {
      const auto i = static_cast<size_t>(v);
      seen += bank[0][i] + bank[1][i] + bank[2][i] + bank[3][i];
      if (2 * seen > total) return v;
    }
    return 255;
  }

  void Clear(int from, int to) {  // values from ... to, inclusive
    for (auto& counts : bank)
      std::fill(counts.begin() + from, counts.begin() + to + 1, uint16_t{0});
  }
};

// One block of a gray page without alpha counted on the bytes' own scale:
// each value, and each step between neighbours along a row; lo and hi the
// least and greatest value, stepHi the greatest step.
struct GrayCounts {
  ByteCounts values, steps;
  int lo = 255, hi = 0, stepHi = 0;

  void Block(const uint8_t* first, std::ptrdiff_t rowBytes, int block) {
    lo = 255;
    hi = 0;
    stepHi = 0;
#if defined(__SSE2__)
    // Sixteen values of a row at a time: their range and their steps from
    // the value before each by whole registers, then counted one by one.
    __m128i least = _mm_set1_epi8(-1), most = _mm_setzero_si128();
    __m128i steepest = _mm_setzero_si128();
    for (int y = 0; y < block; ++y) {
      const uint8_t* p = first + y * rowBytes;
      int x = 0;
      for (; x + 16 <= block; x += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        // The values one before; the row's first has none, and its step,
        // made zero, is taken back out of the count.
        const __m128i before = x == 0
                                   ? _mm_slli_si128(here, 1)
                                   : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x - 1));
        __m128i step = _mm_or_si128(_mm_subs_epu8(here, before), _mm_subs_epu8(before, here));
        if (x == 0) step = _mm_and_si128(step, _mm_slli_si128(_mm_set1_epi8(-1), 1));
        least = _mm_min_epu8(least, here);
        most = _mm_max_epu8(most, here);
        steepest = _mm_max_epu8(steepest, step);
        values.AddEight(LowHalf(here));
        values.AddEight(LowHalf(_mm_unpackhi_epi64(here, here)));
        steps.AddEight(LowHalf(step));
        steps.AddEight(LowHalf(_mm_unpackhi_epi64(step, step)));
        if (x == 0) steps.Remove(0);
      }
      Rest(p, x, block);
    }
    if (block >= 16) {
      const __m128i all = _mm_set1_epi8(-1);
      lo = std::min(lo, LeastByte(least));
      hi = std::max(hi, 255 - LeastByte(_mm_xor_si128(most, all)));
      stepHi = std::max(stepHi, 255 - LeastByte(_mm_xor_si128(steepest, all)));
    }
#else
    for (int y = 0; y < block; ++y) Rest(first + y * rowBytes, 0, block);
#endif
  }

  // Only the bins a block touched are scanned and cleared: a bright lid sits
  // near the top of the 256 values.
  void Clear() {
    values.Clear(lo, hi);
    steps.Clear(0, stepHi);
  }

 private:
  // A row's values from x on, one by one.
  void Rest(const uint8_t* p, int x, int length) {
    for (; x < length; ++x) {
      const int value = p[x];
      values.Add(value);
      lo = std::min(lo, value);
      hi = std::max(hi, value);
      if (x == 0) continue;
      const int step = std::abs(value - p[x - 1]);
      steps.Add(step);
      stepHi = std::max(stepHi, step);
    }
  }

#if defined(__SSE2__)
  static uint64_t LowHalf(__m128i v) {
    return static_cast<uint64_t>(_mm_cvtsi128_si64(v));
  }

  // The least of sixteen bytes.
  static int LeastByte(__m128i v) {
    v = _mm_min_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 2));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 1));
    return _mm_cvtsi128_si32(v) & 0xff;
  }
#endif
};

// A grid of small blocks over the page: each one's median gray and noise.
std::vector<Block> MeasureBlocks(const PageImage& page, const LidTuning& t) {
  const int block = t.block;
  const int across = std::clamp(page.width / t.blockSpacing, t.blocksMin, t.blocksMax);
  const int down = std::clamp(page.height / t.blockSpacing, t.blocksMin, t.blocksMax);
  std::vector<Block> blocks;
  std::array<uint16_t, 766> values{};
  std::array<uint16_t, 766> steps{};
  GrayCounts grayCounts;
  // A gray page's sums are three times its bytes: counted as bytes, its
  // medians are the sums' divided by three, read along the rows as they lie.
  const bool gray = page.channels == 1 && page.pixelBytes == 1;
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      // Kept inside the page: on a page only a few blocks high the centres of
      // the outer rows lie closer to the edge than half a block.
      const int x0 = std::clamp(static_cast<int>((bx + 0.5) * page.width / across) - block / 2, 0,
                                page.width - block);
      const int y0 = std::clamp(static_cast<int>((by + 0.5) * page.height / down) - block / 2, 0,
                                page.height - block);
      int median = 0, stepMedian = 0;  // on the sums' scale, 0 ... 765
      if (gray) {
        grayCounts.Block(page.pixels + static_cast<std::ptrdiff_t>(y0) * page.rowBytes + x0,
                         page.rowBytes, block);
        median = 3 * grayCounts.values.Median(grayCounts.lo, block * block);
        stepMedian = 3 * grayCounts.steps.Median(0, block * (block - 1));
        grayCounts.Clear();
      } else {
        // Only the bins a block touched are scanned and cleared: a bright lid
        // sits near the top of the 766 values.
        int lo = 765, hi = 0, stepHi = 0;
        for (int y = y0; y < y0 + block; ++y) {
          int previous = Sum3(page, x0, y);
          ++values[static_cast<size_t>(previous)];
          lo = std::min(lo, previous);
          hi = std::max(hi, previous);
          for (int x = x0 + 1; x < x0 + block; ++x) {
            const int v = Sum3(page, x, y);
            const int step = std::abs(v - previous);
            ++values[static_cast<size_t>(v)];
            ++steps[static_cast<size_t>(step)];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            stepHi = std::max(stepHi, step);
            previous = v;
          }
        }
        median = HistogramMedian(values, lo, block * block);
        stepMedian = HistogramMedian(steps, 0, block * (block - 1));
        std::fill(values.begin() + lo, values.begin() + hi + 1, uint16_t{0});
        std::fill(steps.begin(), steps.begin() + stepHi + 1, uint16_t{0});
      }
      Block b;
      b.u = (x0 + block * 0.5) / page.width;
      b.v = (y0 + block * 0.5) / page.height;
      b.median = median / 3.0;
      // Median |difference| of two neighbours is 0.954 sigma; rounding to
      // whole gray levels leaves a floor of about a quarter level.
      b.noise = std::max(stepMedian / 3.0 / 0.954, t.noiseFloor);
      blocks.push_back(b);
    }
  }
  return blocks;
}

}  // namespace

LidEstimate EstimateLid(const PageImage& page, const LidTuning& t) {
  LidEstimate out;
  if (!CheckPageImage(page).empty() || page.width < 2 * t.block || page.height < 2 * t.block)
    return out;
  const std::vector<Block> blocks = MeasureBlocks(page, t);
  std::vector<double> noises;
  for (const Block& b : blocks) noises.push_back(b.noise);
  out.noise = Nth(noises, t.noisePercentile);

  // Calm blocks, brighter ones first: the lid, and perhaps calm parts of a photo.
  std::vector<double> weight(blocks.size(), 0.0);
  std::vector<double> levels;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].noise <= t.calmNoiseFactor * out.noise + t.calmMargin) {
      weight[i] = 1.0;
      levels.push_back(blocks[i].median);
    }
  }
  if (levels.size() < static_cast<size_t>(t.minCalmBlocks)) return out;
  out.level = Nth(levels, t.levelPercentile);
  // Start flat at that level, then fit, dropping blocks well below the surface
  // (photos are darker than the lid they lie on).
  out.surface = {out.level, 0.0, 0.0, 0.0, 0.0, 0.0};
  for (int round = 0; round < t.fitRounds; ++round) {
    std::vector<double> residual;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (weight[i] > 0.0)
        residual.push_back(
            std::abs(blocks[i].median - Evaluate(out.surface, blocks[i].u, blocks[i].v)));
    const double scale = std::max(t.residualScaleMin, 1.4826 * Nth(residual, 0.5));
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].noise > t.calmNoiseFactor * out.noise + t.calmMargin) continue;
      weight[i] = std::abs(blocks[i].median - Evaluate(out.surface, blocks[i].u, blocks[i].v)) <=
                          t.outlierFactor * scale
                      ? 1.0
                      : 0.0;
    }
    if (std::count_if(weight.begin(), weight.end(), [](double w) { return w > 0.0; }) <
        t.minCalmBlocks)
      break;
    std::array<double, 6> fitted{};
    if (!FitSurface(blocks, weight, fitted)) break;
    out.surface = fitted;
  }
  std::vector<double> residual;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (weight[i] > 0.0)
      residual.push_back(
          std::abs(blocks[i].median - Evaluate(out.surface, blocks[i].u, blocks[i].v)));
  out.residual = residual.empty() ? 0.0 : 1.4826 * Nth(residual, 0.5);
  double lo = 1e9, hi = -1e9;
  const auto grid = static_cast<double>(t.spreadGrid);
  for (int i = 0; i <= t.spreadGrid; ++i) {
    for (int j = 0; j <= t.spreadGrid; ++j) {
      const double s = Evaluate(out.surface, i / grid, j / grid);
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
  }
  out.spread = hi - lo;
  return out;
}

double LidAt(const LidEstimate& lid, double u, double v) {
  return Evaluate(lid.surface, std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
}

bool NeedsLevelling(double level, double spread, const LidTuning& t) {
  return level < t.levelBelow || spread > t.levelSpreadAbove;
}

namespace {

const uint8_t* SourceRow(const PageImage& from, int y) {
  return from.pixels + static_cast<std::ptrdiff_t>(y) * from.rowBytes;
}

// Row y of the page as tight values, alpha left out, written to `to`.
void CopyTightRow(const PageImage& from, int y, uint8_t* to) {
  const uint8_t* src = SourceRow(from, y);
  if (from.pixelBytes == from.channels) {  // no alpha between the pixels: one copy a row
    std::memcpy(to, src, static_cast<size_t>(from.width) * static_cast<size_t>(from.channels));
    return;
  }
  for (int x = 0; x < from.width; ++x)
    for (int c = 0; c < from.channels; ++c)
      to[x * from.channels + c] = src[x * from.pixelBytes + c];
}

}  // namespace

void CopyTight(const PageImage& from, uint8_t* to) {
  const size_t rowValues = static_cast<size_t>(from.width) * static_cast<size_t>(from.channels);
  for (int y = 0; y < from.height; ++y)
    CopyTightRow(from, y, to + static_cast<size_t>(y) * rowValues);
}

namespace {

// One row levelled. Along a row the surface is a quadratic in u alone: its
// coefficients once per row. The row's gains go into a buffer, one per value,
// so that the loop over the values (one multiplication each) is vectorised;
// the arithmetic is the same, value for value.
void LevelRow(const PageImage& from, const std::array<double, 6>& k, double du, int y,
              const LidTuning& t, std::vector<double>& gains, uint8_t* dst) {
  const int width = from.width;
  const int channels = from.channels;
  const size_t rowValues = gains.size();
  const double v = (y + 0.5) / from.height;
  const double a = k[0] + k[2] * v + k[5] * v * v;
  const double b = k[1] + k[4] * v;
  for (int x = 0; x < width; ++x) {
    const double u = (x + 0.5) * du;
    const double gain = t.levelledWhite / std::max(t.surfaceFloor, a + (b + k[3] * u) * u);
    for (int c = 0; c < channels; ++c) gains[static_cast<size_t>(x * channels + c)] = gain;
  }
  // A row with alpha is made tight first and levelled where it lies.
  const uint8_t* src = SourceRow(from, y);
  if (from.pixelBytes != channels) {
    CopyTightRow(from, y, dst);
    src = dst;
  }
  const double* g = gains.data();
  for (size_t i = 0; i < rowValues; ++i)
    dst[i] = static_cast<uint8_t>(static_cast<int>(std::min(255.0, src[i] * g[i] + 0.5)));
}

}  // namespace

void LevelLid(const PageImage& from, const LidEstimate& lid, uint8_t* to, const LidTuning& t) {
  if (lid.level <= 0.0) {
    CopyTight(from, to);
    return;
  }
  const std::array<double, 6>& k = lid.surface;
  const double du = 1.0 / from.width;
  const size_t rowValues = static_cast<size_t>(from.width) * static_cast<size_t>(from.channels);
  // Each row is levelled on its own: bands of rows side by side.
  RowBandsSideBySide(from.height, [&](int32_t first, int32_t last) {
    std::vector<double> gains(rowValues);
    for (int32_t y = first; y < last; ++y)
      LevelRow(from, k, du, y, t, gains, to + static_cast<size_t>(y) * rowValues);
  });
}

}  // namespace PageAnalysis
