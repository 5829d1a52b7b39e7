// The margin vote over the four sides read, and the inner outline it gives.
#include "pageanalysis/margin_vote.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pageanalysis/side_agreement.h"

namespace PageAnalysis {
namespace {

// Distance from inner to outer along the side's outward normal, at mid-side.
double MidShiftBetween(const SideFrame& frame, const Line& outer, const Line& inner) {
  const Vec2 mid = frame.At(0.5 * frame.length, 0.0);
  auto across = [&](const Line& line) {
    const double denom = Dot(line.direction, frame.along);
    const double t = Dot(mid - line.point, frame.along) / (std::abs(denom) > 1e-9 ? denom : 1e-9);
    return frame.AcrossOf(line.point + line.direction * t);
  };
  return across(outer) - across(inner);
}

}  // namespace

MarginVote VoteMargin(const GraySampler& sampler, const SampleArea& area,
                      std::array<SideWork, 4>& work, double across, double maxMargin,
                      const RefineTuning& tuning) {
  std::vector<double> widths;
  for (int k = 0; k < 4; ++k) {
    if (work[k].innerFound && work[k].result.status != SideStatus::kKept)
      widths.push_back(MidShiftBetween(work[k].frame, work[k].result.line, work[k].inner));
  }
  MarginVote vote;
  // Two sides whose widths agree, or three or more.
  vote.margin = widths.size() >= 3;
  if (widths.size() == 2)
    vote.margin =
        std::abs(widths[0] - widths[1]) <=
        std::max(tuning.marginAgreeMin, tuning.marginAgreeShare * std::max(widths[0], widths[1]));
  if (vote.margin && AnyGreyMargin(work))
    vote.margin = GreyMarginHolds(work, widths, across, maxMargin, tuning);
  if (!vote.margin) return vote;
  std::sort(widths.begin(), widths.end());
  const double width = widths[widths.size() / 2];
  for (int k = 0; k < 4; ++k) {
    SideWork& w = work[k];
    if (w.innerFound && w.result.status != SideStatus::kKept) {
      vote.inner[k] = w.inner;
      continue;
    }
    const bool placed =
        w.result.status == SideStatus::kRefined || w.result.status == SideStatus::kCoarse;
    const Line& l = w.result.line;
    if (placed && (w.reading.band || w.reading.polarity < 0)) {
      // The side found is the paper's own edge (brighter than the lid, or
      // behind its shadow): the picture begins a margin further in.
      vote.inner[k] = FindInnerEdge(sampler, area, w, width, tuning)
                          .value_or(Line{l.point - w.frame.outward * width, l.direction});
      continue;
    }
    // The side found is the picture's edge; the paper's lies a margin further out.
    vote.inner[k] = l;
    if (placed) {
      w.result.line = Line{l.point + w.frame.outward * width, l.direction};
      w.result.status = SideStatus::kInferred;
      w.result.note = "margin too faint to see; width taken from the other sides";
    }
  }
  return vote;
}

}  // namespace PageAnalysis
