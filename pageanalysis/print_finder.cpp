// Regions first, then the module and refinement region by region.
#include "pageanalysis/print_finder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "pageanalysis/masked_print.h"
#include "pageanalysis/page_prep.h"
#include "pageanalysis/print_lid.h"
#include "pageanalysis/print_split.h"
#include "pageanalysis/stopwatch.h"

namespace PageAnalysis {
namespace {

bool InsideConvex(const Quad& q, Vec2 p) {
  for (int k = 0; k < 4; ++k)
    if (Cross(q[(k + 1) % 4] - q[k], p - q[k]) < 0.0) return false;
  return true;
}

// Share of the smaller outline that the larger one also covers, from a grid
// of points over the smaller one.
double SharedShare(const Quad& a, const Quad& b) {
  const bool aSmaller = QuadArea(a) <= QuadArea(b);
  const Quad& small = aSmaller ? a : b;
  const Quad& large = aSmaller ? b : a;
  constexpr int kSteps = 12;
  int inside = 0;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const double s = (i + 0.5) / kSteps, t = (j + 0.5) / kSteps;
      const Vec2 top = small[0] + (small[1] - small[0]) * s;
      const Vec2 bottom = small[3] + (small[2] - small[3]) * s;
      if (InsideConvex(large, top + (bottom - top) * t)) ++inside;
    }
  return inside / static_cast<double>(kSteps * kSteps);
}

FilterRect RectAround(const PrintRegion& region, const SampleArea& area,
                      const PrintFinderTuning& tuning) {
  const Quad& q = region.rectangle;
  const double longer = std::max(Distance(q[0], q[1]), Distance(q[1], q[2]));
  // A part cut at a gap runs on a copy with its neighbours masked: it may
  // take all the margin it needs.
  const double limit = region.cut ? longer : tuning.clearanceShare * region.clearance;
  const double margin = std::max(tuning.minMargin, std::min(tuning.rectMargin * longer, limit));
  const auto grow = [margin](int32_t v, int sign) {
    return static_cast<int32_t>(std::lround(v + sign * margin));
  };
  return {std::max(grow(region.box[0], -1), static_cast<int32_t>(std::ceil(area.top))),
          std::max(grow(region.box[1], -1), static_cast<int32_t>(std::ceil(area.left))),
          std::min(grow(region.box[2], 1), static_cast<int32_t>(std::floor(area.bottom)) + 1),
          std::min(grow(region.box[3], 1), static_cast<int32_t>(std::floor(area.right)) + 1)};
}

SampleArea AreaOf(const FilterRect& r) {
  return {static_cast<double>(r[1]), static_cast<double>(r[0]), static_cast<double>(r[3] - 1),
          static_cast<double>(r[2] - 1)};
}

SampleArea AreaOfPage(const PageImage& page) {
  return {0.0, 0.0, page.width - 1.0, page.height - 1.0};
}

// The quad with each side moved outward by its own amount, px (top, right,
// bottom, left).
Quad Grown(const Quad& q, const std::array<double, 4>& by) {
  auto sides = SidesOf(q);
  if (!sides) return q;
  for (size_t k = 0; k < 4; ++k) {
    Line& side = (*sides)[k];
    side.point = side.point + Vec2{side.direction.y, -side.direction.x} * by[k];
  }
  const auto grown = CornersOf(*sides);
  return grown ? *grown : q;
}

// Distance along the ray from p in direction d to the convex quad, 0 when p
// lies inside it; a negative value when the ray misses it.
double RayToQuad(Vec2 p, Vec2 d, const Quad& q) {
  double enter = 0.0, leave = 1e300;
  for (size_t k = 0; k < 4; ++k) {
    const Vec2 a = q[k], b = q[(k + 1) % 4];
    // Inside the quad: Cross(b - a, x - a) >= 0 for a clockwise quad.
    const double at = Cross(b - a, p - a), rate = Cross(b - a, d);
    if (rate == 0.0) {
      if (at < 0.0) return -1.0;
      continue;
    }
    const double t = -at / rate;
    if (rate > 0.0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  return enter <= leave ? enter : -1.0;
}

// Per side of q, the lid outward before the nearest other region, read
// along rays from points spread over the side, px; `none` where no region
// lies in the way. A page edge is no neighbour: the print keeps all its
// margin there.
std::array<double, 4> SideGaps(const Quad& q, const std::vector<Quad>& others, double none) {
  // Rays cast per side, spread evenly over it.
  constexpr int kRays = 9;
  std::array<double, 4> gaps{none, none, none, none};
  for (size_t k = 0; k < 4; ++k) {
    const Vec2 a = q[k], b = q[(k + 1) % 4];
    const double length = Distance(a, b);
    if (!(length > 0.0)) continue;
    const Vec2 along = (b - a) * (1.0 / length), outward{along.y, -along.x};
    for (int i = 0; i < kRays; ++i) {
      const Vec2 p = a + along * (length * (i + 0.5) / kRays);
      for (const Quad& other : others) {
        const double t = RayToQuad(p, outward, other);
        if (t >= 0.0) gaps[k] = std::min(gaps[k], t);
      }
    }
  }
  return gaps;
}

// The module on the region's rectangle, then refinement reading only there;
// where the module finds nothing the region's own rectangle is the start.
FoundPrint OnePrint(Detector& detector, const PageImage& page, const PrintRegion& region,
                    const std::vector<Quad>& others, const FilterRect& rect, const LidEstimate& lid,
                    const FinderOptions& options) {
  FoundPrint print;
  print.rect = rect;
  print.overlapping = region.overlapping;
  if (region.cut) {
    MaskedAnswer masked =
        DetectMasked(detector, page, region.rectangle, rect, lid, options.pipeline);
    print.module = masked.module;
    print.refined = std::move(masked.refined);
    return print;
  }
  // A neighbour close by: its pixels are masked on a copy, so that the
  // module and refinement get the bed all round this print and nothing else.
  const Quad& q = region.rectangle;
  const double reach =
      options.tuning.rectMargin * std::max(Distance(q[0], q[1]), Distance(q[1], q[2]));
  const double clear = options.tuning.clearanceShare * region.clearance;
  if (options.tuning.maskNeighbours && clear < reach) {
    PrintRegion wide = region;
    wide.clearance = 1e9;
    const FilterRect wideRect = RectAround(wide, AreaOfPage(page), options.tuning);
    // Each side keeps the lid up to the middle of its own gap: a white
    // border, lid-like in the regions, lies in the clearance, and a side
    // facing the page's edge has no neighbour to keep clear of.
    std::array<double, 4> by = SideGaps(q, others, 2.0 * reach / options.tuning.maskShare);
    for (double& b : by) b = std::max(options.tuning.minMargin, options.tuning.maskShare * b);
    MaskedAnswer masked =
        DetectMasked(detector, page, Grown(q, by), wideRect, lid, options.pipeline);
    print.rect = wideRect;
    print.module = masked.module;
    print.refined = std::move(masked.refined);
    return print;
  }
  print.module = detector.Detect(page, rect);
  if (!options.pipeline.refine) {
    print.refined = Unrefined(print.module, "refinement switched off");
    return print;
  }
  ModuleAnswer start = print.module;
  if (!start.FoundPhoto()) {
    start.corners = region.rectangle;
    start.angle = OutlineAngleDegrees(region.rectangle);
    start.confidence = 255;
  }
  PipelineOptions alone = options.pipeline;
  alone.prepare = false;
  alone.refinement.area = AreaOf(rect);
  alone.refinement.lid = lid;
  print.refined = RefineDetection(detector, page, start, alone).refined;
  return print;
}

void KeepSingle(PagePrints& out, const std::optional<PrintRegion>& region) {
  if (out.whole.refined.status == RefineStatus::kNoPhoto) return;
  FoundPrint print;
  print.module =
      out.whole.prepared && out.whole.prepared->FoundPhoto() ? *out.whole.prepared : out.whole.raw;
  if (out.whole.filterRect) print.rect = *out.whole.filterRect;
  print.refined = out.whole.refined;
  print.overlapping = region && region->overlapping;
  out.prints.push_back(print);
}

// One print found from two regions (a print cut in two by a pale band)
// keeps its better answer once.
// An answer narrower than any print (a speck beside a print's corner, seen
// as a photo on its masked copy) is dropped too.
void DropDuplicates(std::vector<FoundPrint>& prints, double share, double minSide) {
  std::vector<FoundPrint> kept;
  for (FoundPrint& p : prints) {
    if (p.refined.status == RefineStatus::kNoPhoto) continue;
    const Quad& q = p.refined.outline;
    if (std::min(Distance(q[0], q[1]), Distance(q[1], q[2])) < minSide) continue;
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const FoundPrint& k) {
      return SharedShare(k.refined.outline, p.refined.outline) > share;
    });
    if (same == kept.end()) {
      kept.push_back(std::move(p));
    } else if (QuadArea(p.refined.outline) > QuadArea(same->refined.outline)) {
      *same = std::move(p);
    }
  }
  prints = std::move(kept);
}

// The region cut at the gaps crossing it, each part a region of its own whose
// filter rectangle keeps clear of the gap's far side.
std::vector<PrintRegion> PartsOf(const PageImage& page, const LidEstimate& lid,
                                 const SampleArea& area, const PrintRegion& region, double minSide,
                                 const PrintFinderTuning& tuning) {
  // A group with a bare corner (five prints in a grid of six) fills its
  // rectangle as little as prints lying over each other do: it is split
  // too, and a gap crossing it shows its parts lie apart.
  const std::vector<SplitPart> split =
      SplitAtGaps(page, lid, region.rectangle, minSide, tuning.split);
  if (split.size() < 2) return {region};
  std::vector<PrintRegion> parts;
  for (const SplitPart& s : split) {
    PrintRegion part = region;
    part.rectangle = s.quad;
    part.area = QuadArea(s.quad);
    part.clearance = std::min(region.clearance, s.gap);
    part.cut = true;
    part.overlapping = false;
    double top = area.bottom, left = area.right, bottom = area.top, right = area.left;
    for (const Vec2 c : s.quad) {
      top = std::min(top, c.y), bottom = std::max(bottom, c.y);
      left = std::min(left, c.x), right = std::max(right, c.x);
    }
    part.box = {static_cast<int32_t>(std::floor(std::max(top, area.top))),
                static_cast<int32_t>(std::floor(std::max(left, area.left))),
                static_cast<int32_t>(std::ceil(std::min(bottom, area.bottom))) + 1,
                static_cast<int32_t>(std::ceil(std::min(right, area.right))) + 1};
    parts.push_back(part);
  }
  return parts;
}

// The prints of one region: one per part when the module finds a photo in
// every part (a pale band across one print is no gap), else the region whole.
std::vector<FoundPrint> PrintsOf(Detector& detector, const PageImage& page,
                                 const PrintRegion& region, const std::vector<PrintRegion>& parts,
                                 const std::vector<Quad>& others, const SampleArea& area,
                                 const LidEstimate& lid, const FinderOptions& options) {
  std::vector<FoundPrint> found;
  if (parts.size() > 1) {
    for (const PrintRegion& part : parts) {
      found.push_back(
          OnePrint(detector, page, part, {}, RectAround(part, area, options.tuning), lid, options));
      if (!found.back().module.FoundPhoto()) break;
    }
    if (found.size() == parts.size() && found.back().module.FoundPhoto()) return found;
    found.clear();
  }
  found.push_back(OnePrint(detector, page, region, others, RectAround(region, area, options.tuning),
                           lid, options));
  return found;
}

}  // namespace

std::vector<size_t> ReadingOrder(const std::vector<Quad>& outlines) {
  struct Item {
    size_t index;
    Vec2 centre;
    double top, bottom;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < outlines.size(); ++i) {
    const Quad& q = outlines[i];
    const double top = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
    const double bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
    items.push_back({i, (q[0] + q[1] + q[2] + q[3]) * 0.25, top, bottom});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.centre.y < b.centre.y; });
  std::vector<size_t> order;
  for (size_t first = 0; first < items.size();) {
    size_t end = first + 1;
    while (end < items.size() && items[end].centre.y <= items[first].bottom) ++end;
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(first),
              items.begin() + static_cast<std::ptrdiff_t>(end),
              [](const Item& a, const Item& b) { return a.centre.x < b.centre.x; });
    for (size_t i = first; i < end; ++i) order.push_back(items[i].index);
    first = end;
  }
  return order;
}

PagePrints FindPrints(Detector& detector, const PageImage& page, const ModuleAnswer& wholeRaw,
                      const FinderOptions& options) {
  return FindPrints(
      detector, page, [&wholeRaw] { return wholeRaw; }, options);
}

PagePrints FindPrints(Detector& detector, const PageImage& page, const WholeAnswer& whole,
                      const FinderOptions& options) {
  PagePrints out;
  std::optional<ModuleAnswer> wholeRaw;
  std::vector<PrintRegion> regions;
  PageSurvey survey;
  if (!options.single) {
    const auto start = std::chrono::steady_clock::now();
    survey = SurveyPage(page);
    const auto& strip = survey.bedStrip;
    const SampleArea area{static_cast<double>(strip[3]), static_cast<double>(strip[0]),
                          page.width - 1.0 - strip[1], page.height - 1.0 - strip[2]};
    // Regions and parts read the lid along the page's edges when the survey's
    // fit through the whole page is poor (prints cover most of it).
    const LidEstimate lid = LidAroundPrints(page, survey.lid, area, options.tuning.lid);
    if (survey.lidLevel > 0.0) regions = FindPrintRegions(page, lid, area, options.tuning.regions);
    const double minSide = options.tuning.regions.minSideShare * std::max(page.width, page.height);
    std::vector<std::vector<PrintRegion>> parts;
    size_t count = 0;
    for (const PrintRegion& region : regions) {
      parts.push_back(PartsOf(page, lid, area, region, minSide, options.tuning));
      count += parts.back().size();
    }
    out.findSeconds = SecondsSince(start);
    wholeRaw = whole();
    if (count >= 2) {
      const auto detectStart = std::chrono::steady_clock::now();
      for (size_t i = 0; i < regions.size(); ++i) {
        std::vector<Quad> others;
        for (size_t j = 0; j < regions.size(); ++j)
          if (j != i) others.push_back(regions[j].rectangle);
        std::vector<FoundPrint> found =
            PrintsOf(detector, page, regions[i], parts[i], others, area, lid, options);
        out.prints.insert(out.prints.end(), found.begin(), found.end());
      }
      out.whole.refineSeconds = SecondsSince(detectStart);
      DropDuplicates(out.prints, options.tuning.duplicateShare, minSide);
      out.several = out.prints.size() >= 2;
      if (out.several) out.whole.raw = *wholeRaw;
      if (!out.several) out.prints.clear();
    }
  }
  if (!out.several) {
    if (!wholeRaw) wholeRaw = whole();
    PipelineOptions pipeline = options.pipeline;
    if (survey.lidLevel > 0.0 && !pipeline.refinement.lid) pipeline.refinement.lid = survey.lid;
    out.whole = RefineDetection(detector, page, *wholeRaw, pipeline);
    KeepSingle(out, regions.empty() ? std::nullopt : std::optional<PrintRegion>(regions[0]));
  }
  std::vector<Quad> outlines;
  for (const FoundPrint& p : out.prints) outlines.push_back(p.refined.outline);
  std::vector<FoundPrint> ordered;
  for (const size_t i : ReadingOrder(outlines)) ordered.push_back(out.prints[i]);
  out.prints = std::move(ordered);
  return out;
}

}  // namespace PageAnalysis
