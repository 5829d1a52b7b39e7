// Walks a side's aligned profile from the outside in: the lid, perhaps its
// shadow, then the paper (perhaps a white margin, then the picture).
#include "pageanalysis/side_reading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pageanalysis/profile_series.h"

namespace PageAnalysis {
namespace {

struct Candidate {
  double k = 0.0;         // sub-pixel index of the steepest point
  double strength = 0.0;  // |gradient| there, gray levels per index
  int polarity = 0;       // sign of the gradient: +1 brighter outward
};

class Reader {
 public:
  Reader(const AlignedProfile& profile, const ReadOptions& options)
      : p_(profile),
        options_(options),
        t_(options_.tuning),
        mean_(profile.mean),
        roughSeries_(rough_) {
    const int n = profile.Size();
    // Gradient (per index) with a light [1 2 1] smoothing.
    std::vector<double> raw(static_cast<size_t>(n), kNaN);
    for (int k = 1; k + 1 < n; ++k)
      raw[static_cast<size_t>(k)] = 0.5 * (profile.mean[static_cast<size_t>(k + 1)] -
                                           profile.mean[static_cast<size_t>(k - 1)]);
    grad_.assign(static_cast<size_t>(n), kNaN);
    for (int k = 1; k + 1 < n; ++k)
      grad_[static_cast<size_t>(k)] = 0.25 * raw[static_cast<size_t>(k - 1)] +
                                      0.5 * raw[static_cast<size_t>(k)] +
                                      0.25 * raw[static_cast<size_t>(k + 1)];
    rough_.assign(static_cast<size_t>(n), kNaN);
    for (int k = 1; k + 1 < n; ++k) {
      double s = 0.0;
      int c = 0;
      for (int m = -1; m <= 1; ++m) {
        const double r = profile.roughness[static_cast<size_t>(k + m)];
        if (!std::isnan(r)) {
          s += r;
          ++c;
        }
      }
      if (c == 3) rough_[static_cast<size_t>(k)] = s / c;
    }
    calm_ = options.pageNoise > 0.0 ? options.pageNoise : profile.noise;
    // A median of n values scatters about 1.25 sigma / sqrt(n).
    const double meanNoise = 1.25 * calm_ / std::sqrt(std::max(1, profile.lines));
    gradThreshold_ = std::max(t_.gradMin, t_.gradNoiseFactor * meanNoise);
    stepThreshold_ = std::max(t_.stepMin, t_.stepNoiseFactor * meanNoise);
    FindLid();
    FindCandidates();
  }

  SideReading Read() {
    SideReading r;
    r.slope = p_.slope;
    r.tCentre = p_.tCentre;
    r.lid = lid_;
    r.expectedLid = options_.expectedLid;
    r.noise = calm_;
    if (std::isnan(lid_)) {
      r.note = "no lid in reach";
      return PageEdgeOr(r);
    }

    const Candidate* outer = OuterStep();
    Candidate textureEnd;
    if (outer == nullptr && TextureEnd(textureEnd)) {
      outer = &textureEnd;
      r.note = "paper edge where the picture's texture ends";
    }
    if (outer == nullptr) {
      r.note = "no step with the lid outside";
      return PageEdgeOr(r);
    }

    Candidate edge = *outer;
    if (outer->polarity > 0) {
      // Darker inside: the picture itself, or a shadow band before the paper.
      const Candidate* inner = nullptr;
      for (const Candidate& c : candidates_) {
        if (c.k >= outer->k - t_.bandMinWidth || c.k < outer->k - options_.maxBandWidth) continue;
        if (IsBand(c.k, outer->k)) {
          inner = &c;
          break;
        }
      }
      Candidate narrow;
      if (inner == nullptr && NarrowBand(*outer, narrow)) inner = &narrow;
      if (inner != nullptr) {
        r.band = true;
        edge = *inner;
        r.note = "paper edge inside a shadow band";
        if (inner->polarity > 0 && PaperLine(*inner, outer->k, edge))
          r.note = "paper edge outside a thin light line, inside a shadow band";
        r.bandWidth = (outer->k - edge.k) * p_.sStep;
      } else {
        r.note = "paper darker than the lid";
      }
    } else if (Glow(*outer, edge)) {
      r.note = "paper edge inside a glow of light";
    } else {
      r.note = "paper brighter than the lid";
    }

    r.found = true;
    r.offset = p_.OffsetOf(edge.k);
    r.polarity = edge.polarity;
    r.gradient = edge.strength;
    const double inside = mean_.Mean(edge.k - t_.contrastInside, edge.k - t_.stepGap);
    const double outside = mean_.Mean(edge.k + t_.stepGap, edge.k + t_.contrastOutside);
    r.contrast = std::abs(outside - inside);

    if (options_.maxMarginWidth > 0.0) FindMargin(edge, r);
    return r;
  }

 private:
  // The aligned profile's mean at sample k; NaN where nothing was measured.
  double MeanAt(int k) const { return p_.mean[static_cast<size_t>(k)]; }

  // The outermost step with something other than lid inside and a calm page
  // outside: the paper's edge or the outer side of a shadow band.
  const Candidate* OuterStep() const {
    for (const Candidate& c : candidates_) {
      if (!Smooth(c.k + t_.stepGap, c.k + t_.stepSpan)) continue;  // not the page outside
      // A step between two levels; dust and lid texture wiggle about one.
      const double inside = mean_.Mean(c.k - t_.stepSpan, c.k - t_.stepGap);
      const double outside = mean_.Mean(c.k + t_.stepGap, c.k + t_.stepSpan);
      if (std::isnan(inside) || std::isnan(outside) || std::abs(inside - outside) < stepThreshold_)
        continue;
      // Beyond the paper the lid comes back within a shadow's length; a pale
      // stretch of picture does not reach the lid's level.
      if (options_.expectedLid > 0.0) {
        const double brightest = mean_.Max(c.k + t_.stepGap, c.k + t_.lidReturn);
        if (std::isnan(brightest) || brightest < options_.expectedLid - options_.lidTolerance)
          continue;
      }
      return &c;
    }
    return nullptr;
  }

  void FindLid() {
    // The lid: the calm part of the outer two thirds, whatever its level.
    const int n = p_.Size();
    std::vector<double> levels;
    for (int k = n / t_.lidSkipDivisor; k < n; ++k) {
      const double m = MeanAt(k);
      const double r = rough_[static_cast<size_t>(k)];
      if (!std::isnan(m) && !std::isnan(r) && r <= CalmLimit()) levels.push_back(m);
    }
    if (levels.size() < static_cast<size_t>(t_.lidMinCalm)) {
      lid_ = kNaN;
      return;
    }
    std::nth_element(levels.begin(),
                     levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    lid_ = levels[levels.size() / 2];
  }

  void FindCandidates() {
    const int n = p_.Size();
    for (int k = 2; k + 2 < n; ++k) {
      const double g = grad_[static_cast<size_t>(k)];
      if (std::isnan(g) || std::abs(g) < gradThreshold_) continue;
      const double a = std::abs(grad_[static_cast<size_t>(k - 1)]);
      const double c = std::abs(grad_[static_cast<size_t>(k + 1)]);
      const double b = std::abs(g);
      if (std::isnan(a) || std::isnan(c) || b < a || b <= c) continue;
      // A step stands out from the slope on at least one side of it; a
      // ramp's wiggles have the same slope on both.
      if (b < t_.stepOverFlank * std::min(FlankSlope(k + t_.flankNear, k + t_.flankFar, 0),
                                          FlankSlope(k - t_.flankFar, k - t_.flankNear, 0)))
        continue;
      // Nor is it a step when the page keeps sloping the same way inside it:
      // that is a shadow ramp running on toward the paper.
      const int polarity = g > 0.0 ? 1 : -1;
      if (FlankSlope(k - t_.flankFar, k - t_.flankNear, polarity) >= t_.rampShare * b) continue;
      double shift = 0.0;
      const double denom = a - 2.0 * b + c;
      if (denom < 0.0) shift = std::clamp(0.5 * (a - c) / denom, -0.5, 0.5);
      candidates_.push_back({k + shift, b, g > 0.0 ? 1 : -1});
    }
    // Outermost first.
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& x, const Candidate& y) { return x.k > y.k; });
  }

  // Median gradient over an index range (0 outside the profile): its size
  // when polarity is 0, else its part in the polarity's direction.
  double FlankSlope(int from, int to, int polarity) const {
    std::vector<double> v;
    for (int k = std::max(from, 0); k <= std::min(to, p_.Size() - 1); ++k) {
      const double g = grad_[static_cast<size_t>(k)];
      if (!std::isnan(g)) v.push_back(polarity == 0 ? std::abs(g) : polarity * g);
    }
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }

  // Where the picture's texture ends and a calm page begins that reaches the
  // lid: the paper's edge when no clean step marks it (a soft shadow ramp).
  bool TextureEnd(Candidate& edge) const {
    const int n = p_.Size();
    for (int k = n - t_.textureClear; k >= t_.textureClear; --k) {
      if (!Smooth(k + t_.textureGap, k + t_.textureSpan) ||
          Smooth(k - t_.textureSpan, k - t_.textureGap))
        continue;
      if (options_.expectedLid > 0.0) {
        const double brightest = mean_.Max(k + t_.textureGap, k + t_.lidReturn);
        if (std::isnan(brightest) || brightest < options_.expectedLid - options_.lidTolerance)
          continue;
      }
      int best = k;
      for (int j = k - t_.textureSnap; j <= k + t_.textureSnap; ++j) {
        const double g = grad_[static_cast<size_t>(j)];
        if (!std::isnan(g) && std::abs(g) > std::abs(grad_[static_cast<size_t>(best)])) best = j;
      }
      const double g = grad_[static_cast<size_t>(best)];
      if (std::isnan(g) || std::abs(g) < gradThreshold_) return false;
      edge = {static_cast<double>(best), std::abs(g), g > 0.0 ? 1 : -1};
      return true;
    }
    return false;
  }

  double CalmLimit() const { return t_.calmNoiseFactor * calm_ + t_.calmMargin; }

  bool Smooth(double from, double to) const {
    const double r = roughSeries_.Median(from, to);
    return !std::isnan(r) && r <= CalmLimit();
  }

  // A calm stretch between two steps, darker than the lid, and something
  // different inside it.
  bool IsBand(double innerK, double outerK) const {
    // Calm, or at least far calmer than the picture inside it (a compressed
    // page rings inside a narrow band). Raw roughness: smoothing would spread
    // the two steps' roughness over a narrow band.
    const Series raw(p_.roughness);
    const double bandRough = raw.Median(innerK + t_.bandInset, outerK - t_.bandInset);
    const double insideRough = roughSeries_.Median(innerK - t_.pictureFar, innerK - t_.pictureNear);
    if (std::isnan(bandRough)) return false;
    const double level = mean_.Mean(innerK + t_.bandInset, outerK - t_.bandInset);
    if (std::isnan(level) ||
        level > lid_ - std::max(t_.bandBelowLidMin, t_.bandBelowLidShare * lid_))
      return false;
    const bool calm = bandRough <= CalmLimit() ||
                      (bandRough <= t_.bandRoughFactor * CalmLimit() && !std::isnan(insideRough) &&
                       bandRough <= t_.bandCalmerShare * insideRough);
    if (!calm && !DeepBand(innerK, outerK, level, bandRough)) return false;
    // Something else lies inside: another level, or a rougher page. Looked at
    // a little way in, so that a thin line in the picture, with the same
    // calm level on both sides of it, is not taken for the paper's edge.
    const double inside = mean_.Mean(innerK - t_.insideFar, innerK - t_.insideNear);
    const double insideFarRough = raw.Median(innerK - t_.insideFar, innerK - t_.insideNear);
    if (std::isnan(inside) || std::isnan(insideFarRough)) return false;
    return std::abs(inside - level) >= t_.insideLevelStep ||
           insideFarRough >= std::max(CalmLimit(), t_.insideRoughFactor * bandRough);
  }

  // A thin light line of paper just outside a dark picture, then the band:
  // the profile crests outside the band's inner step and dips again before
  // the band's outer one. The paper's edge is the steepest fall past the crest.
  bool PaperLine(const Candidate& inner, double outerK, Candidate& edge) const {
    const int from = static_cast<int>(std::ceil(inner.k));
    const int to = std::min(static_cast<int>(std::floor(inner.k + t_.paperLineReach)),
                            static_cast<int>(std::floor(outerK)) - 2);
    for (int k = from; k <= to; ++k) {
      if (std::isnan(MeanAt(k)) || std::isnan(MeanAt(k + 1)) || MeanAt(k) < MeanAt(k + 1)) continue;
      // The crest, then the band's lowest point before the outer step.
      double dip = MeanAt(k + 1);
      int fall = k;
      for (int j = k + 1; j < outerK && !std::isnan(MeanAt(j)); ++j) {
        if (MeanAt(j) > dip) break;
        if (MeanAt(j - 1) - MeanAt(j) > MeanAt(fall) - MeanAt(fall + 1)) fall = j - 1;
        dip = MeanAt(j);
      }
      if (MeanAt(k) - dip < t_.paperLineRise) return false;
      edge = {fall + 0.5, MeanAt(fall) - MeanAt(fall + 1), -1};
      return true;
    }
    return false;
  }

  // Light glowing just outside the paper's edge: a crest above the lid that
  // fades into it slowly, a rise inside it. The rise is the paper's edge.
  bool Glow(const Candidate& fall, Candidate& edge) const {
    int crest = -1;
    for (int k = static_cast<int>(std::ceil(fall.k - t_.glowReach)); k <= fall.k; ++k) {
      if (k >= 0 && !std::isnan(MeanAt(k)) && (crest < 0 || MeanAt(k) > MeanAt(crest))) crest = k;
    }
    if (crest < 0 || MeanAt(crest) < lid_ + t_.glowAboveLid) return false;
    // From 90 % of the crest's height above the lid down to 10 %.
    const double height = MeanAt(crest) - lid_;
    int high = crest, low = crest;
    while (high + 1 < p_.Size() && MeanAt(high + 1) >= lid_ + 0.9 * height) ++high;
    while (low + 1 < p_.Size() && MeanAt(low + 1) > lid_ + 0.1 * height) ++low;
    if (low + 1 >= p_.Size() || std::isnan(MeanAt(low + 1)) || low + 1 - high < t_.glowFall)
      return false;
    for (const Candidate& c : candidates_) {
      if (c.polarity > 0 && c.k < crest && c.k >= crest - t_.glowReach) {
        edge = c;
        return true;
      }
    }
    return false;
  }

  // A band too narrow for the smoothed gradient to part its steps: the
  // inner step from one-sample rises, a shoulder between it and the outer,
  // then the band's own checks.
  bool NarrowBand(const Candidate& outer, Candidate& inner) const {
    const auto rise = [this](int j) {  // from j to j + 1
      const double a = MeanAt(j), b = MeanAt(j + 1);
      return std::isnan(a) || std::isnan(b) ? kNaN : b - a;
    };
    const int outerJ = static_cast<int>(std::floor(outer.k - 0.5));
    const int last = static_cast<int>(std::ceil(outer.k - t_.narrowBandMax));
    if (last < 1 || outerJ + 1 >= p_.Size()) return false;
    const double outerRise = std::max(rise(outerJ), rise(outerJ + 1));
    double shoulder = kNaN;
    for (int j = static_cast<int>(std::floor(outer.k - 0.5 - t_.narrowBandMin)); j >= last; --j) {
      const double d = rise(j);
      const double between = rise(j + 1);
      if (std::isnan(d) || std::isnan(between) || std::isnan(outerRise)) return false;
      shoulder = std::isnan(shoulder) ? between : std::min(shoulder, between);
      if (d < between || d <= rise(j - 1) || d < gradThreshold_ ||
          d < t_.narrowStepShare * outerRise || shoulder > t_.narrowShoulderShare * d)
        continue;
      const double a = rise(j - 1), c = between;
      const double denom = a - 2.0 * d + c;
      const double shift = denom < 0.0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0;
      inner = {j + 0.5 + shift, d, 1};
      return IsBand(inner.k, outer.k);
    }
    return false;
  }

  // A deep grey band beside a darker picture: its steps wander a little
  // along the side, so it may be as rough as they make it, when it is narrow,
  // darkest next to the paper (lightening toward the lid) and the picture
  // inside is darker still.
  bool DeepBand(double innerK, double outerK, double level, double bandRough) const {
    if ((outerK - innerK) * p_.sStep > t_.deepBandWidth) return false;
    if (bandRough > CalmLimit() + t_.deepBandRoughShare * (lid_ - level)) return false;
    const double mid = 0.5 * (innerK + outerK);
    const double near = mean_.Mean(innerK + t_.bandInset, mid);
    const double far = mean_.Mean(mid, outerK - t_.bandInset);
    const double picture = mean_.Mean(innerK - t_.pictureFar, innerK - t_.pictureNear);
    return !std::isnan(near) && !std::isnan(far) && !std::isnan(picture) &&
           near <= far + CalmLimit() && picture < level - t_.deepBandAbovePicture;
  }

  void FindMargin(const Candidate& edge, SideReading& r) const {
    if (MarginFrom(edge, r) || edge.polarity <= 0) return;
    // A thin dark line along the paper's edge, too narrow and rough to read
    // as a band (a lid's shadow above a white border): the margin begins at
    // its inner side.
    for (const Candidate& c : candidates_) {
      if (c.k >= edge.k - t_.lineGap) continue;
      if (c.k < edge.k - options_.maxBandWidth / p_.sStep) return;
      if (c.polarity < 0) {
        MarginFrom(c, r);
        return;
      }
    }
  }

  bool MarginFrom(const Candidate& edge, SideReading& r) const {
    // A white margin: calm and bright just inside the edge, then the picture.
    const double level = mean_.Mean(edge.k - t_.marginLook, edge.k - t_.stepGap);
    if (std::isnan(level) || !Smooth(edge.k - t_.marginLook, edge.k - t_.stepGap)) return false;
    // A white border under a lid as pale as it (or paler, once levelled)
    // lies a little below the lid's level: such a margin needs the vote's
    // four sides.
    const bool grey = level < lid_ - t_.marginGreyBelowLid;
    if (level < t_.marginMinLevel ||
        level < lid_ - std::max(t_.marginGreyBelowLid, options_.marginBelowLid))
      return false;
    r.paleInside = true;
    for (const Candidate& c : candidates_) {
      if (c.k >= edge.k - t_.marginMinWidth) continue;
      if (c.k < edge.k - options_.maxMarginWidth / p_.sStep) break;
      if (!Smooth(c.k + t_.stepGap, edge.k - t_.stepGap)) break;  // the margin ended without a step
      const double inside = mean_.Mean(c.k - t_.contrastInside, c.k - t_.stepGap);
      if (std::isnan(inside)) break;
      if (std::abs(inside - level) >= t_.marginPictureStep ||
          !Smooth(c.k - t_.contrastInside, c.k - t_.stepGap)) {
        r.margin = true;
        r.greyMargin = grey;
        r.innerOffset = p_.OffsetOf(c.k);
        r.innerPolarity = c.polarity;
        return true;
      }
    }
    return false;
  }

  // When nothing outside looks like the lid: does the paper run on to where
  // the sampled area ends?
  SideReading PageEdgeOr(SideReading r) const {
    const int n = p_.Size();
    int last = -1;
    for (int k = n - 1; k >= 0; --k) {
      if (!std::isnan(MeanAt(k))) {
        last = k;
        break;
      }
    }
    if (last < 0 || !p_.areaEnds) return r;  // the profile was not cut short by the page
    // Paper running off the page keeps its texture or its step from the lid
    // right up to where the page ends; the bare lid does not.
    const double level = mean_.Mean(last - t_.pageEndLook, last);
    const bool calm = Smooth(last - t_.pageEndLook, last);
    const double lid = options_.expectedLid > 0.0 ? options_.expectedLid : lid_;
    const double tolerance = options_.expectedLid > 0.0 ? options_.lidTolerance : stepThreshold_;
    if (std::isnan(level) || (calm && (std::isnan(lid) || std::abs(level - lid) < tolerance)))
      return r;
    r.pageEdge = true;
    r.found = true;
    r.offset = p_.OffsetOf(last);
    r.note = "paper runs off the page";
    return r;
  }

  const AlignedProfile& p_;
  ReadOptions options_;
  const ReadingTuning& t_;
  Series mean_;
  std::vector<double> grad_;
  std::vector<double> rough_;
  Series roughSeries_;
  double calm_ = 0.0;
  double gradThreshold_ = 0.0;
  double stepThreshold_ = 0.0;
  double lid_ = kNaN;
  std::vector<Candidate> candidates_;
};

}  // namespace

SideReading ReadSide(const AlignedProfile& profile, const ReadOptions& options) {
  if (profile.Size() < options.tuning.minProfile) {
    SideReading r;
    r.note = "profile too short";
    return r;
  }
  return Reader(profile, options).Read();
}

}  // namespace PageAnalysis
