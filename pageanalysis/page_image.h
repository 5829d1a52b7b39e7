// A read-only view of an 8-bit interleaved page (gray or RGB, optionally with
// a trailing alpha byte per pixel) and bilinear gray sampling over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

// Bytes for a copy of a page, left uninitialised. A copy of a frame is taken
// in huge pages where the system lends them: at 600 dpi it is a hundred
// megabytes, and first touching it 4 KiB at a time costs as much as filling it.
struct FrameBytesFree {
  void operator()(uint8_t* bytes) const;
};
using FrameBytes = std::unique_ptr<uint8_t[], FrameBytesFree>;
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

  // SampleInside at (x + dx k, y + dy k) for k = 0 ... count - 1, every point
  // known to be Inside: the same values, with the view's fields and its
  // colour test read once for the run.
  template <typename Out>
  void SampleRun(double x, double y, double dx, double dy, int count, Out* out) const;

 private:
  PageImage page_;
};

// In the header: profiles and line scans call these for every value, and
// inlined they drop the call and the view's fields being read again each time.
inline bool GraySampler::Sample(double x, double y, double& value) const {
  if (!Inside(x, y)) return false;  // also rejects NaN
  value = SampleInside(x, y);
  return true;
}

inline double GraySampler::SampleInside(double x, double y) const {
  const auto x0 = static_cast<int32_t>(x);
  const auto y0 = static_cast<int32_t>(y);
  const double fx = x - x0;
  const double fy = y - y0;
  const uint8_t* p = page_.pixels + static_cast<std::ptrdiff_t>(y0) * page_.rowBytes +
                     static_cast<std::ptrdiff_t>(x0) * page_.pixelBytes;
  // On the last column or row the neighbour is the pixel itself.
  const std::ptrdiff_t right = x0 + 1 < page_.width ? page_.pixelBytes : 0;
  const std::ptrdiff_t down = y0 + 1 < page_.height ? page_.rowBytes : 0;
  double a, b, c, d;
  if (page_.channels == 1) {
    a = p[0];
    b = p[right];
    c = p[down];
    d = p[down + right];
  } else {
    a = p[0] + p[1] + p[2];
    b = p[right] + p[right + 1] + p[right + 2];
    c = p[down] + p[down + 1] + p[down + 2];
    d = p[down + right] + p[down + right + 1] + p[down + right + 2];
  }
  const double top = a + (b - a) * fx;
  const double bottom = c + (d - c) * fx;
  const double value = top + (bottom - top) * fy;
  return page_.channels == 1 ? value : value * (1.0 / 3.0);
}

template <typename Out>
void GraySampler::SampleRun(double x, double y, double dx, double dy, int count, Out* out) const {
  const uint8_t* pixels = page_.pixels;
  const std::ptrdiff_t rowBytes = page_.rowBytes;
  const std::ptrdiff_t pixelBytes = page_.pixelBytes;
  const int32_t width = page_.width;
  const int32_t height = page_.height;
  auto sample = [&](int k, auto gray) {
    const double px = x + dx * k;
    const double py = y + dy * k;
    const auto x0 = static_cast<int32_t>(px);
    const auto y0 = static_cast<int32_t>(py);
    const double fx = px - x0;
    const double fy = py - y0;
    const uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y0) * rowBytes +
                       static_cast<std::ptrdiff_t>(x0) * pixelBytes;
    const std::ptrdiff_t right = x0 + 1 < width ? pixelBytes : 0;
    const std::ptrdiff_t down = y0 + 1 < height ? rowBytes : 0;
    const double a = gray(p);
    const double b = gray(p + right);
    const double c = gray(p + down);
    const double d = gray(p + down + right);
    const double top = a + (b - a) * fx;
    const double bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
  };
  if (page_.channels == 1) {
    const auto gray = [](const uint8_t* q) { return static_cast<double>(q[0]); };
    for (int k = 0; k < count; ++k) out[k] = static_cast<Out>(sample(k, gray));
  } else {
    const auto sum = [](const uint8_t* q) { return static_cast<double>(q[0] + q[1] + q[2]); };
    for (int k = 0; k < count; ++k) out[k] = static_cast<Out>(sample(k, sum) * (1.0 / 3.0));
  }
}

}  // namespace PageAnalysis
