// Test support: in-memory frames laid out like a host's buffers (padded rows,
// bottom-up rows, wide pixels).
#pragma once

#include <cstdint>
#include <vector>

#include "module/analysis/frame.h"
#include "synth/page_generator.h"

namespace AnalysisTest {

struct Layout {
  int32_t rowPadding = 0;    // bytes after each row
  int32_t pixelPadding = 0;  // bytes after each pixel's planes
  bool bottomUp = false;     // negative row distance, last row first in memory
};

// One host buffer holding width x height pixels of `planes` bytes each.
class Buffer {
 public:
  Buffer(int32_t width, int32_t height, int32_t planes, const Layout& layout, uint8_t fill = 255);

  uint8_t* Pixel(int32_t x, int32_t y);
  const uint8_t* Pixel(int32_t x, int32_t y) const;
  uint8_t* Base() { return base_; }
  int32_t RowBytes() const { return rowBytes_; }
  int32_t ColumnBytes() const { return columnBytes_; }
  const std::vector<uint8_t>& Storage() const { return storage_; }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* base_ = nullptr;
  int32_t rowBytes_ = 0;
  int32_t columnBytes_ = 0;
};

// An input and an output buffer holding the same pixels, and the FrameView
// over them, as a host delivers a frame after advance state.
class TestFrame {
 public:
  // colorChannels 1 (image mode 1) or 3 (image mode 3); alpha adds a plane.
  TestFrame(int32_t width, int32_t height, int32_t colorChannels, bool alpha = false,
            const Layout& layout = {});
  // A frame holding a synthetic page.
  explicit TestFrame(const Synth::Page& page, const Layout& layout = {});

  // Sets every colour channel of pixel (x, y) to value in both buffers.
  void SetGray(int32_t x, int32_t y, uint8_t value);
  void Fill(uint8_t value);
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value);

  Buffer& Input() { return input_; }
  Buffer& Output() { return output_; }
  Project::FrameView& View() { return view_; }
  int32_t Planes() const { return planes_; }

 private:
  void MakeView(int32_t colorChannels);

  int32_t width_;
  int32_t height_;
  int32_t planes_;
  Buffer input_;
  Buffer output_;
  Project::FrameView view_;
};

}  // namespace AnalysisTest
