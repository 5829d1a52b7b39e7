// CheckFrame: channel count, buffers, rectangles, distances, planes, overlap.
#include "module/analysis/frame_check.h"

#include <cstdint>
#include <cstdlib>

#include "module/analysis/buffer_span.h"
#include "module/analysis/channels.h"
#include "module/analysis/frame_size.h"

namespace Project {
namespace {

// Largest side the 16-bit FrameWidth and FrameHeight can hold; a wider side would wrap in the
// stages.
constexpr int32_t kLargestSide = 32767;

// The row distance is compared by size in 64 bits, so a bottom-up buffer's negative distance
// counts like a positive one. For example, with a width of 100 and a column distance of 4, a
// distance of -400 passes and -399 fails.
bool RowsTooShort(int32_t rowBytes, int32_t columnBytes, int32_t width) {
  return std::llabs(static_cast<int64_t>(rowBytes)) < static_cast<int64_t>(width) * columnBytes;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

// The tests run in the enum's order and return the first problem found, so a later test can rely
// on what the earlier ones ruled out, such as a positive width before the row tests.
FrameProblem CheckFrame(const FrameView& frame) {
  const int16_t channels = ChannelCount(frame.imageMode, 0);
  if (channels <= 0) return FrameProblem::kNoChannels;
  if (frame.inData == nullptr) return FrameProblem::kNoInputBuffer;
  if (frame.outData == nullptr) return FrameProblem::kNoOutputBuffer;

  // The sides are taken in 32 bits. A rectangle from -32768 to 32767 then gives 65535 and is
  // caught by the size test instead of wrapping to -1.
  const int32_t width = int32_t{frame.inRect.right} - frame.inRect.left;
  const int32_t height = int32_t{frame.inRect.bottom} - frame.inRect.top;
  if (width <= 0 || height <= 0) return FrameProblem::kEmptyRectangle;
  if (width > kLargestSide || height > kLargestSide) return FrameProblem::kOversizedRectangle;

  // Bytes read per pixel: the colour channels, plus the transparency byte in filter cases 4 and 5,
  // so RGB with transparency gives 4.
  const int32_t pixelBytes = channels + (HasTransparency(frame) ? 1 : 0);
  if (RowsTooShort(frame.inRowBytes, frame.inColumnBytes, width)) {
    return FrameProblem::kShortInputRows;
  }
  if (frame.inColumnBytes < pixelBytes) return FrameProblem::kNarrowInputPixels;
  if (frame.planes < pixelBytes) return FrameProblem::kTooFewPlanes;
  // Output pixels are read at the input's positions, so the rectangle and column distance must
  // match. Only the row distance may differ, as long as it covers a row.
  if (frame.outColumnBytes != frame.inColumnBytes || !SameRect(frame.outRect, frame.inRect)) {
    return FrameProblem::kOutputLayoutDiffers;
  }
  if (RowsTooShort(frame.outRowBytes, frame.outColumnBytes, width)) {
    return FrameProblem::kShortOutputRows;
  }

  // pixelBytes sets how far the last pixel of each span reaches. Overlap would let the edge map
  // written into the input's plane 0 change bytes read from the output.
  const ByteSpan in =
      BufferSpan(frame.inData, frame.inRowBytes, frame.inColumnBytes, width, height, pixelBytes);
  const ByteSpan out =
      BufferSpan(frame.outData, frame.outRowBytes, frame.outColumnBytes, width, height, pixelBytes);
  if (Overlap(in, out)) return FrameProblem::kBuffersOverlap;
  return FrameProblem::kNone;
}

const char* DescribeFrameProblem(FrameProblem problem) {
  switch (problem) {
    case FrameProblem::kNone:
      return "usable frame";
    case FrameProblem::kNoChannels:
      return "the image mode has no channel count";
    case FrameProblem::kNoInputBuffer:
      return "the host delivered no input buffer";
    case FrameProblem::kNoOutputBuffer:
      return "the host delivered no output buffer";
    case FrameProblem::kEmptyRectangle:
      return "the input rectangle is empty or reversed";
    case FrameProblem::kOversizedRectangle:
      return "a side of the input rectangle exceeds 32767 pixels";
    case FrameProblem::kShortInputRows:
      return "the input row distance is shorter than a row of pixels";
    case FrameProblem::kNarrowInputPixels:
      return "the input column distance is smaller than a pixel";
    case FrameProblem::kTooFewPlanes:
      return "the host delivered fewer planes than the pixels need";
    case FrameProblem::kOutputLayoutDiffers:
      return "the output rectangle or column distance differs from the input's";
    case FrameProblem::kShortOutputRows:
      return "the output row distance is shorter than a row of pixels";
    case FrameProblem::kBuffersOverlap:
      return "the input and output buffers overlap";
  }
  // Reached only for a value that names no enumerator.
  return "unknown frame problem";
}

}  // namespace Project
