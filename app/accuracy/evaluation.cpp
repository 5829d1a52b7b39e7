// Corner errors, detection rule, percentiles.
#include "app/accuracy/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Accuracy {

// The vector is taken by value, so sorting it here leaves the caller's order untouched. With 20
// values and p = 0.95, the rank is ceil(19.0) = 19, which gives the 19th smallest value,
// values[18].
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Nearest rank: the smallest value with at least p of the values at or below it.
  const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
  // The clamp maps p = 0 (rank 0) to the smallest value and keeps a rank at or above the size on
  // the largest value, so p = 1 returns the maximum.
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

namespace {

double Mean(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

}  // namespace

double TruthAngle(const Truth& truth) {
  return truth.angle ? *truth.angle : PageAnalysis::OutlineAngleDegrees(truth.corners);
}

Score ScoreAnswer(const Truth& truth, const Answer& answer) {
  Score score;
  score.photoPage = truth.photo;
  score.reported = answer.photo;
  // A blank page decides only whether the answer raised a false alarm. Its corner and angle errors
  // stay at zero, and Summarise does not measure them.
  if (!truth.photo) {
    score.falseAlarm = answer.photo;
    return score;
  }
  // A photo page that was not reported stays not found with zero errors. Summarise skips it
  // through `reported`.
  if (!answer.photo) return score;
  for (size_t k = 0; k < 4; ++k) {
    score.cornerError[k] = PageAnalysis::Distance(truth.corners[k], answer.corners[k]);
    score.maxCornerError = std::max(score.maxCornerError, score.cornerError[k]);
  }
  // A page counts as found only when its worst corner, not the average corner, lies within
  // kFoundLimit pixels.
  score.found = score.maxCornerError <= kFoundLimit;
  // An outline looks the same after a quarter turn, so the difference is folded into [-45, 45].
  // For example, answer 88 against truth -1 gives d = 89, which folds to -1 and an error of 1.
  double d = answer.angle - TruthAngle(truth);
  while (d > 45.0) d -= 90.0;
  while (d < -45.0) d += 90.0;
  score.angleError = std::abs(d);
  return score;
}

Summary Summarise(const std::vector<Score>& scores) {
  Summary s;
  std::vector<double> corners, angles;
  for (const Score& score : scores) {
    if (!score.photoPage) {
      ++s.blankPages;
      if (!score.falseAlarm) ++s.blankQuiet;
      continue;
    }
    ++s.photoPages;
    if (score.found) ++s.found;
    if (!score.reported) continue;
    corners.insert(corners.end(), score.cornerError.begin(), score.cornerError.end());
    angles.push_back(score.angleError);
  }
  s.cornersMeasured = static_cast<int>(corners.size());
  s.meanError = Mean(corners);
  s.medianError = Percentile(corners, 0.5);
  s.p95Error = Percentile(corners, 0.95);
  // Corner figures pool all four corners of every reported photo page, so cornersMeasured is four
  // times the number of such pages.
  s.maxError = corners.empty() ? 0.0 : *std::max_element(corners.begin(), corners.end());
  s.meanAngleError = Mean(angles);
  s.medianAngleError = Percentile(angles, 0.5);
  s.maxAngleError = angles.empty() ? 0.0 : *std::max_element(angles.begin(), angles.end());
  return s;
}

}  // namespace Accuracy
