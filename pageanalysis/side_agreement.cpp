// Sides turned back to the consensus of the others.
#include "pageanalysis/side_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace PageAnalysis {
namespace {

bool Placed(const SideResult& r) {
  return r.status == SideStatus::kRefined || r.status == SideStatus::kCoarse;
}

// a - b folded into [-45, 45) degrees: sides a quarter turn apart agree.
double Apart(double a, double b) {
  double d = a - b;
  while (d >= 45.0) d -= 90.0;
  while (d < -45.0) d += 90.0;
  return d;
}

Vec2 Turned(Vec2 v, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// The others' direction when they agree among themselves; NaN otherwise.
double Consensus(const std::array<SideWork, 4>& work, int side, const RefineTuning& tuning) {
  std::vector<double> turns;
  double reference = 0.0;
  for (int k = 0; k < 4; ++k) {
    if (k == side || !Placed(work[k].result)) continue;
    const double a = FoldedDirectionDegrees(work[k].result.line.direction);
    if (turns.empty()) reference = a;
    turns.push_back(Apart(a, reference));
  }
  if (turns.size() < 2) return std::nan("");
  std::sort(turns.begin(), turns.end());
  if (turns.back() - turns.front() > tuning.sideSpread) return std::nan("");
  return reference + turns[turns.size() / 2];
}

}  // namespace

void TurnStraySides(std::array<SideWork, 4>& work, const RefineTuning& tuning) {
  std::array<double, 4> turnBy{};
  for (int k = 0; k < 4; ++k) {
    if (!Placed(work[k].result)) continue;
    const double consensus = Consensus(work, k, tuning);
    if (std::isnan(consensus)) continue;
    const double d = Apart(FoldedDirectionDegrees(work[k].result.line.direction), consensus);
    if (std::abs(d) > tuning.maxSideTurn) turnBy[k] = -d;
  }
  // Decided from the lines as fitted, then turned, so that one stray side
  // does not move the others' consensus.
  for (int k = 0; k < 4; ++k) {
    if (turnBy[k] == 0.0) continue;
    SideWork& w = work[k];
    Line& line = w.result.line;
    const Vec2 mid = w.frame.At(0.5 * w.frame.length, 0.0);
    const double denom = Dot(line.direction, w.frame.along);
    if (std::abs(denom) < 1e-9) continue;
    const Vec2 centre =
        line.point + line.direction * (Dot(mid - line.point, w.frame.along) / denom);
    line = Line{centre, Turned(line.direction, turnBy[k])};
    char note[96];
    std::snprintf(note, sizeof note, "; turned %.2f deg to agree with the other sides", turnBy[k]);
    w.result.note += note;
  }
}

bool AnyGreyMargin(const std::array<SideWork, 4>& work) {
  return std::any_of(work.begin(), work.end(),
                     [](const SideWork& w) { return w.innerFound && w.reading.greyMargin; });
}

// A margin below the lid's level is barely a step from the lid, so a pale
// stretch of picture could pass for it: believe it only when every side
// shows a border of a real width, all alike, each inner line parallel to
// its paper edge.
bool GreyMarginHolds(const std::array<SideWork, 4>& work, const std::vector<double>& widths,
                     double across, double maxWidth, const RefineTuning& tuning) {
  if (widths.size() != 4) return false;
  const auto [lo, hi] = std::minmax_element(widths.begin(), widths.end());
  if (*lo < tuning.marginMinShare * across || *hi > maxWidth) return false;
  if (*hi - *lo > std::max(tuning.marginAgreeMin, tuning.marginAgreeShare * *hi)) return false;
  const double maxTurn = std::sin(tuning.maxSideTurn * std::numbers::pi / 180.0);
  for (const SideWork& w : work) {
    const Vec2 a = w.inner.direction, b = w.result.line.direction;
    if (std::abs(a.x * b.y - a.y * b.x) > maxTurn * Length(a) * Length(b)) return false;
  }
  return true;
}

}  // namespace PageAnalysis
