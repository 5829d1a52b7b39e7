// RunAnalysis: the first half (profiles, centre, class, edge map) over the
// whole page, then, unless the page is flat, the outline, angle and box.
#include "module/analysis/driver.h"

#include <algorithm>
#include <cstdint>

#include "module/analysis/angle.h"
#include "module/analysis/box_fit.h"
#include "module/analysis/classification.h"
#include "module/analysis/corner_snap.h"
#include "module/analysis/double_list.h"
#include "module/analysis/edge_map.h"
#include "module/analysis/edge_points.h"
#include "module/analysis/frame_check.h"
#include "module/analysis/frame_size.h"
#include "module/analysis/geometry.h"
#include "module/analysis/host_calls.h"
#include "module/analysis/numeric.h"
#include "module/analysis/profiles.h"
#include "module/analysis/records.h"

namespace Project {
namespace {

// Frames narrower or shorter than this get the empty record before any profile or edge work is
// done.
constexpr int16_t kMinFrameSide = 27;
// The search rectangle starts this far inside each side of the frame.
constexpr int16_t kInset = 9;
constexpr int32_t kAngleBins = 180;
// Confidence written with the corners: 0 for a flat or undecided page, 127 for the whole page, 255
// when the second half finds a box.
constexpr int16_t kNoConfidence = 0;
constexpr int16_t kWholePageConfidence = 127;
constexpr int16_t kFoundConfidence = 255;

// The second half: outline points, angle, upright box, corners turned back
// and rounded into the result. False when a stage fails.
bool FindPhotoCorners(const StageSet& stages, const FrameView& frame, AnalysisHost& host,
                      Rect search, const Rect& image, const PointD& centre,
                      const AnalysisParams& params, ProgressCounter& progress,
                      AnalysisResult& result) {
  DoubleList xs;
  DoubleList ys;
  // `search` is a copy, so this clip does not change the caller's rectangle.
  ClipRect(search, image);
  if (!stages.findEdgePoints(frame, host, search, xs, ys, progress)) return false;
  if (!stages.estimateAngle(xs, ys, kAngleBins, result.angle)) return false;
  StraightenPoints(xs, ys, result.angle, centre);
  BoxCorners box;
  if (!stages.fitBox(xs, ys, box, params)) return false;
  GrowQuad(box, -1.0, -1.0);
  // The angle is in degrees and is converted to radians for the rotation.
  for (PointD& corner : box) RotatePoint(corner, result.angle * kRadiansPerDegree, centre);
  RoundCorners(box, result.corners);
  result.confidence = kFoundConfidence;
  return true;
}

}  // namespace

AnalysisParams MakeAnalysisParams(int16_t width, int16_t height) {
  AnalysisParams params;
  // Example: a 400 x 300 frame gives trunc(300 x 0.15) = 45.
  params.minCount = TruncToInt32(static_cast<double>(std::min(width, height)) * 0.15);
  return params;
}

const StageSet& ModuleStages() {
  // The stages are listed in the order the run calls them; RunAnalysisWith accepts any other set
  // in the same shape.
  static constexpr StageSet kStages{ComputeProfiles, BuildEdgeMap, FindEdgePoints, EstimateAngle,
                                    FitBox};
  return kStages;
}

void RunAnalysis(const FrameView& frame, AnalysisHost& host, AnalysisResult& result) {
  RunAnalysisWith(ModuleStages(), frame, host, result);
}

void RunAnalysisWith(const StageSet& stages, const FrameView& frame, AnalysisHost& host,
                     AnalysisResult& result) {
  const int16_t width = FrameWidth(frame);
  const int16_t height = FrameHeight(frame);
  // The parameters come before the size check and are unused when the check fails.
  const AnalysisParams params = MakeAnalysisParams(width, height);
  if (width < kMinFrameSide || height < kMinFrameSide) {
    host.WriteEmptyFringeRecord();
    return;
  }
  if (CheckFrame(frame) != FrameProblem::kNone) {
    host.WriteEmptyFringeRecord();
    return;
  }

  ProgressCounter progress;
  // Example: a 100 x 80 frame gives 2 x (100 + 160) - 33 = 487 steps.
  progress.total = 2 * (width + 2 * height) - 33;
  TakeProgressStep(progress, host);

  const Rect image{0, 0, frame.documentRows, frame.documentColumns};
  // For a 100 x 80 frame the far sides are 71 (height - 9) and 91 (width - 9), before clipping to
  // the document.
  Rect search{kInset, kInset, static_cast<int16_t>(height - kInset),
              static_cast<int16_t>(width - kInset)};
  ClipRect(search, image);
  TakeProgressStep(progress, host);

  DoubleList columns;
  DoubleList rows;
  if (!AllocList(columns, width) || !AllocList(rows, height)) {
    host.WriteEmptyFringeRecord();
    return;
  }
  TakeProgressStep(progress, host);

  // One profile entry per column and one per row; both feed the centre and the class.
  stages.computeProfiles(frame, host, columns, rows, progress);
  TakeProgressStep(progress, host);
  const PointD centre{ProfileCentroid(columns), ProfileCentroid(rows)};
  const PositionClass position = ClassifyPosition(columns, rows, params.flatnessThreshold);
  TakeProgressStep(progress, host);
  // This must run before the second half, because the edge point search reads the map from the
  // input buffer.
  stages.buildEdgeMap(frame, host, params.edgeThreshold, progress);
  TakeProgressStep(progress, host);

  // Only kFlat skips the second half. In every other case a successful search overwrites these
  // corners and the confidence, and a failed search writes the empty record instead.
  switch (position) {
    case kUndecided:
    case kFlat:
      FullImageCorners(result.corners, image);
      result.confidence = kNoConfidence;
      break;
    case kFull:
      FullImageCorners(result.corners, image);
      result.confidence = kWholePageConfidence;
      break;
    case kTouching:
    case kInside:
      break;
  }
  if (position != kFlat &&
      !FindPhotoCorners(stages, frame, host, search, image, centre, params, progress, result)) {
    host.WriteEmptyFringeRecord();
    return;
  }

  SnapCorners(result.corners, image);
  // The corners are relative to the frame until this shift by the input rectangle's left and top.
  OffsetCorners(result.corners, frame.inRect.left, frame.inRect.top);
  host.WriteFringeRecord(result.corners, result.confidence);
  TakeProgressStep(progress, host);
}

}  // namespace Project
