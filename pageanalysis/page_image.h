// A read-only view of an 8-bit interleaved page (gray or RGB, optionally with
// a trailing alpha byte per pixel) and bilinear gray sampling over it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "standin/frame_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PageAnalysis {

struct PageImage {
  int32_t width = 0;
  int32_t height = 0;
  int channels = 0;    // colour channels: 1 gray, 3 RGB
  int pixelBytes = 0;  // bytes from one pixel to the next (channels, +1 with alpha)
  const uint8_t* pixels = nullptr;
  std::ptrdiff_t rowBytes = 0;
};

// Empty when the view can be read safely; otherwise what is wrong with it.
std::string CheckPageImage(const PageImage& page);

// Bytes for a copy of a page, left uninitialised, in huge pages where the
// system lends them; std::bad_alloc when they cannot be had.
using Standin::FrameBytes;
FrameBytes NewFrameBytes(size_t count);

// Gray values (mean of the colour channels) with pixel centres at integer
// coordinates: pixel (x, y) covers [x - 0.5, x + 0.5] x [y - 0.5, y + 0.5].
class GraySampler {
 public:
  explicit GraySampler(const PageImage& page) : page_(page) {}

  int32_t Width() const { return page_.width; }
  int32_t Height() const { return page_.height; }

  double Pixel(int32_t x, int32_t y) const {
    const uint8_t* p = page_.pixels + static_cast<std::ptrdiff_t>(y) * page_.rowBytes +
                       static_cast<std::ptrdiff_t>(x) * page_.pixelBytes;
    if (page_.channels == 1) return p[0];
    return (p[0] + p[1] + p[2]) * (1.0 / 3.0);
  }

  // Bilinear value at (x, y); false when the point lies outside the pixel centres' hull.
  bool Sample(double x, double y, double& value) const;

  // True when (x, y) lies inside the pixel centres' hull.
  bool Inside(double x, double y) const {
    return x >= 0.0 && y >= 0.0 && x <= page_.width - 1 && y <= page_.height - 1;
  }

  // Bilinear value at a point known to be Inside.
  double SampleInside(double x, double y) const;

  // SampleInside at (x + dx k, y + dy k) for k = from ... from + count - 1
  // into out[0] ... out[count - 1], every point known to be Inside: the same
  // values, with the view's fields and its colour test read once for the run.
  template <typename Out>
  void SampleRun(double x, double y, double dx, double dy, int from, int count, Out* out) const;

  // SampleRun for several parallel runs from (x[r], y[r]), into runs x count
  // values, taken index by index across the runs: where the runs cross the
  // page's rows side by side, each row is then read along rather than jumped
  // to once per run.
  template <typename Out>
  void SampleAcross(const double* x, const double* y, int runs, double dx, double dy, int count,
                    Out* out) const;

 private:
  // Bilinear value at a point Inside, each pixel's gray given by `gray`
  // (before any scale to one channel). kEdges false: the point is known to
  // lie off the last column and row, so each neighbour is the next pixel.
  template <bool kEdges = true, typename Gray>
  double Bilinear(double px, double py, Gray gray) const;
  // Calls body(std::bool_constant<kEdges>) with kEdges false when points at
  // or between (xa, ya) and (xb, yb) truncate to a pixel off the last column
  // and row (truncation keeps the order of the coordinates).
  template <typename Body>
  void WithEdges(double xa, double ya, double xb, double yb, Body body) const;
  // Calls body(gray, scale) with the page's per-pixel gray sum and its scale.
  template <typename Body>
  void WithGray(Body body) const;
#if defined(__SSE2__)
  // Bilinear for two points at once, lane by lane the same arithmetic.
  template <bool kEdges, typename Gray>
  __m128d BilinearPair(__m128d px, __m128d py, Gray gray) const;
#endif

  PageImage page_;
};

// In the header: profiles and line scans call these for every value, and
// inlined they drop the call and the view's fields being read again each time.
inline bool GraySampler::Sample(double x, double y, double& value) const {
  if (!Inside(x, y)) return false;  // also rejects NaN
  value = SampleInside(x, y);
  return true;
}

template <bool kEdges, typename Gray>
double GraySampler::Bilinear(double px, double py, Gray gray) const {
  const auto x0 = static_cast<int32_t>(px);
  const auto y0 = static_cast<int32_t>(py);
  const double fx = px - x0;
  const double fy = py - y0;
  const uint8_t* p = page_.pixels + static_cast<std::ptrdiff_t>(y0) * page_.rowBytes +
                     static_cast<std::ptrdiff_t>(x0) * page_.pixelBytes;
  // On the last column or row the neighbour is the pixel itself.
  const std::ptrdiff_t right = !kEdges || x0 + 1 < page_.width ? page_.pixelBytes : 0;
  const std::ptrdiff_t down = !kEdges || y0 + 1 < page_.height ? page_.rowBytes : 0;
  const double a = static_cast<double>(gray(p));
  const double b = static_cast<double>(gray(p + right));
  const double c = static_cast<double>(gray(p + down));
  const double d = static_cast<double>(gray(p + down + right));
  const double top = a + (b - a) * fx;
  const double bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

// A pixel's gray sum: one channel, one channel with each pixel's bytes
// next to each other (no alpha), or three channels.
struct OneChannel {
  int operator()(const uint8_t* q) const { return q[0]; }
};
struct PackedChannel : OneChannel {};
struct ThreeChannels {
  int operator()(const uint8_t* q) const { return q[0] + q[1] + q[2]; }
};

template <typename Body>
void GraySampler::WithGray(Body body) const {
  if (page_.channels == 1 && page_.pixelBytes == 1) {
    body(PackedChannel{}, 1.0);
  } else if (page_.channels == 1) {
    body(OneChannel{}, 1.0);
  } else {
    body(ThreeChannels{}, 1.0 / 3.0);
  }
}

template <typename Body>
void GraySampler::WithEdges(double xa, double ya, double xb, double yb, Body body) const {
  const bool clear = static_cast<int32_t>(std::max(xa, xb)) + 1 < page_.width &&
                     static_cast<int32_t>(std::max(ya, yb)) + 1 < page_.height;
  if (clear) {
    body(std::false_type{});
  } else {
    body(std::true_type{});
  }
}

inline double GraySampler::SampleInside(double x, double y) const {
  double value = 0;
  WithGray([&](auto gray, double scale) {
    const double v = Bilinear(x, y, gray);
    value = scale == 1.0 ? v : v * scale;
  });
  return value;
}

#if defined(__SSE2__)
// Inlined into every run: called once per pair, the call costs as much as
// the reads.
template <bool kEdges, typename Gray>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline __m128d
GraySampler::BilinearPair(__m128d px, __m128d py, Gray gray) const {
  const __m128i x0 = _mm_cvttpd_epi32(px);
  const __m128i y0 = _mm_cvttpd_epi32(py);
  const __m128d fx = _mm_sub_pd(px, _mm_cvtepi32_pd(x0));
  const __m128d fy = _mm_sub_pd(py, _mm_cvtepi32_pd(y0));
  const auto blend = [&](__m128d a, __m128d b, __m128d c, __m128d d) {
    const __m128d top = _mm_add_pd(a, _mm_mul_pd(_mm_sub_pd(b, a), fx));
    const __m128d bottom = _mm_add_pd(c, _mm_mul_pd(_mm_sub_pd(d, c), fx));
    return _mm_add_pd(top, _mm_mul_pd(_mm_sub_pd(bottom, top), fy));
  };
  if constexpr (!kEdges && std::is_same_v<Gray, PackedChannel>) {
    // Each point's four bytes as two pairs side by side, a b over c d, all
    // eight in one register, then spread lane by lane into a, b, c and d.
    uint64_t packed = 0;
    for (int lane = 0; lane < 2; ++lane) {
      const int x = _mm_cvtsi128_si32(lane == 0 ? x0 : _mm_shuffle_epi32(x0, 1));
      const int y = _mm_cvtsi128_si32(lane == 0 ? y0 : _mm_shuffle_epi32(y0, 1));
      const uint8_t* p = page_.pixels + static_cast<std::ptrdiff_t>(y) * page_.rowBytes + x;
      uint16_t top = 0, bottom = 0;
      std::memcpy(&top, p, 2);
      std::memcpy(&bottom, p + page_.rowBytes, 2);
      packed |= (static_cast<uint64_t>(top) | static_cast<uint64_t>(bottom) << 16) << (32 * lane);
    }
    const __m128i zero = _mm_setzero_si128();
    // Bytes a0 b0 c0 d0 a1 b1 c1 d1 as words, then a0 a1 b0 b1 c0 c1 d0 d1.
    const __m128i words =
        _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(packed)), zero);
    const __m128i paired = _mm_unpacklo_epi16(words, _mm_srli_si128(words, 8));
    const __m128i ab = _mm_unpacklo_epi16(paired, zero);
    const __m128i cd = _mm_unpackhi_epi16(paired, zero);
    return blend(_mm_cvtepi32_pd(ab), _mm_cvtepi32_pd(_mm_srli_si128(ab, 8)), _mm_cvtepi32_pd(cd),
                 _mm_cvtepi32_pd(_mm_srli_si128(cd, 8)));
  }
  int corner[4][2];  // a, b, c, d of each point
  for (int lane = 0; lane < 2; ++lane) {
    const int x = _mm_cvtsi128_si32(lane == 0 ? x0 : _mm_shuffle_epi32(x0, 1));
    const int y = _mm_cvtsi128_si32(lane == 0 ? y0 : _mm_shuffle_epi32(y0, 1));
    const uint8_t* p = page_.pixels + static_cast<std::ptrdiff_t>(y) * page_.rowBytes +
                       static_cast<std::ptrdiff_t>(x) * page_.pixelBytes;
    const std::ptrdiff_t right = !kEdges || x + 1 < page_.width ? page_.pixelBytes : 0;
    const std::ptrdiff_t down = !kEdges || y + 1 < page_.height ? page_.rowBytes : 0;
    corner[0][lane] = gray(p);
    corner[1][lane] = gray(p + right);
    corner[2][lane] = gray(p + down);
    corner[3][lane] = gray(p + down + right);
  }
  const auto pair = [&](int i) {
    return _mm_cvtepi32_pd(_mm_setr_epi32(corner[i][0], corner[i][1], 0, 0));
  };
  return blend(pair(0), pair(1), pair(2), pair(3));
}
#endif

#if defined(__SSE2__)
// The two lanes to two places, as static_cast<Out> of each would give them.
inline void StorePair(__m128d v, double* first, double* second) {
  _mm_storel_pd(first, v);
  _mm_storeh_pd(second, v);
}

inline void StorePair(__m128d v, float* first, float* second) {
  const __m128 f = _mm_cvtpd_ps(v);
  *first = _mm_cvtss_f32(f);
  *second = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
}
#endif

template <typename Out>
void GraySampler::SampleRun(double x, double y, double dx, double dy, int from, int count,
                            Out* out) const {
  if (count < 1) return;
  const int last = from + count - 1;
  WithGray([&](auto gray, double scale) {
    WithEdges(x + dx * from, y + dy * from, x + dx * last, y + dy * last, [&](auto edges) {
      constexpr bool kEdges = decltype(edges)::value;
      int j = 0;
#if defined(__SSE2__)
      const __m128d xs = _mm_set1_pd(x), ys = _mm_set1_pd(y);
      const __m128d dxs = _mm_set1_pd(dx), dys = _mm_set1_pd(dy);
      for (; j + 1 < count; j += 2) {
        const int k = from + j;
        const __m128d ks = _mm_setr_pd(k, k + 1);
        __m128d v = BilinearPair<kEdges>(_mm_add_pd(xs, _mm_mul_pd(dxs, ks)),
                                         _mm_add_pd(ys, _mm_mul_pd(dys, ks)), gray);
        if (scale != 1.0) v = _mm_mul_pd(v, _mm_set1_pd(scale));
        StorePair(v, out + j, out + j + 1);
      }
#endif
      for (; j < count; ++j) {
        const int k = from + j;
        const double v = Bilinear<kEdges>(x + dx * k, y + dy * k, gray);
        out[j] = static_cast<Out>(scale == 1.0 ? v : v * scale);
      }
    });
  });
}

template <typename Out>
void GraySampler::SampleAcross(const double* x, const double* y, int runs, double dx, double dy,
                               int count, Out* out) const {
  if (runs < 1 || count < 1) return;
  // The runs' furthest points right and down are at one of their ends.
  double right = x[0], down = y[0];
  for (int r = 0; r < runs; ++r) {
    right = std::max({right, x[r], x[r] + dx * (count - 1)});
    down = std::max({down, y[r], y[r] + dy * (count - 1)});
  }
  WithGray([&](auto gray, double scale) {
    WithEdges(right, down, right, down, [&](auto edges) {
      constexpr bool kEdges = decltype(edges)::value;
      for (int k = 0; k < count; ++k) {
        int r = 0;
#if defined(__SSE2__)
        const __m128d ks = _mm_set1_pd(k);
        const __m128d dxs = _mm_set1_pd(dx), dys = _mm_set1_pd(dy);
        for (; r + 1 < runs; r += 2) {
          __m128d v =
              BilinearPair<kEdges>(_mm_add_pd(_mm_loadu_pd(x + r), _mm_mul_pd(dxs, ks)),
                                   _mm_add_pd(_mm_loadu_pd(y + r), _mm_mul_pd(dys, ks)), gray);
          if (scale != 1.0) v = _mm_mul_pd(v, _mm_set1_pd(scale));
          const size_t at =
              static_cast<size_t>(r) * static_cast<size_t>(count) + static_cast<size_t>(k);
          StorePair(v, out + at, out + at + static_cast<size_t>(count));
        }
#endif
        for (; r < runs; ++r) {
          const double v = Bilinear<kEdges>(x[r] + dx * k, y[r] + dy * k, gray);
          out[static_cast<size_t>(r) * static_cast<size_t>(count) + static_cast<size_t>(k)] =
              static_cast<Out>(scale == 1.0 ? v : v * scale);
        }
      }
    });
  });
}

}  // namespace PageAnalysis
