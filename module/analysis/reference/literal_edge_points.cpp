// The edge point search, literally: every tested pixel addressed afresh.
#include <cstdint>

#include "module/analysis/channels.h"
#include "module/analysis/frame_size.h"
#include "module/analysis/host_calls.h"
#include "module/analysis/pixel_access.h"
#include "module/analysis/reference/literal_stages.h"

namespace Project::Reference {
namespace {

// Pulls value into [1, extent-2]: with extent 100, 0 becomes 1 and 150 becomes 98.
int16_t Clamp(int16_t value, int16_t extent) {
  if (value < 1) value = 1;
  if (value >= extent - 1) value = static_cast<int16_t>(extent - 2);
  return value;
}

// A pixel counts when its first channel is at most 50 and, with transparency, the byte after the
// colour channels is at least 10.
bool IsEdge(const FrameView& frame, int16_t channels, int32_t x, int32_t y) {
  const uint8_t* pixel = PixelAt(frame.inData, x, y, frame.inRowBytes, frame.inColumnBytes);
  if (pixel[0] > 50) return false;
  return !HasTransparency(frame) || pixel[channels] >= 10;
}

// Frees both lists and returns false, so every failure path can return it directly.
bool Release(DoubleList& xs, DoubleList& ys) {
  FreeList(xs);
  FreeList(ys);
  return false;
}

}  // namespace

// Four passes over the clamped rectangle record the first matching pixel per row from the left,
// per row from the right, per column from the top and per column from the bottom; each line adds
// at most one point.
bool FindEdgePoints(const FrameView& frame, AnalysisHost& host, Rect search, DoubleList& xs,
                    DoubleList& ys, ProgressCounter& progress) {
  const int16_t width = FrameWidth(frame);
  const int16_t height = FrameHeight(frame);
  const int32_t left = Clamp(search.left, width);
  const int32_t right = Clamp(search.right, width);
  const int32_t top = Clamp(search.top, height);
  const int32_t bottom = Clamp(search.bottom, height);
  if (left >= right - 1 || top >= bottom - 1) return Release(xs, ys);
  // The capacity matches the most the passes can add, two per row and two per column: left 1,
  // right 10, top 1 and bottom 5 give 30.
  const int32_t capacity = 2 * ((right - left + 1) + (bottom - top + 1));
  if (!AllocList(xs, capacity) || !AllocList(ys, capacity)) return Release(xs, ys);

  const int16_t c = ChannelCount(frame.imageMode, 0);
  int32_t count = 0;
  // There is no bounds check here; the capacity above keeps count in range.
  const auto add = [&](int32_t x, int32_t y) {
    xs.data[count] = x;
    ys.data[count] = y;
    ++count;
  };
  for (int32_t y = top; y <= bottom; ++y) {
    if (CancelRequested(host)) return Release(xs, ys);
    TakeProgressStep(progress, host);
    for (int32_t x = left; x <= right - 1; ++x) {
      if (IsEdge(frame, c, x, y)) {
        add(x, y);
        break;
      }
    }
  }
  for (int32_t y = top; y <= bottom; ++y) {
    if (CancelRequested(host)) return Release(xs, ys);
    TakeProgressStep(progress, host);
    for (int32_t x = right; x >= left + 1; --x) {
      if (IsEdge(frame, c, x, y)) {
        add(x, y);
        break;
      }
    }
  }
  for (int32_t x = left; x <= right; ++x) {
    if (CancelRequested(host)) return Release(xs, ys);
    TakeProgressStep(progress, host);
    for (int32_t y = top; y <= bottom - 1; ++y) {
      if (IsEdge(frame, c, x, y)) {
        add(x, y);
        break;
      }
    }
  }
  for (int32_t x = left; x <= right; ++x) {
    if (CancelRequested(host)) return Release(xs, ys);
    TakeProgressStep(progress, host);
    for (int32_t y = bottom; y >= top + 1; --y) {
      if (IsEdge(frame, c, x, y)) {
        add(x, y);
        break;
      }
    }
  }
  // Finding no points is a failure and frees the lists too.
  if (count == 0) return Release(xs, ys);
  xs.count = count;
  ys.count = count;
  return true;
}

}  // namespace Project::Reference
