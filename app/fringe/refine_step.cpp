// The module behind the refinement library's detector interface, and the
// library's result turned into the tool's.
#include "app/fringe/refine_step.h"

#include <chrono>
#include <cmath>
#include <future>
#include <system_error>

#include "app/fringe/module_answers.h"
#include "pageanalysis/geometry.h"
#include "pageanalysis/pipeline.h"
#include "pageanalysis/print_finder.h"
#include "pageanalysis/side_by_side.h"
#include "pageanalysis/stopwatch.h"
#include "standin/detect.h"

namespace Tool {
namespace {

// Runs the module on the page or a prepared copy of it.
class ToolDetector : public PageAnalysis::Detector {
 public:
  // Holds a reference only, so the PhotoDetector must outlive this object; it lives inside
  // FindPhotosOnPage.
  explicit ToolDetector(PhotoDetector& detector) : detector_(detector) {}

  // Rewraps the library's page as the host's view over the same pixels, without a copy; alpha is
  // inferred when a pixel holds more bytes than colour channels, e.g. 4 bytes with 3 channels.
  PageAnalysis::ModuleAnswer Detect(const PageAnalysis::PageImage& page,
                                    const std::optional<PageAnalysis::FilterRect>& rect) override {
    Standin::PageView view;
    view.width = page.width;
    view.height = page.height;
    view.channels = page.channels;
    view.alpha = page.pixelBytes > page.channels;
    view.pixels = page.pixels;
    view.rowBytes = page.rowBytes;
    return detector_.DetectPixels(view, rect);
  }

 private:
  PhotoDetector& detector_;
};

std::array<OutlinePoint, 4> PointsOf(const PageAnalysis::Quad& q) {
  std::array<OutlinePoint, 4> points{};
  for (size_t k = 0; k < 4; ++k) points[k] = {q[k].x, q[k].y};
  return points;
}

// The pixel size counts the alpha byte when the page carries one, which ToolDetector::Detect reads
// back as alpha.
PageAnalysis::PageImage ViewOf(const DecodedPage& page) {
  return {page.width,    page.height,    page.channels, page.channels + (page.alpha ? 1 : 0),
          page.Pixels(), page.RowBytes()};
}

// found is true for every refinement status except kNoPhoto; the prepared fields stay at their
// defaults unless the pipeline ran the module on a prepared copy.
RefinedAnswer AnswerOf(const PageAnalysis::PipelineResult& result) {
  const PageAnalysis::Refinement& f = result.refined;
  RefinedAnswer r;
  r.present = true;
  r.status = std::string(PageAnalysis::StatusName(f.status));
  r.reason = f.reason;
  r.found = f.status != PageAnalysis::RefineStatus::kNoPhoto;
  r.outline = PointsOf(f.outline);
  r.angle = f.angle;
  for (size_t k = 0; k < 4; ++k) {
    const PageAnalysis::SideResult& s = f.sides[k];
    r.sides[k] = {std::string(PageAnalysis::StatusName(s.status)),
                  s.rms,
                  s.support,
                  s.contrast,
                  s.band,
                  s.margin,
                  s.note};
  }
  r.margin = f.margin;
  r.picture = PointsOf(f.picture);
  for (const PageAnalysis::Preparation& p : result.preparations)
    r.preparations.push_back({p.kind, p.detail});
  r.filterRect = result.filterRect;
  if (result.prepared) {
    r.preparedConfidence = result.prepared->confidence;
    r.preparedFound = result.prepared->FoundPhoto();
    r.preparedAngle = result.prepared->angle;
    r.preparedCorners = PublishedCorners(*result.prepared);
  }
  r.prepareMs = result.prepareSeconds * 1e3;
  r.refineMs = result.refineSeconds * 1e3;
  return r;
}

// Each print's refinement is wrapped in an otherwise empty pipeline result so that AnswerOf can be
// reused, leaving its preparations empty and its times zero. For a page of one photo the print's
// filter rectangle is dropped, since the module read the whole page.
PagePhoto PhotoOf(const PageAnalysis::FoundPrint& print, bool wholePage) {
  PageAnalysis::PipelineResult alone;
  alone.refined = print.refined;
  PagePhoto photo;
  photo.refined = AnswerOf(alone);
  photo.module = ToPrintAnswer(
      print.module, wholePage ? std::nullopt : std::optional<PageAnalysis::FilterRect>(print.rect));
  photo.overlapping = print.overlapping;
  return photo;
}

}  // namespace

void FindPhotosOnPage(PhotoDetector& detector, const DecodedPage& page,
                      const PageSettings& settings, PageResult& result) {
  const bool downscaled = PhotoDetector::Downscales(page, settings.maxSide);
  PageAnalysis::FinderOptions options;
  // Preparation works on the full page's pixels, so it is switched off when detection runs on a
  // downscaled copy.
  options.pipeline.prepare = settings.refine && !downscaled;
  options.pipeline.refine = settings.refine;
  // A page detected on a downscaled copy keeps the one-photo answer: the
  // prints' own module runs would need the full page.
  options.single = settings.single || downscaled;
  // Writes the module's answer and its time into result as it runs; it is called once, either on a
  // worker thread or inline below.
  const auto detectWhole = [&] {
    const auto start = std::chrono::steady_clock::now();
    result.answer = detector.Detect(page, settings.maxSide);
    result.times.detectMs = PageAnalysis::SecondsSince(start) * 1e3;
    return ToAnalysis(result.answer);
  };
  ToolDetector tool(detector);
  PageAnalysis::PagePrints prints;
  std::future<PageAnalysis::ModuleAnswer> whole;
  if (!options.single && PageAnalysis::PageThreads() > 1) {
    // The module reads the whole page on a thread of its own while this one
    // surveys the page for prints; neither writes to the page.
    try {
      whole = std::async(std::launch::async, detectWhole);
    } catch (const std::system_error&) {
      // No thread to be had: the module runs first, as it would alone.
    }
  }
  // With the worker, FindPrints gets a getter that waits for the answer, and a PageError thrown by
  // Detect on the worker is rethrown by whole.get() inside FindPrints; without it, the answer is
  // computed before the search starts.
  if (whole.valid()) {
    prints = PageAnalysis::FindPrints(
        tool, ViewOf(page), [&whole] { return whole.get(); }, options);
  } else {
    prints = PageAnalysis::FindPrints(tool, ViewOf(page), detectWhole(), options);
  }
  result.photos.clear();
  for (const PageAnalysis::FoundPrint& print : prints.prints)
    result.photos.push_back(PhotoOf(print, !prints.several));
  // One photo: the whole-page pipeline's record. Several: the first print's record, or an empty
  // one when the list is empty.
  result.refined = prints.several ? RefinedAnswer{} : AnswerOf(prints.whole);
  if (prints.several && !result.photos.empty()) result.refined = result.photos.front().refined;
  // present and the times are set whichever record was chosen, so they always describe the refine
  // setting and the whole-page run plus the print search.
  result.refined.present = settings.refine;
  result.refined.prepareMs = (prints.whole.prepareSeconds + prints.findSeconds) * 1e3;
  result.refined.refineMs = prints.whole.refineSeconds * 1e3;
  result.status = result.photos.empty() ? PageStatus::kNotFound : PageStatus::kFound;
}

// picture selects the picture inside a white margin instead of the paper's edge.
PhotoOutline OutlineFromRefined(const RefinedAnswer& refined, bool picture) {
  const auto& points = picture ? refined.picture : refined.outline;
  PageAnalysis::Quad q{};
  for (size_t k = 0; k < 4; ++k) q[k] = {points[k].x, points[k].y};
  // The outline runs between pixels; the tool's corners are the outermost
  // pixels themselves, half a pixel in from every side.
  if (auto sides = PageAnalysis::SidesOf(q)) {
    for (auto& side : *sides) {
      const PageAnalysis::Vec2 inward{-side.direction.y, side.direction.x};
      side.point = side.point + inward * 0.5;
    }
    if (auto inset = PageAnalysis::CornersOf(*sides)) q = *inset;
  }
  PhotoOutline outline;
  for (size_t k = 0; k < 4; ++k)
    outline.corners[k] = {static_cast<int32_t>(std::lround(q[k].x)),
                          static_cast<int32_t>(std::lround(q[k].y))};
  // The inset leaves the sides' directions as they were, so the refined angle still holds.
  outline.angle = refined.angle;
  return outline;
}

}  // namespace Tool
