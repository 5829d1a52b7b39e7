// Scoring one page.
#include "app/accuracy/run.h"

#include <algorithm>
#include <chrono>

namespace Accuracy {

// Shifts each module corner by half a pixel into the truth's frame, so a corner at index (99, 49)
// is scored as (99.5, 49.5).
Answer RawAnswerOf(const PageAnalysis::ModuleAnswer& answer) {
  Answer a;
  a.photo = answer.FoundPhoto();
  for (size_t k = 0; k < 4; ++k)
    a.corners[k] = {answer.corners[k].x + 0.5, answer.corners[k].y + 0.5};
  a.angle = answer.angle;
  return a;
}

Answer RefinedAnswerOf(const PageAnalysis::Refinement& refined) {
  Answer a;
  // Every status but kNoPhoto counts as a reported photo.
  a.photo = refined.status != PageAnalysis::RefineStatus::kNoPhoto;
  for (size_t k = 0; k < 4; ++k)
    a.corners[k] = {refined.outline[k].x + 0.5, refined.outline[k].y + 0.5};
  a.angle = refined.angle;
  return a;
}

namespace {

// Times only the module's Detect call, then refines that answer with preparation off and sampling
// confined to the rectangle.
PageAnalysis::PipelineResult DetectIn(PageAnalysis::Detector& detector,
                                      const PageAnalysis::PageImage& page,
                                      const PageAnalysis::FilterRect& rect,
                                      PageAnalysis::PipelineOptions options) {
  const auto start = std::chrono::steady_clock::now();
  const PageAnalysis::ModuleAnswer raw = detector.Detect(page, rect);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // The options are a copy, so turning preparation off and setting the area does not reach the
  // caller.
  options.prepare = false;
  // The rectangle's top, left, bottom, right become left, top, last column, last row: {61, 161,
  // 1641, 1241} gives the area (161, 61, 1240, 1640).
  options.refinement.area =
      PageAnalysis::SampleArea{static_cast<double>(rect[1]), static_cast<double>(rect[0]),
                               static_cast<double>(rect[3] - 1), static_cast<double>(rect[2] - 1)};
  PageAnalysis::PipelineResult result = PageAnalysis::RefineDetection(detector, page, raw, options);
  // Added on top of whatever time RefineDetection already recorded for detection.
  result.detectSeconds += seconds.count();
  return result;
}

}  // namespace

PageOutcome RunCase(PageAnalysis::Detector& detector, const PageCase& c,
                    const PageAnalysis::PipelineOptions& options) {
  PageOutcome o = RunPage(detector, c.page.View(), c.truth, std::nullopt, options);
  o.name = c.name;
  return o;
}

PageOutcome RunPage(PageAnalysis::Detector& detector, const PageAnalysis::PageImage& page,
                    const Truth& truth, const std::optional<PageAnalysis::FilterRect>& rect,
                    const PageAnalysis::PipelineOptions& options) {
  // Without a rectangle DetectAndRefine runs detection, preparation and refinement on the whole
  // page itself.
  const PageAnalysis::PipelineResult result =
      rect ? DetectIn(detector, page, *rect, options)
           : PageAnalysis::DetectAndRefine(detector, page, options);
  PageOutcome o;
  o.kind = truth.kind;
  o.rawAnswer = RawAnswerOf(result.raw);
  o.refinedAnswer = RefinedAnswerOf(result.refined);
  o.raw = ScoreAnswer(truth, o.rawAnswer);
  o.refined = ScoreAnswer(truth, o.refinedAnswer);
  o.bordered = truth.picture.has_value();
  o.margin = result.refined.margin;
  // Set only when the truth has a picture and refinement reported a photo; otherwise pictureError
  // stays empty.
  if (truth.picture && o.refinedAnswer.photo) {
    double worst = 0.0;
    for (size_t k = 0; k < 4; ++k)
      worst = std::max(
          worst, PageAnalysis::Distance((*truth.picture)[k],
                                        result.refined.picture[k] + PageAnalysis::Vec2{0.5, 0.5}));
    o.pictureError = worst;
  }
  o.status = std::string(PageAnalysis::StatusName(result.refined.status));
  for (size_t k = 0; k < 4; ++k) {
    const PageAnalysis::SideResult& side = result.refined.sides[k];
    o.sides[k] = std::string(PageAnalysis::StatusName(side.status)) + ": " + side.note;
  }
  for (const auto& p : result.preparations) o.preparations.push_back(p.kind);
  // The pipeline reports seconds; outcomes hold milliseconds.
  o.detectMs = result.detectSeconds * 1e3;
  o.prepareMs = result.prepareSeconds * 1e3;
  o.refineMs = result.refineSeconds * 1e3;
  return o;
}

}  // namespace Accuracy
