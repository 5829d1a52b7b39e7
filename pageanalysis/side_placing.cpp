// Profiles across a side, edge positions along it, robust lines.
#include "pageanalysis/side_placing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "pageanalysis/edge_locate.h"
#include "pageanalysis/line_fit.h"
#include "pageanalysis/profile_strip.h"

namespace PageAnalysis {
namespace {

// Degrees-to-radians factor; MeasureSide uses it to turn the largest allowed turn angle into a
// slope limit.
constexpr double kDegree = std::numbers::pi / 180.0;

// Where the page's own edge lies beyond a side, as a line.
Line PageEdgeLine(const SampleArea& area, const SideFrame& frame) {
  const Vec2 n = frame.outward;
  // The outward direction's larger component picks the axis, and an exact tie picks the vertical
  // line. For example, outward (0.2, -0.9) gives a horizontal line at area.top - 0.5, half a pixel
  // beyond the sampled area.
  if (std::abs(n.x) >= std::abs(n.y)) {
    const double x = n.x > 0.0 ? area.right + 0.5 : area.left - 0.5;
    return Line{{x, 0.0}, {0.0, 1.0}};
  }
  const double y = n.y > 0.0 ? area.bottom + 0.5 : area.top - 0.5;
  return Line{{0.0, y}, {1.0, 0.0}};
}

int FineLines(double length, const RefineTuning& tuning) {
  // One position per fineSpacing along the side, clamped. For example, a length of 600 with a
  // spacing of 4 gives 150 before clamping.
  return std::clamp(static_cast<int>(length / tuning.fineSpacing), tuning.fineLinesMin,
                    tuning.fineLinesMax);
}

// The line fitted to single positions when they agree well enough with each
// other and with the typical profile; else the profile's own step if clear.
void FitSide(const std::vector<FitSample>& samples, int fineLines, SideWork& work,
             const RefineTuning& tuning) {
  const SideReading& reading = work.reading;
  SideResult& result = work.result;
  const LineFitResult fit = FitLineRobust(samples);
  // The reading's offset holds at tCentre, so this moves it to t = 0, where fit.offset also
  // applies. For example, offset 10, slope 0.01 and tCentre 200 give 8.
  const double coarseOffset = reading.offset - reading.slope * reading.tCentre;
  const double midT = 0.5 * work.frame.length;
  if (fit.ok) {
    // The share is taken of the positions asked for, not the samples returned, so positions where
    // no edge was found count against support.
    const double support = static_cast<double>(fit.inliers) / fineLines;
    // Both lines are compared at the side's middle, where a slope difference moves them least.
    const double apart =
        std::abs((fit.offset + fit.slope * midT) - (coarseOffset + reading.slope * midT));
    if (support >= tuning.fitMinSupport && fit.rms <= tuning.fitMaxRms &&
        apart <= tuning.fitMaxApart && std::abs(fit.slope) < tuning.fitMaxSlope) {
      result.status = SideStatus::kRefined;
      result.line = LineInFrame(work.frame, fit.offset, fit.slope);
      result.rms = fit.rms;
      result.support = support;
      result.shift = fit.offset + fit.slope * midT;
    }
  }
  // A status still at kKept means the fit above was not accepted, so the profile's own step is
  // used only if it is steep enough.
  if (result.status == SideStatus::kKept && reading.gradient >= tuning.coarseMinGradient) {
    // Too few single positions agree, but the typical profile shows the step clearly.
    result.status = SideStatus::kCoarse;
    result.line = LineInFrame(work.frame, coarseOffset, reading.slope);
    // The rejected fit's support and rms are still recorded, or zero when there was no fit.
    result.support = fit.ok ? static_cast<double>(fit.inliers) / fineLines : 0.0;
    result.rms = fit.ok ? fit.rms : 0.0;
    result.shift = coarseOffset + reading.slope * midT;
  }
}

// The margin's inner edge: where the reading saw it, refitted when enough
// single positions agree.
void PlaceInner(const GraySampler& sampler, const SampleArea& area, const LocateRequest& outer,
                const std::vector<double>& tFine, int fineLines, double lineNoise, SideWork& work,
                const RefineTuning& tuning) {
  const SideReading& reading = work.reading;
  // Moved to t = 0 in the same way as coarseOffset in FitSide.
  const double innerOffset = reading.innerOffset - reading.slope * reading.tCentre;
  // The reading's inner line stands even when the refit below is rejected.
  work.innerFound = true;
  work.inner = LineInFrame(work.frame, innerOffset, reading.slope);
  // Slope, tCentre and smear carry over from the outer request, so the new offset still applies at
  // tCentre.
  LocateRequest request = outer;
  request.offset = reading.innerOffset;
  request.polarity = reading.innerPolarity;
  request.window = tuning.edgeWindow;
  // Unlike the outer edge, there is no share of the reading's gradient here: the inner step's
  // strength was not measured.
  request.minGradient = std::max(tuning.edgeGradientMin, tuning.edgeNoiseFactor * lineNoise);
  const auto samples = LocateEdges(sampler, area, work.frame, tFine, request);
  const LineFitResult fit = FitLineRobust(samples);
  if (fit.ok && static_cast<double>(fit.inliers) / fineLines >= tuning.fitMinSupport &&
      fit.rms <= tuning.fitMaxRms)
    work.inner = LineInFrame(work.frame, fit.offset, fit.slope);
}

}  // namespace

int SmearFor(double noise, const RefineTuning& tuning) {
  // Averaging n lines divides noise by sqrt(n), so this many lines brings noise near the target.
  // For example, noise at three times the target gives 9.
  const double lines = (noise / tuning.smearNoiseTarget) * (noise / tuning.smearNoiseTarget);
  const int n = std::clamp(static_cast<int>(std::lround(lines)), 1, tuning.smearMax);
  // Forces an odd count, so 4 becomes 5 and 9 stays 9. An even smearMax can therefore be exceeded
  // by one.
  return n | 1;
}

AlignedProfile MeasureSide(const GraySampler& sampler, const SampleArea& area, const SideWork& work,
                           double sFrom, double sTo, const RefineTuning& tuning) {
  const double length = work.frame.length;
  const int lines = std::clamp(static_cast<int>(length / tuning.profileSpacing),
                               tuning.profileLinesMin, tuning.profileLinesMax);
  // Profile lines avoid `trim` at each end of the side.
  const auto t = SpreadPositions(work.trim, length - work.trim, lines);
  // Unit steps from sFrom. For example, sFrom -20 and sTo 15.5 give floor(35.5) + 1 = 36 samples,
  // covering -20 to 15.
  const int width = static_cast<int>(std::floor(sTo - sFrom)) + 1;
  const ProfileStrip strip = SampleStrip(sampler, area, work.frame, t, sFrom, 1.0, width);
  return AlignProfiles(strip, std::tan(tuning.maxTurnDegrees * kDegree));
}

void PlaceSide(const GraySampler& sampler, const SampleArea& area, SideWork& work,
               const RefineTuning& tuning) {
  const SideFrame& frame = work.frame;
  const SideReading& reading = work.reading;
  SideResult& result = work.result;
  // These fields are copied before the found check, so even an unplaced side carries its note and
  // flags.
  result.note = reading.note;
  result.band = reading.band;
  result.margin = reading.margin;
  result.contrast = reading.contrast;
  if (!reading.found) return;

  // Paper running off the page gets the sampled area's bound as its line, with no fitting along
  // it.
  if (reading.pageEdge) {
    result.status = SideStatus::kPageEdge;
    result.line = PageEdgeLine(area, frame);
    result.shift = reading.offset;
    return;
  }

  // Every position along the side: the step the reading chose, in a window
  // narrow enough to keep the shadow band's other side out.
  LocateRequest request;
  request.offset = reading.offset;
  request.slope = reading.slope;
  request.tCentre = reading.tCentre;
  request.polarity = reading.polarity;
  // Beside a shadow band, the window is a share of the band's width, kept between bandWindowMin
  // and the usual window.
  request.window = reading.band ? std::clamp(tuning.bandWindowShare * reading.bandWidth,
                                             tuning.bandWindowMin, tuning.edgeWindow)
                                : tuning.edgeWindow;
  request.smear = SmearFor(reading.noise, tuning);
  // Noise of one located position after smearing request.smear lines.
  const double lineNoise = reading.noise / std::sqrt(static_cast<double>(request.smear));
  // The strictest of three floors applies: a fixed minimum, a noise multiple, and a share of the
  // step the reading saw.
  request.minGradient = std::max({tuning.edgeGradientMin, tuning.edgeNoiseFactor * lineNoise,
                                  tuning.edgeGradientShare * reading.gradient});
  const int fineLines = FineLines(frame.length, tuning);
  const auto tFine = SpreadPositions(work.trim, frame.length - work.trim, fineLines);
  const auto samples = LocateEdges(sampler, area, frame, tFine, request);
  FitSide(samples, fineLines, work, tuning);
  // The inner search reuses this request, so it keeps the outer edge's smear and slope.
  if (reading.margin) PlaceInner(sampler, area, request, tFine, fineLines, lineNoise, work, tuning);
}

std::optional<Line> FindInnerEdge(const GraySampler& sampler, const SampleArea& area,
                                  const SideWork& work, double width, const RefineTuning& tuning) {
  const SideReading& r = work.reading;
  LocateRequest request;
  // Starts `width` toward smaller s from the outer edge, which is the side `width` inside the
  // paper's edge.
  request.offset = r.offset - width;
  request.slope = r.slope;
  request.tCentre = r.tCentre;
  request.polarity = 1;  // the picture is darker than its white margin
  // A wider search window for wider expected margins, never narrower than the usual edge window.
  request.window = std::max(tuning.edgeWindow, tuning.innerWindowShare * width);
  request.smear = SmearFor(r.noise, tuning);
  request.minGradient =
      std::max(tuning.edgeGradientMin,
               tuning.edgeNoiseFactor * r.noise / std::sqrt(static_cast<double>(request.smear)));
  const int lines = FineLines(work.frame.length, tuning);
  const auto t = SpreadPositions(work.trim, work.frame.length - work.trim, lines);
  const LineFitResult fit = FitLineRobust(LocateEdges(sampler, area, work.frame, t, request));
  // Uses the same acceptance as PlaceInner's refit, but here a rejected fit yields no line at all.
  if (!fit.ok || static_cast<double>(fit.inliers) / lines < tuning.fitMinSupport ||
      fit.rms > tuning.fitMaxRms)
    return std::nullopt;
  return LineInFrame(work.frame, fit.offset, fit.slope);
}

}  // namespace PageAnalysis
