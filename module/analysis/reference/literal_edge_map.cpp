// The edge map, literally: every channel sum of the Sobel neighbourhood read
// afresh for every map position.
#include <algorithm>
#include <cstdint>

#include "module/analysis/channels.h"
#include "module/analysis/edge_map.h"
#include "module/analysis/host_calls.h"
#include "module/analysis/pixel_access.h"
#include "module/analysis/reference/literal_stages.h"

namespace Project::Reference {
namespace {

// The 16-bit difference wraps when it overflows; a negative result is refused by the size checks.
int32_t Extent(int16_t low, int16_t high) {
  return static_cast<int32_t>(static_cast<int16_t>(high - low));
}

// S(x, y): output buffer's base and row distance, input buffer's column distance.
int32_t S(const FrameView& frame, int16_t channels, int32_t x, int32_t y) {
  const uint8_t* pixel = PixelAt(frame.outData, x, y, frame.outRowBytes, frame.inColumnBytes);
  int32_t sum = 0;
  // The sum ranges from 0 to 255 per channel.
  for (int16_t k = 0; k < channels; ++k) sum += pixel[k];
  return sum;
}

}  // namespace

// Sobel gradients are taken over channel sums read from the output buffer, and the verdict goes to
// the first byte of each input-buffer pixel, so no write feeds a later read.
void BuildEdgeMap(const FrameView& frame, AnalysisHost& host, int32_t threshold,
                  ProgressCounter& progress) {
  const int32_t width = Extent(frame.inRect.left, frame.inRect.right);
  const int32_t height = Extent(frame.inRect.top, frame.inRect.bottom);
  const int32_t outWidth = Extent(frame.outRect.left, frame.outRect.right);
  const int32_t outHeight = Extent(frame.outRect.top, frame.outRect.bottom);
  if (width < 3 || height < 3 || outWidth < 3 || outHeight < 3) return;
  const int32_t usableWidth = std::min(width, outWidth);
  const int32_t usableHeight = std::min(height, outHeight);
  // Needs a usable height of at least 5 rows.
  if (usableHeight - 4 < 1) return;

  const int16_t c = ChannelCount(frame.imageMode, 0);
  // Comparing the squared magnitude with 9 times threshold squared tests a magnitude above 3 times
  // threshold without a root: threshold 10 gives a limit of 900.
  const int32_t limit = 9 * threshold * threshold;
  // Rows run from 1 to usableHeight-4 and columns from 1 to usableWidth-6; cancel and progress are
  // checked once per row.
  for (int32_t y = 1; y <= usableHeight - 4; ++y) {
    if (CancelRequested(host)) return;
    TakeProgressStep(progress, host);
    for (int32_t x = 1; x <= usableWidth - 6; ++x) {
      // gx is the right column minus the left column with the middle row doubled; gy is the lower
      // row minus the upper row with the middle column doubled.
      const int32_t gx =
          (S(frame, c, x + 1, y - 1) + 2 * S(frame, c, x + 1, y) + S(frame, c, x + 1, y + 1)) -
          (S(frame, c, x - 1, y - 1) + 2 * S(frame, c, x - 1, y) + S(frame, c, x - 1, y + 1));
      const int32_t gy =
          (S(frame, c, x - 1, y + 1) + 2 * S(frame, c, x, y + 1) + S(frame, c, x + 1, y + 1)) -
          (S(frame, c, x - 1, y - 1) + 2 * S(frame, c, x, y - 1) + S(frame, c, x + 1, y - 1));
      uint8_t* target = PixelAt(frame.inData, x, y, frame.inRowBytes, frame.inColumnBytes);
      *target = gx * gx + gy * gy > limit ? kEdge : kNoEdge;
    }
  }
}

}  // namespace Project::Reference
