// The picture printed on a hard page's paper: broad tones, colour blobs, fine
// detail and a horizon, in one of the recipe's tone layouts.
#pragma once

#include "synth/draw.h"
#include "synth/hard_pages.h"
#include "synth/random_field.h"

namespace Synth {

class Picture {
 public:
  Picture(const HardPageRecipe& s, double width, double height, Draw& draw);

  // u, v from the picture's top-left corner along its own axes.
  void Sample(double u, double v, double* rgb) const;

 private:
  double Tone(double t) const;
  void LightenTowardSide(double u, double v, double* rgb) const;

  HardPageRecipe recipe_;
  double width_, height_;
  ValueNoise broad_;
  ValueNoise blobs_[3];
  ValueNoise detail_;
  double horizon_, horizonTilt_;
  int lineSide_;
  double lineDepth_;
};

}  // namespace Synth
