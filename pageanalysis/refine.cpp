// Per side: profiles across the module's side, lined up and read for the
// paper's edge; edge positions along the side; a robust line. Then the
// margin's inner outline, the corners and the checks that decide between the
// refined outline and the module's.
#include "pageanalysis/refine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "pageanalysis/margin_vote.h"
#include "pageanalysis/side_agreement.h"
#include "pageanalysis/side_placing.h"

namespace PageAnalysis {
namespace {

// From the middle of a side outward to the edge of the sampled area.
double DistanceToArea(const SampleArea& area, const SideFrame& frame) {
  const Vec2 mid = frame.At(0.5 * frame.length, 0.0);
  const Vec2 n = frame.outward;
  double d = 1e9;
  if (n.x > 1e-6) d = std::min(d, (area.right - mid.x) / n.x);
  if (n.x < -1e-6) d = std::min(d, (area.left - mid.x) / n.x);
  if (n.y > 1e-6) d = std::min(d, (area.bottom - mid.y) / n.y);
  if (n.y < -1e-6) d = std::min(d, (area.top - mid.y) / n.y);
  return std::max(0.0, d);
}

// The outline's turn from the sides placed on steps in the page only: a page
// edge or a kept side says nothing about how the paper lies.
double AngleOfSides(const Quad& quad, const std::array<SideResult, 4>& sides, double fallback) {
  Quad masked = quad;
  double weighted = 0.0, total = 0.0, reference = 0.0;
  for (int k = 0; k < 4; ++k) {
    const SideStatus status = sides[k].status;
    if (status != SideStatus::kRefined && status != SideStatus::kCoarse &&
        status != SideStatus::kInferred)
      continue;
    const Vec2 d = masked[(k + 1) % 4] - masked[k];
    const double len = Length(d);
    double a = FoldedDirectionDegrees(d);
    if (total == 0.0) {
      reference = a;
    } else {
      if (a - reference > 45.0) a -= 90.0;
      if (a - reference < -45.0) a += 90.0;
    }
    weighted += a * len;
    total += len;
  }
  return total > 0.0 ? -(weighted / total) : fallback;
}

}  // namespace

SampleArea AreaToRead(const PageImage& page, const RefineOptions& options) {
  return options.area.value_or(SampleArea{0.0, 0.0, static_cast<double>(page.width - 1),
                                          static_cast<double>(page.height - 1)});
}

namespace {

// How far across each side refinement looks, from the outline's short side.
struct Reach {
  double across = 0.0;  // the outline's short side, px
  double out = 0.0;     // outward from the module's side
  double in = 0.0;      // inward
  double maxMargin = 0.0;
};

Reach ReachOf(const Quad& corners, const RefineOptions& options) {
  const RefineTuning& t = options.tuning;
  Reach r;
  r.across = std::min(Distance(corners[0], corners[1]), Distance(corners[1], corners[2]));
  r.out = std::clamp(std::round(t.reachShare * r.across), t.reachMin, t.reachMax);
  r.in = std::clamp(std::round(t.reachInShare * r.across), t.reachInMin, t.reachInMax);
  r.maxMargin =
      options.findMargin ? std::min(r.out - t.marginClearance, t.maxMarginShare * r.across) : 0.0;
  return r;
}

// Side measurement: each side's typical profile across the module's side,
// far enough in and out to meet the paper's edge even where the module took
// its side from a shadow, a margin or dust.
std::array<SideWork, 4> MeasureSides(const GraySampler& sampler, const SampleArea& area,
                                     const Quad& corners, const Reach& reach,
                                     const RefineTuning& tuning) {
  std::array<SideWork, 4> work;
  for (int k = 0; k < 4; ++k) {
    SideWork& w = work[k];
    w.frame = SideFrameOf(corners, k);
    w.result.line = LineInFrame(w.frame, 0.0, 0.0);
    w.trim = std::max(tuning.trimMin, tuning.trimShare * w.frame.length);
    w.usable = w.frame.length >= tuning.minSideLength;
    if (!w.usable) {
      w.result.note = "side too short";
      continue;
    }
    w.profile = MeasureSide(sampler, area, w, -reach.in, reach.out, tuning);
  }
  return work;
}

// The page's noise: the calmest side's (the lid is the same all round).
double PageNoise(const std::array<SideWork, 4>& work) {
  double pageNoise = 0.0;
  for (const SideWork& w : work) {
    if (w.usable && w.profile.noise > 0.0 && (pageNoise == 0.0 || w.profile.noise < pageNoise))
      pageNoise = w.profile.noise;
  }
  return pageNoise;
}

struct SideSearch {
  const GraySampler& sampler;
  const SampleArea& area;
  const Reach& reach;
  const RefineTuning& tuning;
  ReadOptions read;
};

// Re-search: the module's side is far off (a bed strip, dust, a picture edge
// taken for the paper's): look again in a band three times as wide, outward
// as far as the page's edge if the paper may run on to it.
void SearchWider(const SideSearch& search, SideWork& w) {
  const RefineTuning& t = search.tuning;
  const double in =
      std::min(t.wideReachFactor * search.reach.out, t.wideInShare * search.reach.across);
  const double outward = std::min(std::max(t.wideReachFactor * search.reach.out,
                                           DistanceToArea(search.area, w.frame) + t.widePastArea),
                                  search.reach.across);
  AlignedProfile wide = MeasureSide(search.sampler, search.area, w, -in, outward, t);
  SideReading again = ReadSide(wide, search.read);
  if (again.found) {
    w.wide = true;
    again.note += " (found in a wider search)";
    w.profile = std::move(wide);
    w.reading = again;
  }
}

// A pale calm stretch inside the paper's edge that runs past the first band:
// look deeper in for where the picture begins.
void SearchDeeper(const SideSearch& search, SideWork& w) {
  const RefineTuning& t = search.tuning;
  const double deeper =
      std::max(search.reach.in, search.reach.maxMargin + t.deeperPast - w.reading.offset);
  AlignedProfile deep = MeasureSide(search.sampler, search.area, w, -deeper,
                                    std::min(search.reach.out, w.reading.offset + t.deeperOut), t);
  SideReading again = ReadSide(deep, search.read);
  // The same paper edge, or the inner side of a band whose outer side the
  // first reading took (with more of the margin in view, the band stands out).
  const double outer = again.band ? again.offset + again.bandWidth : again.offset;
  if (again.found && again.margin &&
      (std::abs(again.offset - w.reading.offset) <= t.deeperAgree ||
       std::abs(outer - w.reading.offset) <= t.deeperAgree)) {
    w.profile = std::move(deep);
    w.reading = again;
  }
}

// Each side read for the paper's edge, searched again where needed, placed.
// A margin beyond the first search's reach is taken only where enough sides
// show one: a picture's own edge behind a pale stretch shows on one or two.
void ReadSides(const PageImage& page, const LidEstimate& lid, const RefineOptions& options,
               SideSearch& search, std::array<SideWork, 4>& work) {
  const RefineTuning& t = options.tuning;
  std::array<ReadOptions, 4> reads;  // each side's, with the lid beyond it
  std::array<bool, 4> mayWiden{};    // a side the wider margin search starts from
  int widenable = 0;
  for (int k = 0; k < 4; ++k) {
    SideWork& w = work[k];
    if (!w.usable) continue;
    if (lid.level > 0.0) {
      // The lid a little way beyond the middle of the side.
      const Vec2 p = w.frame.At(0.5 * w.frame.length, t.lidProbeShare * search.reach.out);
      search.read.expectedLid = LidAt(lid, p.x / page.width, p.y / page.height);
      search.read.lidTolerance = std::max(t.lidToleranceMin, t.lidResidualFactor * lid.residual) +
                                 t.lidNoiseFactor * search.read.pageNoise;
    }
    reads[k] = search.read;
    w.reading = ReadSide(w.profile, search.read);
    if (!w.reading.found) SearchWider(search, w);
    if (w.reading.found && !w.reading.pageEdge && w.reading.paleInside && !w.reading.margin &&
        search.reach.maxMargin > 0.0)
      SearchDeeper(search, w);
    mayWiden[k] = w.reading.found && !w.reading.pageEdge && !w.reading.margin &&
                  search.reach.maxMargin > 0.0 && SearchesWiderMargin(w.reading, reads[k]);
    widenable += mayWiden[k] ? 1 : 0;
  }
  // Each side's search costs a profile across a band of the widest margin:
  // none is made once the sides left could no longer make up the vote.
  std::array<std::optional<WiderMargin>, 4> wider;
  int shown = 0;
  for (int k = 0; k < 4 && shown + widenable >= t.widerMarginSides; ++k) {
    if (!mayWiden[k]) continue;
    --widenable;
    wider[k] = SearchWiderMargin(search.sampler, search.area, work[k], search.reach.in,
                                 search.reach.across, reads[k], t);
    shown += wider[k] ? 1 : 0;
  }
  for (int k = 0; k < 4; ++k) {
    SideWork& w = work[k];
    if (!w.usable) continue;
    if (wider[k] && shown >= t.widerMarginSides) {
      w.profile = std::move(wider[k]->profile);
      w.reading = wider[k]->reading;
      w.widerMargin = true;
    }
    if (options.inspect) options.inspect(k, w.profile, w.reading);
    PlaceSide(search.sampler, search.area, w, t);
  }
}

// A side moved well away from the module's side on little evidence, while the
// other three sides confirm the module's: nothing says the paper ends there
// (light sky against the lid ends where the picture darkens), so the
// module's side is kept. Little evidence: found only in the wider search and
// beyond the first band's reach; a faint step inward with neither a shadow
// band outside nor a margin inside (a soft ramp in the picture); or a faint
// margin that few positions along the side support, either way.
bool MovedOnLittleEvidence(const SideWork& w, const Reach& reach, const RefineTuning& tuning) {
  const SideResult& r = w.result;
  if (r.status == SideStatus::kKept) return false;
  if (w.wide && r.shift < -reach.in) return true;
  if (r.status == SideStatus::kPageEdge || r.contrast >= tuning.inwardStep) return false;
  if (r.margin && r.support < tuning.faintMarginSupport)
    return std::abs(r.shift) > tuning.confirmShift;
  return r.shift < -tuning.confirmShift && !r.band && !r.margin;
}

// A side that lies where the module's outline puts it: on the module's side,
// or, beside a shadow band, the band's width inside it (the module's side may
// sit on the band's outer side).
bool ConfirmsModule(const SideWork& w, const RefineTuning& tuning) {
  const SideResult& r = w.result;
  if (r.status == SideStatus::kKept || w.wide) return false;
  if (std::abs(r.shift) <= tuning.confirmShift) return true;
  return r.band && std::abs(r.shift + w.reading.bandWidth) <= tuning.confirmShift;
}

void KeepUnconfirmedMoves(std::array<SideWork, 4>& work, const Reach& reach,
                          const RefineTuning& tuning) {
  std::array<bool, 4> keep{};
  for (int k = 0; k < 4; ++k) {
    if (!MovedOnLittleEvidence(work[k], reach, tuning)) continue;
    int confirmed = 0;
    for (int j = 0; j < 4; ++j)
      if (j != k && ConfirmsModule(work[j], tuning)) ++confirmed;
    keep[k] = confirmed == 3;
  }
  for (int k = 0; k < 4; ++k) {
    if (!keep[k]) continue;
    SideWork& w = work[k];
    w.result.status = SideStatus::kKept;
    w.result.line = LineInFrame(w.frame, 0.0, 0.0);
    w.result.shift = 0.0;
    w.result.note += "; kept the module's side: the other three confirm the module's outline";
  }
}

// Sides placed on a clear step seen in the page: a strong step, or a margin
// with the picture inside it, or the lid's shadow band.
int ClearSides(const std::array<SideWork, 4>& work, const RefineTuning& tuning) {
  int clear = 0;
  for (const SideWork& w : work) {
    const SideStatus status = w.result.status;
    if ((status == SideStatus::kRefined || status == SideStatus::kCoarse) &&
        (w.result.contrast >= tuning.clearStep || w.reading.margin || w.reading.band))
      ++clear;
  }
  return clear;
}

// Corner intersection: each corner may move as far as its two sides moved,
// and a little more for their turn; further means two sides met at a
// glancing angle.
bool CornersStayNear(const Quad& corners, const Quad& module, const std::array<SideWork, 4>& work,
                     const Reach& reach, bool margin, double marginWidth,
                     const RefineTuning& tuning) {
  for (int k = 0; k < 4; ++k) {
    const SideResult& a = work[k].result;
    const SideResult& b = work[(k + 3) % 4].result;
    const bool offPage = a.status == SideStatus::kPageEdge || b.status == SideStatus::kPageEdge;
    const double limit = std::abs(a.shift) + std::abs(b.shift) +
                         tuning.cornerSlackShare * reach.across + tuning.cornerSlack +
                         (margin ? std::max(reach.maxMargin, marginWidth) : 0.0);
    if (!offPage && Distance(corners[k], module[k]) > limit) return false;
  }
  return true;
}

// Which sides kept the module's line, by name.
std::string KeptSidesReason(const std::array<SideWork, 4>& work) {
  std::string names;
  for (int k = 0; k < 4; ++k) {
    if (work[k].result.status != SideStatus::kKept) continue;
    names += names.empty() ? "" : ", ";
    names += kSideNames[k];
  }
  return "kept from the module's answer: " + names;
}

// Acceptance: the refined sides' outline, when it is one and stays near the
// module's; otherwise the module's answer with the reason.
void Accept(const Quad& module, double moduleAngle, const std::array<SideWork, 4>& work,
            const MarginVote& vote, const Reach& reach, const RefineTuning& tuning,
            Refinement& out) {
  std::array<Line, 4> lines{};
  int refined = 0;
  for (int k = 0; k < 4; ++k) {
    lines[k] = work[k].result.line;
    out.sides[k] = work[k].result;
    if (work[k].result.status != SideStatus::kKept) ++refined;
  }
  if (ClearSides(work, tuning) == 0) {
    // Not one side of the module's outline lies on a step in the page: what
    // it found is lid texture, noise or the page's own edge.
    out.status = RefineStatus::kNoPhoto;
    out.reason = "no edge along the module's outline: nothing on the page stands out";
    return;
  }
  const auto corners = CornersOf(lines);
  if (!corners || !IsConvexClockwise(*corners)) {
    out.status = RefineStatus::kKept;
    out.reason = "the refined sides do not meet in an outline";
    return;
  }
  if (!CornersStayNear(*corners, module, work, reach, vote.margin, vote.width, tuning)) {
    out.status = RefineStatus::kKept;
    out.reason = "the refined outline strays too far from the module's";
    return;
  }
  out.outline = *corners;
  out.angle = AngleOfSides(*corners, out.sides, moduleAngle);
  out.status = refined == 4 ? RefineStatus::kRefined : RefineStatus::kPartial;
  out.reason = refined == 4 ? "every side found again" : KeptSidesReason(work);
  out.picture = *corners;
  if (vote.margin) {
    if (const auto inner = CornersOf(vote.inner); inner && IsConvexClockwise(*inner)) {
      out.margin = true;
      out.picture = *inner;
    }
  }
}

}  // namespace

Refinement RefineOutline(const PageImage& page, const ModuleAnswer& answer,
                         const RefineOptions& options) {
  Refinement out = Unrefined(answer, "");
  if (const std::string problem = CheckPageImage(page); !problem.empty()) {
    out.status = RefineStatus::kKept;
    out.reason = problem;
    return out;
  }
  if (!answer.FoundPhoto()) {
    out.status = RefineStatus::kNoPhoto;
    out.reason = "the module found no photo";
    return out;
  }
  if (!IsConvexClockwise(answer.corners)) {
    out.status = RefineStatus::kKept;
    out.reason = "the module's corners do not form an outline";
    return out;
  }

  const SampleArea area = AreaToRead(page, options);
  const GraySampler sampler(page);
  const Reach reach = ReachOf(answer.corners, options);
  std::array<SideWork, 4> work = MeasureSides(sampler, area, answer.corners, reach, options.tuning);
  const LidEstimate lid = options.lid ? *options.lid : EstimateLid(page);
  SideSearch search{sampler, area, reach, options.tuning, {}};
  search.read.maxMarginWidth = reach.maxMargin;
  search.read.marginBelowLid = options.tuning.greyMarginBelowLid;
  search.read.pageNoise = PageNoise(work);
  ReadSides(page, lid, options, search, work);
  KeepUnconfirmedMoves(work, reach, options.tuning);
  TurnStraySides(work, options.tuning);
  const MarginVote vote =
      VoteMargin(sampler, area, work, reach.across, reach.maxMargin, options.tuning);
  Accept(answer.corners, answer.angle, work, vote, reach, options.tuning, out);
  return out;
}

}  // namespace PageAnalysis
