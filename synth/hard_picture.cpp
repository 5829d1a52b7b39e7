// Tones of the printed picture.
#include "synth/hard_picture.h"

#include <cmath>

namespace Synth {

// Members start in their declaration order, so the noise fields and then the horizon and line
// values take their draws in that order; reordering the header's members changes the picture made
// from a given draw.
Picture::Picture(const HardPageRecipe& s, double width, double height, Draw& draw)
    : recipe_(s),
      width_(width),
      height_(height),
      broad_(width, height, 90.0, draw.Source()),
      blobs_{ValueNoise(width, height, 47.0, draw.Source()),
             ValueNoise(width, height, 39.0, draw.Source()),
             ValueNoise(width, height, 55.0, draw.Source())},
      detail_(width, height, 5.0, draw.Source()),
      horizon_(draw.Uniform(0.25, 0.6) * height),
      horizonTilt_(draw.Uniform(-0.03, 0.03)),
      lineSide_(draw.Integer(0, 3)),
      lineDepth_(draw.Uniform(12.0, 40.0)) {}

void Picture::Sample(double u, double v, double* rgb) const {
  double t = 0.5 + 0.28 * broad_.At(u, v) + 0.07 * detail_.At(u, v);
  const double fromHorizon = v - (horizon_ + horizonTilt_ * (u - 0.5 * width_));
  // Brightens above the tilted horizon and darkens below it over a few pixels: 4 px above it,
  // tanh(2) ≈ 0.96 adds about 0.13.
  t += 0.14 * std::tanh(-fromHorizon / 2.0);
  if (recipe_.innerLine) {
    const double depth = lineSide_ == 0   ? v
                         : lineSide_ == 1 ? width_ - u
                         : lineSide_ == 2 ? height_ - v
                                          : u;
    // Darkens a band 3 px wide at lineDepth_ from the chosen side.
    if (std::abs(depth - lineDepth_) < 1.5) t -= 0.45;
  }
  static constexpr double kTint[3] = {0.03, 0.0, -0.04};
  for (int k = 0; k < 3; ++k) {
    // Each channel gets its own blob noise and tint, so colour varies while shared broad tones
    // keep the channels together.
    const double tk = Clamp01(t + 0.13 * blobs_[k].At(u, v) + kTint[k]);
    rgb[k] = Tone(tk);
  }
  if (recipe_.lightSide >= 0) LightenTowardSide(u, v, rgb);
}

// Light sky or sand: toward one side the picture fades to a few levels below
// the lid, keeping a trace of its detail.
void Picture::LightenTowardSide(double u, double v, double* rgb) const {
  const int side = recipe_.lightSide;
  const double depth = side == 0 ? v : side == 1 ? width_ - u : side == 2 ? height_ - v : u;
  // At depth 0 the weight is 1 and it falls to 0 at lightDepth; the max guards against a zero
  // depth.
  const double w = Clamp01(1.0 - depth / std::max(1.0, recipe_.lightDepth));
  const double sky = recipe_.lidLevel - recipe_.lightContrast + 1.5 * detail_.At(u, v);
  // w·(2−w) eases the fade, so w = 0.5 already moves 75% of the way to sky.
  for (int k = 0; k < 3; ++k) rgb[k] += (sky - rgb[k]) * w * (2.0 - w);
}

double Picture::Tone(double t) const {
  switch (recipe_.tone) {
    case PictureTone::kFaded:
      return recipe_.lidLevel - 62.0 + 55.0 * t;
    case PictureTone::kSnowy: {
      const double dark = 1.0 - t;
      // The cube keeps most tones near the lid: t = 0.5 gives lid − 23, and only t near 0 reaches
      // lid − 163.
      return recipe_.lidLevel - 3.0 - 160.0 * dark * dark * dark;
    }
    case PictureTone::kDark:
      return 4.0 + 70.0 * t;
    case PictureTone::kNormal:
      break;
  }
  // Clamped t in [0, 1] spans 18 to 223.
  return 18.0 + 205.0 * t;
}

}  // namespace Synth
