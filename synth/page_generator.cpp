// Draws a synthetic scanned page: paper, optional lid shadow, an antialiased
// textured photo, sensor noise and an optional transparency plane.
#include "synth/page_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "synth/draw.h"
#include "synth/random_field.h"

namespace Synth {
namespace {

// Upper bound on the page's width and height, checked by Validate before any buffer is sized.
constexpr int kMaxSide = 65535;

// Sine and cosine from a fixed series of basic operations: the platform's
// mathematics library may differ in the last bit, and the pages must not.
void SinCosDegrees(double degrees, double& sine, double& cosine) {
  // Reducing the angle to the range -180 to 180 keeps x within -pi to pi, so the fixed number of
  // series terms is enough. For example, 370 becomes 10 and 200 becomes -160. fmod keeps the sign,
  // so -190 first gives -190 and then 170.
  double reduced = std::fmod(degrees, 360.0);
  if (reduced > 180.0) reduced -= 360.0;
  if (reduced < -180.0) reduced += 360.0;
  const double x = reduced * (std::numbers::pi / 180.0);
  const double x2 = x * x;
  double sinTerm = x;
  double cosTerm = 1.0;
  sine = 0.0;
  cosine = 0.0;
  // Each pass adds the current terms, then turns x^(2k-1)/(2k-1)! into the next odd term and
  // x^(2k-2)/(2k-2)! into the next even term, flipping the sign. The products in the divisors
  // reach at most 60 x 61, so they stay well inside int.
  for (int k = 1; k <= 30; ++k) {
    sine += sinTerm;
    cosine += cosTerm;
    sinTerm = -sinTerm * x2 / static_cast<double>((2 * k) * (2 * k + 1));
    cosTerm = -cosTerm * x2 / static_cast<double>((2 * k - 1) * (2 * k));
  }
}

// The photo's look: a light-to-dark gradient with large light and dark
// patches, fine detail and slow colour drift, in its own (turned) frame.
// Kept between 25 and 170 so that its outline stands well clear of the paper.
class PhotoTexture {
 public:
  // Members are initialised in declaration order, which is also the order in which the fields
  // receive the shared generator. Reordering the members would change every photo.
  PhotoTexture(const PhotoRecipe& photo, Random& random)
      : height_(photo.height),
        light_(photo.width, photo.height, 57.0, random),
        hues_{ValueNoise(photo.width, photo.height, 97.0, random),
              ValueNoise(photo.width, photo.height, 89.0, random),
              ValueNoise(photo.width, photo.height, 101.0, random)},
        detail_(photo.width, photo.height, 7.0, random) {}

  // u, v: position inside the photo, from its top-left corner.
  void Sample(double u, double v, double* rgb) const {
    // The gradient runs from 140 at the top edge (v = 0) down to 75 at the bottom (v = height).
    // With zero noise the red channel at the top is 140 + 8 = 148.
    const double light =
        140.0 - 65.0 * (v / height_) + 40.0 * light_.At(u, v) + 12.0 * detail_.At(u, v);
    static constexpr double kTint[3] = {8.0, 0.0, -10.0};
    for (int k = 0; k < 3; ++k) {
      rgb[k] = std::clamp(light + kTint[k] + 18.0 * hues_[k].At(u, v), 25.0, 170.0);
    }
  }

 private:
  // Kept only to scale the vertical gradient.
  double height_;
  ValueNoise light_;
  ValueNoise hues_[3];
  ValueNoise detail_;
};

// The photo's centre, half sizes and turn, plus the pixel box outside which its coverage is zero.
struct Placement {
  double cx, cy, halfWidth, halfHeight, sine, cosine;
  int x0, y0, x1, y1;  // pixel bounds that may be touched, x1 and y1 exclusive
};

// The reach is the half extent of the turned rectangle's bounding box plus a two-pixel margin,
// because coverage fades over half a pixel past each edge. For a 100 x 60 photo at 90 degrees,
// reachX = 30 + 2 and reachY = 50 + 2. A photo lying wholly off the page clamps to an empty range,
// such as x0 == x1.
Placement Place(const PhotoRecipe& photo, int width, int height) {
  Placement p{};
  p.cx = photo.centerX;
  p.cy = photo.centerY;
  p.halfWidth = photo.width * 0.5;
  p.halfHeight = photo.height * 0.5;
  SinCosDegrees(photo.angleDegrees, p.sine, p.cosine);
  const double reachX = std::abs(p.cosine) * p.halfWidth + std::abs(p.sine) * p.halfHeight + 2.0;
  const double reachY = std::abs(p.sine) * p.halfWidth + std::abs(p.cosine) * p.halfHeight + 2.0;
  p.x0 = static_cast<int>(std::clamp(std::floor(p.cx - reachX), 0.0, double(width)));
  p.x1 = static_cast<int>(std::clamp(std::ceil(p.cx + reachX), 0.0, double(width)));
  p.y0 = static_cast<int>(std::clamp(std::floor(p.cy - reachY), 0.0, double(height)));
  p.y1 = static_cast<int>(std::clamp(std::ceil(p.cy + reachY), 0.0, double(height)));
  return p;
}

// Throws std::invalid_argument on the first bad value and returns nothing. The negated comparison
// also rejects NaN noise.
void Validate(const PageRecipe& recipe) {
  if (recipe.width < 1 || recipe.height < 1 || recipe.width > kMaxSide ||
      recipe.height > kMaxSide) {
    throw std::invalid_argument(
        "synthetic page size out of range: " + std::to_string(recipe.width) + " x " +
        std::to_string(recipe.height));
  }
  if (recipe.photo) {
    const PhotoRecipe& p = *recipe.photo;
    // All five values must be finite before they reach the trigonometry, the floor and ceil, and
    // the integer casts in Place.
    const double values[] = {p.centerX, p.centerY, p.width, p.height, p.angleDegrees};
    for (double v : values) {
      if (!std::isfinite(v)) throw std::invalid_argument("synthetic photo has a non-finite value");
    }
    if (p.width <= 0.0 || p.height <= 0.0) {
      throw std::invalid_argument("synthetic photo needs a positive width and height");
    }
  }
  if (!(recipe.noise >= 0.0) || !std::isfinite(recipe.noise)) {
    throw std::invalid_argument("synthetic page noise must be finite and not negative");
  }
}

}  // namespace

// Corners come out clockwise on screen from the photo's own top-left. For a 4 x 2 photo centred at
// the origin and turned 90 degrees, the top-left corner (-2, -1) maps to (-1, 2).
std::array<std::array<double, 2>, 4> PhotoCorners(const PhotoRecipe& photo) {
  double sine = 0.0;
  double cosine = 0.0;
  SinCosDegrees(photo.angleDegrees, sine, cosine);
  const double hw = photo.width * 0.5;
  const double hh = photo.height * 0.5;
  // Local corners, clockwise from top-left, turned counter-clockwise on
  // screen: x = u cos + v sin, y = -u sin + v cos.
  const double local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  std::array<std::array<double, 2>, 4> corners{};
  for (int k = 0; k < 4; ++k) {
    const double u = local[k][0];
    const double v = local[k][1];
    // This is the inverse of the turn that GeneratePage applies to pixel centres, so each corner
    // maps back to exactly (plus or minus hw, plus or minus hh) in the photo's frame.
    corners[k] = {photo.centerX + (u * cosine + v * sine), photo.centerY + (v * cosine - u * sine)};
  }
  return corners;
}

// Checks the recipe first, then fills the buffer row by row with interleaved channels. The page's
// corners stay those of the whole page unless a photo replaces them.
Page GeneratePage(const PageRecipe& recipe) {
  Validate(recipe);
  const int colorChannels = recipe.color ? 3 : 1;
  Page page;
  page.width = recipe.width;
  page.height = recipe.height;
  page.channels = colorChannels + (recipe.alpha ? 1 : 0);
  // The size is computed in size_t, so 65535 x 65535 x 4 cannot overflow an int product.
  page.pixels.resize(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height) *
                     static_cast<std::size_t>(page.channels));
  const double w = page.width;
  const double h = page.height;
  page.corners = {{{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}};

  // The same seed always yields the same page. The paper fields are built first, then any photo
  // texture, and the noise stream is seeded from whatever the generator gives after those.
  Random random(0x5EEDF00DULL ^ (static_cast<uint64_t>(recipe.seed) << 20U));
  const ValueNoise paperBroad(w, h, 83.0, random);
  const ValueNoise paperGrain(w, h, 3.0, random);
  static constexpr double kPaperRgb[3] = {240.0, 237.0, 229.0};
  static constexpr double kPaperGray = 236.0;

  std::optional<PhotoTexture> texture;
  Placement place{};
  if (recipe.photo) {
    page.corners = PhotoCorners(*recipe.photo);
    texture.emplace(*recipe.photo, random);
    place = Place(*recipe.photo, page.width, page.height);
  }
  Random noise(random.Next());

  // Stale values left from an earlier pixel do no harm, because they are only ever weighted by a
  // coverage of zero.
  double photoRgb[3] = {0.0, 0.0, 0.0};
  std::vector<double> broadRow(static_cast<std::size_t>(page.width));
  std::vector<double> grainRow(static_cast<std::size_t>(page.width));
  for (int y = 0; y < page.height; ++y) {
    const double py = y + 0.5;
    paperBroad.FillRow(py, page.width, broadRow.data());
    paperGrain.FillRow(py, page.width, grainRow.data());
    // Light falls off toward the hinge: a soft band along the top edge.
    double shade = 1.0;
    if (recipe.lidShadow) {
      // The shade is 0.68 near the top row, 0.84 at 45 px down and 0.968 at 135 px down.
      const double t = py / 45.0;
      shade = 1.0 - 0.32 / (1.0 + t * t);
    }
    const bool rowHasPhoto = texture && y >= place.y0 && y < place.y1;
    uint8_t* out = page.pixels.data() + static_cast<std::size_t>(y) *
                                            static_cast<std::size_t>(page.width) *
                                            static_cast<std::size_t>(page.channels);
    for (int x = 0; x < page.width; ++x) {
      const double px = x + 0.5;
      // The broad variation gets weight 4 and the grain weight 2, added to the paper's base level.
      const double paper = 4.0 * broadRow[x] + 2.0 * grainRow[x];
      double coverage = 0.0;
      if (rowHasPhoto && x >= place.x0 && x < place.x1) {
        const double dx = px - place.cx;
        const double dy = py - place.cy;
        // Turns the pixel centre into the photo's frame, undoing the turn that PhotoCorners
        // applies.
        const double u = dx * place.cosine - dy * place.sine;
        const double v = dx * place.sine + dy * place.cosine;
        // Area coverage of the pixel, separably along the photo's axes.
        const double cu = std::clamp(place.halfWidth + 0.5 - std::abs(u), 0.0, 1.0);
        const double cv = std::clamp(place.halfHeight + 0.5 - std::abs(v), 0.0, 1.0);
        coverage = cu * cv;
        // The texture's origin is the photo's top-left corner, so the frame is shifted by the half
        // sizes.
        if (coverage > 0.0) texture->Sample(u + place.halfWidth, v + place.halfHeight, photoRgb);
      }
      if (recipe.color) {
        for (int k = 0; k < 3; ++k) {
          const double mixed = (kPaperRgb[k] + paper) * (1.0 - coverage) + photoRgb[k] * coverage;
          // One Bell draw per channel in a fixed order keeps the noise reproducible for a given
          // seed.
          out[k] = ToByte(mixed * shade + recipe.noise * noise.Bell());
        }
      } else {
        // The weights sum to 1. The fixed grouping fixes the rounding order.
        const double photoGray = (photoRgb[0] * 0.3 + photoRgb[1] * 0.59) + photoRgb[2] * 0.11;
        const double mixed = (kPaperGray + paper) * (1.0 - coverage) + photoGray * coverage;
        out[0] = ToByte(mixed * shade + recipe.noise * noise.Bell());
      }
      if (recipe.alpha) {
        // Paper pixels get pageAlpha and photo pixels get 255, blended by coverage. For example,
        // pageAlpha 0 at coverage 0.5 gives 127.5.
        out[colorChannels] = ToByte(recipe.pageAlpha + (255.0 - recipe.pageAlpha) * coverage);
      }
      out += page.channels;
    }
  }
  return page;
}

}  // namespace Synth
