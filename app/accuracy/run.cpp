// Scoring one page.
#include "app/accuracy/run.h"

#include <algorithm>
#include <chrono>

namespace Accuracy {

Answer RawAnswerOf(const Refine::ModuleAnswer& answer) {
  Answer a;
  a.photo = answer.FoundPhoto();
  for (size_t k = 0; k < 4; ++k)
    a.corners[k] = {answer.corners[k].x + 0.5, answer.corners[k].y + 0.5};
  a.angle = answer.angle;
  return a;
}

Answer RefinedAnswerOf(const Refine::Refinement& refined) {
  Answer a;
  a.photo = refined.status != Refine::RefineStatus::kNoPhoto;
  for (size_t k = 0; k < 4; ++k)
    a.corners[k] = {refined.outline[k].x + 0.5, refined.outline[k].y + 0.5};
  a.angle = refined.angle;
  return a;
}

namespace {

Refine::PipelineResult DetectIn(Refine::Detector& detector, const Refine::PageImage& page,
                                const Refine::FilterRect& rect, Refine::PipelineOptions options) {
  const auto start = std::chrono::steady_clock::now();
  const Refine::ModuleAnswer raw = detector.Detect(page, rect);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  options.prepare = false;
  options.refinement.area =
      Refine::SampleArea{static_cast<double>(rect[1]), static_cast<double>(rect[0]),
                         static_cast<double>(rect[3] - 1), static_cast<double>(rect[2] - 1)};
  Refine::PipelineResult result = Refine::RefineDetection(detector, page, raw, options);
  result.detectSeconds += seconds.count();
  return result;
}

}  // namespace

PageOutcome RunCase(Refine::Detector& detector, const PageCase& c,
                    const Refine::PipelineOptions& options) {
  PageOutcome o = RunPage(detector, c.page.View(), c.truth, std::nullopt, options);
  o.name = c.name;
  return o;
}

PageOutcome RunPage(Refine::Detector& detector, const Refine::PageImage& page, const Truth& truth,
                    const std::optional<Refine::FilterRect>& rect,
                    const Refine::PipelineOptions& options) {
  const Refine::PipelineResult result = rect ? DetectIn(detector, page, *rect, options)
                                             : Refine::DetectAndRefine(detector, page, options);
  PageOutcome o;
  o.kind = truth.kind;
  o.rawAnswer = RawAnswerOf(result.raw);
  o.refinedAnswer = RefinedAnswerOf(result.refined);
  o.raw = ScoreAnswer(truth, o.rawAnswer);
  o.refined = ScoreAnswer(truth, o.refinedAnswer);
  o.margin = result.refined.margin;
  if (truth.picture && o.refinedAnswer.photo) {
    double worst = 0.0;
    for (size_t k = 0; k < 4; ++k)
      worst = std::max(worst, Refine::Distance((*truth.picture)[k],
                                               result.refined.picture[k] + Refine::Vec2{0.5, 0.5}));
    o.pictureError = worst;
  }
  o.status = std::string(Refine::StatusName(result.refined.status));
  for (size_t k = 0; k < 4; ++k) {
    const Refine::SideResult& side = result.refined.sides[k];
    o.sides[k] = std::string(Refine::StatusName(side.status)) + ": " + side.note;
  }
  for (const auto& p : result.preparations) o.preparations.push_back(p.kind);
  o.detectMs = result.detectSeconds * 1e3;
  o.prepareMs = result.prepareSeconds * 1e3;
  o.refineMs = result.refineSeconds * 1e3;
  return o;
}

}  // namespace Accuracy
