// Matching reported prints to true ones and summing up.
#include "app/accuracy/multi_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>

#include "app/accuracy/evaluation.h"
#include "app/accuracy/run.h"

namespace Accuracy {
namespace {

// A point counts as inside when it lies on the non-negative side of every edge, so points on an
// edge count too. The corners must run in the turn that makes the cross products non-negative for
// inner points.
bool InsideConvex(const PageAnalysis::Quad& q, PageAnalysis::Vec2 p) {
  for (int k = 0; k < 4; ++k)
    if (PageAnalysis::Cross(q[(k + 1) % 4] - q[k], p - q[k]) < 0.0) return false;
  return true;
}

// The centre is the mean of the four corners.
PageAnalysis::Vec2 Centre(const PageAnalysis::Quad& q) {
  return (q[0] + q[1] + q[2] + q[3]) * 0.25;
}

// Corner errors at the corner pairing that fits best: a print turned near
// 45 degrees may start from either of two corners.
std::array<double, 4> CornerErrors(const PageAnalysis::Quad& truth,
                                   const PageAnalysis::Quad& answer) {
  std::array<double, 4> best{};
  double bestMax = std::numeric_limits<double>::max();
  // Only the four cyclic shifts are tried, never the reversed order. The kept shift is the one
  // with the smallest worst corner, and on a tie the earlier shift stays.
  for (size_t shift = 0; shift < 4; ++shift) {
    std::array<double, 4> e{};
    for (size_t k = 0; k < 4; ++k) e[k] = PageAnalysis::Distance(truth[k], answer[(k + shift) % 4]);
    const double worst = *std::max_element(e.begin(), e.end());
    if (worst < bestMax) bestMax = worst, best = e;
  }
  return best;
}

// Matching is greedy, in answer order. Each answer claims the nearest unclaimed truth whose
// outline contains the answer's centre, so an earlier answer can take a truth a later one fits
// better.
MultiScore ScorePrints(const std::vector<PrintTruth>& truths,
                       const std::vector<PageAnalysis::Quad>& answers) {
  MultiScore s;
  s.reported = static_cast<int>(answers.size());
  // Only the counts are compared, so a page can have the right count with none of its prints
  // found.
  s.rightCount = answers.size() == truths.size();
  std::vector<bool> taken(truths.size(), false);
  for (const PageAnalysis::Quad& a : answers) {
    const PageAnalysis::Vec2 c = Centre(a);
    size_t best = truths.size();
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t t = 0; t < truths.size(); ++t) {
      const double d = PageAnalysis::Distance(c, Centre(truths[t].corners));
      if (!taken[t] && InsideConvex(truths[t].corners, c) && d < bestDistance)
        best = t, bestDistance = d;
    }
    // An answer counts as extra when it has no truth under its centre, or when every truth under
    // it is already taken, as with a second answer on the same print.
    if (best == truths.size()) {
      ++s.extra;
      continue;
    }
    taken[best] = true;
    // An overlapping truth is claimed, so a second answer on it counts as extra. It adds no corner
    // errors and never counts as found.
    if (truths[best].overlapping) continue;
    const auto e = CornerErrors(truths[best].corners, a);
    s.cornerErrors.insert(s.cornerErrors.end(), e.begin(), e.end());
    // Found uses the same worst-corner rule as single pages, at the same kFoundLimit.
    if (*std::max_element(e.begin(), e.end()) <= kFoundLimit) ++s.found;
  }
  return s;
}

// Ratio(7, 8) gives "7/8 (87.5%)". A zero denominator prints 0.0% rather than dividing.
std::string Ratio(int a, int b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%d (%.1f%%)", a, b, b > 0 ? 100.0 * a / b : 0.0);
  return buf;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Totals sums the outcomes of many pages, for one column or one kind.
struct Totals {
  int pages = 0, right = 0, prints = 0, found = 0, extra = 0, blank = 0, blankQuiet = 0;
  std::vector<double> errors;
  void Add(const MultiOutcome& o, const MultiScore& s) {
    ++pages;
    right += s.rightCount ? 1 : 0;
    // The found prints are counted against cleanPrints, because overlapping prints are never
    // scored as found.
    prints += o.cleanPrints;
    found += s.found;
    extra += s.extra;
    // A page with no true prints is blank, and it is quiet when nothing was reported on it.
    if (o.prints == 0) ++blank, blankQuiet += s.reported == 0 ? 1 : 0;
    errors.insert(errors.end(), s.cornerErrors.begin(), s.cornerErrors.end());
  }
  double Mean() const {
    double sum = 0.0;
    for (const double e : errors) sum += e;
    return errors.empty() ? 0.0 : sum / static_cast<double>(errors.size());
  }
};

}  // namespace

// The whole page is run through the detector first, and its answer is handed to FindPrints. The
// timing covers both steps.
MultiOutcome RunMultiCase(PageAnalysis::Detector& detector, const MultiCase& c,
                          const PageAnalysis::FinderOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const PageAnalysis::PageImage view = c.page.View();
  const PageAnalysis::ModuleAnswer whole = detector.Detect(view, std::nullopt);
  const PageAnalysis::PagePrints found = PageAnalysis::FindPrints(detector, view, whole, options);
  MultiOutcome o;
  o.name = c.name;
  o.kind = c.kind;
  // Time is taken before scoring, so scoring does not count towards ms.
  o.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  o.prints = static_cast<int>(c.prints.size());
  for (const PrintTruth& t : c.prints) o.cleanPrints += t.overlapping ? 0 : 1;
  std::vector<PageAnalysis::Quad> raw, refined;
  for (const PageAnalysis::FoundPrint& p : found.prints) {
    // The raw list holds only prints where the module reported a photo, while the refined list
    // holds every found print. The two can therefore differ in their reported and extra counts.
    if (p.module.FoundPhoto()) raw.push_back(RawAnswerOf(p.module).corners);
    refined.push_back(RefinedAnswerOf(p.refined).corners);
  }
  o.raw = ScorePrints(c.prints, raw);
  o.refined = ScorePrints(c.prints, refined);
  return o;
}

std::string MultiSummaryTable(const std::vector<MultiOutcome>& outcomes) {
  Totals raw, refined;
  double ms = 0.0;
  // Both columns add the same outcomes, so their page, print and blank counts agree and only the
  // scores differ.
  for (const MultiOutcome& o : outcomes) raw.Add(o, o.raw), refined.Add(o, o.refined), ms += o.ms;
  std::string t = "| | module per print | refined |\n|---|---:|---:|\n";
  const auto row = [&t](const std::string& name, const std::string& a, const std::string& b) {
    t += "| " + name + " | " + a + " | " + b + " |\n";
  };
  row("pages with the right count", Ratio(raw.right, raw.pages),
      Ratio(refined.right, refined.pages));
  row("prints found (all four corners within 10 px)", Ratio(raw.found, raw.prints),
      Ratio(refined.found, refined.prints));
  row("prints reported that are not there", std::to_string(raw.extra),
      std::to_string(refined.extra));
  row("corner error, mean (px)", Number(raw.Mean()), Number(refined.Mean()));
  row("corner error, median (px)", Number(Percentile(raw.errors, 0.5)),
      Number(Percentile(refined.errors, 0.5)));
  row("corner error, 95th percentile (px)", Number(Percentile(raw.errors, 0.95)),
      Number(Percentile(refined.errors, 0.95)));
  // The percentile at p = 1.0 is the largest error, or 0 when no corner was measured.
  row("corner error, max (px)", Number(Percentile(raw.errors, 1.0)),
      Number(Percentile(refined.errors, 1.0)));
  // The blank-page row appears only when some page had no true prints.
  if (refined.blank > 0)
    row("blank pages with nothing reported", Ratio(raw.blankQuiet, raw.blank),
        Ratio(refined.blankQuiet, refined.blank));
  // Time is shown only under the refined column, as a mean over all pages.
  row("time per page, mean (ms)", "", Number(outcomes.empty() ? 0.0 : ms / outcomes.size()));
  return t;
}

std::string MultiKindTable(const std::vector<MultiOutcome>& outcomes) {
  std::map<std::string, Totals> kinds;
  // The per-kind table uses the refined scores only. std::map lists the kinds in sorted order.
  for (const MultiOutcome& o : outcomes) kinds[o.kind].Add(o, o.refined);
  std::string t =
      "| kind (refined) | pages | right count | prints found | not there | median error (px) |\n"
      "|---|---:|---:|---:|---:|---:|\n";
  for (const auto& [kind, k] : kinds)
    t += "| " + kind + " | " + std::to_string(k.pages) + " | " + std::to_string(k.right) + " | " +
         std::to_string(k.found) + "/" + std::to_string(k.prints) + " | " +
         std::to_string(k.extra) + " | " + Number(Percentile(k.errors, 0.5)) + " |\n";
  return t;
}

// The worst corner is taken from the refined errors, or 0 when no print was matched and scored.
std::string MultiPageLine(const MultiOutcome& o) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%s: %d prints; module %d reported, %d found; refined %d reported, %d found, %d "
                "not there, worst corner %.1f px",
                o.name.c_str(), o.prints, o.raw.reported, o.raw.found, o.refined.reported,
                o.refined.found, o.refined.extra,
                o.refined.cornerErrors.empty() ? 0.0
                                               : *std::max_element(o.refined.cornerErrors.begin(),
                                                                   o.refined.cornerErrors.end()));
  return buf;
}

}  // namespace Accuracy
