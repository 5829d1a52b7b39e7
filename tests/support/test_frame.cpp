// In-memory frames.
#include "tests/support/test_frame.h"

#include <cstddef>

namespace AnalysisTest {

// A column is the planes plus the pixel padding, and a row is width columns plus the row padding.
// For example, width 4, 3 planes, pixelPadding 1 and rowPadding 2 give columnBytes 4 and stride
// 18, so 18 × height bytes are allocated, all set to fill.
Buffer::Buffer(int32_t width, int32_t height, int32_t planes, const Layout& layout, uint8_t fill)
    : columnBytes_(planes + layout.pixelPadding) {
  const int32_t stride = width * columnBytes_ + layout.rowPadding;
  storage_.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), fill);
  // For bottom-up layouts, base_ points at the last row in storage and rowBytes_ is negative, so
  // row y lies at base_ − y × stride and row 0 is last in memory.
  if (layout.bottomUp) {
    base_ = storage_.data() + static_cast<std::ptrdiff_t>(height - 1) * stride;
    rowBytes_ = -stride;
  } else {
    base_ = storage_.data();
    rowBytes_ = stride;
  }
}

uint8_t* Buffer::Pixel(int32_t x, int32_t y) {
  // Both terms are widened to ptrdiff_t before multiplying, so a negative rowBytes_ works and
  // large frames are not computed in 32 bits. There is no bounds check: x and y must lie inside
  // the frame.
  return base_ + static_cast<std::ptrdiff_t>(y) * rowBytes_ +
         static_cast<std::ptrdiff_t>(x) * columnBytes_;
}

const uint8_t* Buffer::Pixel(int32_t x, int32_t y) const {
  return base_ + static_cast<std::ptrdiff_t>(y) * rowBytes_ +
         static_cast<std::ptrdiff_t>(x) * columnBytes_;
}

// planes_ is declared before input_ and output_, so it is set when the buffers are built. Both
// buffers start with every byte at 255.
TestFrame::TestFrame(int32_t width, int32_t height, int32_t colorChannels, bool alpha,
                     const Layout& layout)
    : width_(width),
      height_(height),
      planes_(colorChannels + (alpha ? 1 : 0)),
      input_(width, height, planes_, layout),
      output_(width, height, planes_, layout) {
  MakeView(colorChannels);
}

// A page with 2 or 4 channels is read as 1 or 3 colours plus alpha; 1 or 3 channels mean no alpha.
TestFrame::TestFrame(const Synth::Page& page, const Layout& layout)
    : TestFrame(page.width, page.height,
                page.channels == 2 || page.channels == 4 ? page.channels - 1 : page.channels,
                page.channels == 2 || page.channels == 4, layout) {
  // The page's pixels are packed, planes_ bytes each and row after row, while the buffers may be
  // padded or bottom-up. That is why every byte is placed through Pixel.
  const uint8_t* source = page.pixels.data();
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      for (int32_t k = 0; k < planes_; ++k) {
        input_.Pixel(x, y)[k] = source[k];
        output_.Pixel(x, y)[k] = source[k];
      }
      source += planes_;
    }
  }
}

void TestFrame::MakeView(int32_t colorChannels) {
  // Any colour count other than 1 gives image mode 3. filterCase is 4 when planes_ exceeds the
  // colour count (an alpha plane), else 1.
  view_.imageMode = colorChannels == 1 ? 1 : 3;
  view_.filterCase = planes_ > colorChannels ? 4 : 1;
  view_.planes = static_cast<int16_t>(planes_);
  view_.documentRows = static_cast<int16_t>(height_);
  view_.documentColumns = static_cast<int16_t>(width_);
  // Input and output rectangles both cover the whole frame, and each side is narrowed to int16_t.
  view_.inRect = {0, 0, static_cast<int16_t>(height_), static_cast<int16_t>(width_)};
  view_.outRect = view_.inRect;
  view_.inData = input_.Base();
  view_.inRowBytes = input_.RowBytes();
  view_.inColumnBytes = input_.ColumnBytes();
  view_.outData = output_.Base();
  view_.outRowBytes = output_.RowBytes();
  view_.outColumnBytes = output_.ColumnBytes();
}

// Only the colour planes are written, so alpha stays as it was. Writing both buffers keeps input
// and output equal.
void TestFrame::SetGray(int32_t x, int32_t y, uint8_t value) {
  const int32_t colors = view_.imageMode == 1 ? 1 : 3;
  for (int32_t k = 0; k < colors; ++k) input_.Pixel(x, y)[k] = output_.Pixel(x, y)[k] = value;
}

void TestFrame::Fill(uint8_t value) {
  FillRect(0, 0, width_, height_, value);
}

// The range is half-open, so x1 and y1 are excluded; FillRect(0, 0, width_, height_) covers every
// pixel exactly once.
void TestFrame::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value) {
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) SetGray(x, y, value);
  }
}

}  // namespace AnalysisTest
