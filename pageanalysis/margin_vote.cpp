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

// The widest margin looked for, px: the outline may be the picture's,
// narrower than the paper's by two margins.
double WidestMargin(double across, const RefineTuning& tuning) {
  const double share = tuning.widestMarginShare;
  return across * share / (1.0 - 2.0 * share);
}

// A side placed by its own reading that saw the margin's inner edge too.
bool SawMargin(const SideWork& w) {
  return w.innerFound && w.result.status != SideStatus::kKept;
}

// On the picture's edge the paper's lies up to the widest margin further
// out; beyond it the lid is needed to tell the margin from it.
bool LooksOutward(const SideReading& first, const ReadOptions& read) {
  return first.polarity > 0 && !first.band && !first.paleInside &&
         first.lid >= read.tuning.marginMinLevel;
}

}  // namespace

bool SearchesWiderMargin(const SideReading& first, const ReadOptions& read) {
  return LooksOutward(first, read) || first.paleInside;
}

std::optional<WiderMargin> SearchWiderMargin(const GraySampler& sampler, const SampleArea& area,
                                             const SideWork& w, double in, double across,
                                             ReadOptions read, const RefineTuning& tuning) {
  const SideReading& first = w.reading;
  if (!SearchesWiderMargin(first, read)) return std::nullopt;
  const bool outward = LooksOutward(first, read);
  const double widest = WidestMargin(across, tuning);
  read.maxMarginWidth = widest;
  const double from = first.offset - (outward ? in : in + widest);
  const double to = first.offset + (outward ? widest + tuning.deeperOut : tuning.deeperOut);
  WiderMargin wider{MeasureSide(sampler, area, w, from, to, tuning), {}};
  wider.reading = ReadSide(wider.profile, read);
  const SideReading& again = wider.reading;
  if (!again.found || !again.margin || again.pageEdge) return std::nullopt;
  const double agreeAt = outward ? again.innerOffset : again.offset;
  if (std::abs(agreeAt - first.offset) > tuning.deeperAgree) return std::nullopt;
  wider.reading.note += " (margin found in a wider search)";
  return wider;
}

MarginVote VoteMargin(const GraySampler& sampler, const SampleArea& area,
                      std::array<SideWork, 4>& work, double across, double maxMargin,
                      const RefineTuning& tuning) {
  std::vector<double> widths;
  for (int k = 0; k < 4; ++k) {
    if (SawMargin(work[k]))
      widths.push_back(MidShiftBetween(work[k].frame, work[k].result.line, work[k].inner));
  }
  MarginVote vote;
  // Two sides whose widths agree, or three or more.
  vote.margin = widths.size() >= 3;
  if (widths.size() == 2)
    vote.margin =
        std::abs(widths[0] - widths[1]) <=
        std::max(tuning.marginAgreeMin, tuning.marginAgreeShare * std::max(widths[0], widths[1]));
  const bool wider = std::any_of(work.begin(), work.end(),
                                 [](const SideWork& w) { return w.widerMargin && SawMargin(w); });
  if (wider && widths.size() < static_cast<size_t>(tuning.widerMarginSides)) vote.margin = false;
  if (vote.margin && AnyGreyMargin(work))
    vote.margin = GreyMarginHolds(work, widths, across,
                                  wider ? WidestMargin(across, tuning) : maxMargin, tuning);
  if (!vote.margin) return vote;
  std::sort(widths.begin(), widths.end());
  const double width = widths[widths.size() / 2];
  vote.width = width;
  for (int k = 0; k < 4; ++k) {
    SideWork& w = work[k];
    if (SawMargin(w)) {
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
