// Draws the hard synthetic scans: lid, shadows, bed strip, dust, the paper
// with its margin and picture, and sensor noise, one row at a time. Each
// effect is one step below; the row loop only mixes them.
#include "synth/hard_pages.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "synth/draw.h"
#include "synth/hard_picture.h"
#include "synth/paper_geometry.h"
#include "synth/random_field.h"

namespace Synth {
namespace {

struct Speck {
  double x, y, radius, level;
};

// The page must be 32 to 32767 pixels each way; paper size and border are checked only when there
// is a photo. For a 900 x 600 print the border must stay below (600 - 4) / 2 = 298 px, leaving
// more than 4 px of picture across.
void Validate(const HardPageRecipe& s) {
  if (s.width < 32 || s.height < 32 || s.width > 32767 || s.height > 32767)
    throw std::invalid_argument("hard page size out of range: " + std::to_string(s.width) + " x " +
                                std::to_string(s.height));
  const double values[] = {s.centerX,      s.centerY, s.paperWidth, s.paperHeight,  s.angleDegrees,
                           s.shearDegrees, s.border,  s.noise,      s.edgeSoftness, s.lidLevel};
  for (double v : values)
    if (!std::isfinite(v)) throw std::invalid_argument("hard page recipe has a non-finite value");
  if (s.hasPhoto && (s.paperWidth < 8.0 || s.paperHeight < 8.0))
    throw std::invalid_argument("hard page paper is too small");
  if (s.hasPhoto &&
      (s.border < 0.0 || 2.0 * s.border >= std::min(s.paperWidth, s.paperHeight) - 4.0))
    throw std::invalid_argument("hard page border does not fit the paper");
  if (std::abs(s.shearDegrees) > 5.0) throw std::invalid_argument("hard page shear is too large");
  // edgeSoftness divides every coverage ramp, and a ramp from 0 to 1 spans exactly that many
  // pixels, so the floor keeps each edge at least a quarter pixel wide.
  if (s.noise < 0.0 || s.edgeSoftness < 0.25)
    throw std::invalid_argument("hard page noise or softness out of range");
}

// Everything the drawing of one page reads, built once in the order the
// random source is drawn from.
struct Scene {
  // Members are initialized in declaration order, and each of these draws from the random source,
  // so reordering the fields would change the bytes of every page.
  Scene(const HardPageRecipe& recipe, Draw& draw)
      : s(recipe),
        w(recipe.width),
        h(recipe.height),
        lidBroad(w, h, 260.0, draw.Source()),
        lidGrain(w, h, 3.0, draw.Source()),
        stripTexture(w, h, 9.0, draw.Source()),
        slopeX(draw.Uniform(-1.0, 1.0)),
        slopeY(draw.Uniform(-1.0, 1.0)) {}

  const HardPageRecipe& s;
  double w, h;
  ValueNoise lidBroad, lidGrain, stripTexture;
  double slopeX, slopeY;
  // The fields from here on are filled by PlacePaper and ScatterDust; on a page without a photo
  // the sides stay default-constructed and the texture empty.
  std::array<HalfPlane, 4> paperSides{};
  std::array<HalfPlane, 4> pictureSides{};
  std::optional<Picture> texture;
  double cosA = 1.0, sinA = 0.0, shearTan = 0.0, maxShadow = 0.0;
  std::vector<Speck> specks;
};

// The paper and the picture inside its margin, and their visible outlines.
void PlacePaper(Scene& scene, Draw& draw, HardPage& out) {
  const HardPageRecipe& s = scene.s;
  const Corners paper = PaperCorners(s);
  const Corners picture = s.border > 0.0 ? Inset(paper, s.border) : paper;
  scene.paperSides = HalfPlanesOf(paper);
  scene.pictureSides = HalfPlanesOf(picture);
  // The texture is the paper less the margin on both sides, e.g. 900 x 600 with a 20 px border
  // gives 860 x 560; its draws follow the Scene's own.
  scene.texture.emplace(s, s.paperWidth - 2.0 * s.border, s.paperHeight - 2.0 * s.border, draw);
  scene.cosA = std::cos(s.angleDegrees * std::numbers::pi / 180.0);
  scene.sinA = std::sin(s.angleDegrees * std::numbers::pi / 180.0);
  scene.shearTan = std::tan(s.shearDegrees * std::numbers::pi / 180.0);
  // maxShadow bounds how far outside the paper shadows are worked out: the band plus 3 px, or six
  // ramp lengths, where exp(-6) leaves under 0.3% of the ramp's depth.
  for (const SideShadow& side : s.shadows)
    scene.maxShadow = std::max({scene.maxShadow, side.bandWidth + 3.0, 6.0 * side.rampLength});
  const auto visible = ClipToPage(paper, scene.w, scene.h, s.angleDegrees);
  if (!visible) throw std::invalid_argument("hard page paper is not a quad on the page");
  out.paper = *visible;
  const auto visiblePicture = ClipToPage(picture, scene.w, scene.h, s.angleDegrees);
  out.picture = visiblePicture ? *visiblePicture : *visible;
  out.page.corners = out.paper;
}

// Dust: specks in a loose line outside one side of the paper, or scattered
// over a blank page.
void ScatterDust(Scene& scene, Draw& draw) {
  const HardPageRecipe& s = scene.s;
  // Dust along a side needs a photo and a side index of 0 to 3; any other index gives a photo page
  // no dust.
  if (s.hasPhoto && s.dustSide >= 0 && s.dustSide < 4) {
    const HalfPlane& side = scene.paperSides[static_cast<size_t>(s.dustSide)];
    for (int i = 0; i < s.dustCount; ++i) {
      const double along = draw.Uniform(0.02, 0.98) * side.length;
      // Each speck sits at a random point on the middle 96% of the side, dustDistance plus or
      // minus 6 px along the negated side normal.
      const double outward = s.dustDistance + draw.Uniform(-6.0, 6.0);
      scene.specks.push_back({side.ax + side.ux * along - side.nx * outward,
                              side.ay + side.uy * along - side.ny * outward, draw.Uniform(0.8, 2.5),
                              draw.Uniform(40.0, 150.0)});
    }
  } else if (!s.hasPhoto && s.kind == HardKind::kBlank && draw.Chance(0.3)) {
    // A blank page gets dust on three draws in ten, then 25 specks kept 20 px from the page edges.
    for (int i = 0; i < 25; ++i)
      scene.specks.push_back({draw.Uniform(20.0, scene.w - 20.0),
                              draw.Uniform(20.0, scene.h - 20.0), draw.Uniform(0.8, 2.5),
                              draw.Uniform(40.0, 150.0)});
  }
}

// The noise fields of one row.
struct RowFields {
  std::vector<double> broad, grain, strip;
};

// The lid: level, a broad drift for uneven lids, fine grain, hinge shade.
double LidAt(const Scene& scene, const RowFields& row, int x, double px, double py, double hinge) {
  const HardPageRecipe& s = scene.s;
  // drift stays in 0..1: a midpoint of 0.5, a tilt of at most plus or minus 0.25 from the two
  // slopes across the page, plus the broad noise scaled by 0.35.
  const double drift = Clamp01(
      0.5 + 0.25 * (scene.slopeX * (px / scene.w - 0.5) + scene.slopeY * (py / scene.h - 0.5)) +
      0.35 * row.broad[static_cast<size_t>(x)]);
  // With lidLevel 242 and lidUnevenness 0.1, the darkest spot (drift 1) falls to 217.8 before
  // grain and hinge shade.
  const double lid =
      s.lidLevel * (1.0 - s.lidUnevenness * drift) + 1.5 * row.grain[static_cast<size_t>(x)];
  return lid * hinge;
}

// How much of the lid's light one side's shadow takes away at distance e
// outside the paper (`along` the side).
double ShadowDark(const SideShadow& sh, const HalfPlane& side, double e, double along) {
  double dark = 0.0;
  // The band runs past each end of the side by its own width, wrapping the corners; the ramp
  // covers only the side itself.
  if (sh.bandWidth > 0.0 && along > -sh.bandWidth && along < side.length + sh.bandWidth) {
    // The band keeps full depth out to bandWidth - 0.6 px and is gone by bandWidth + 0.6; for
    // bandWidth 10, e = 10 gives half depth.
    double band = sh.bandDepth * Clamp01((sh.bandWidth - e) / 1.2 + 0.5);
    if (sh.bandTaper > 0.0) band *= 1.0 - sh.bandTaper * Clamp01(e / sh.bandWidth);
    dark += band;
  }
  if (sh.rampLength > 0.0 && along > 0.0 && along < side.length)
    dark += sh.rampDepth * std::exp(-e / sh.rampLength);
  return dark;
}

struct Cover {
  double paper = 0.0;    // share of the pixel the paper covers
  double picture = 0.0;  // share the picture covers
  double shade = 1.0;    // the lid's light left by its shadows
};

// Within a corner's radius of both its sides the paper follows a quarter
// circle instead of the sides' lines, which meet just outside it.
void RoundCorners(const Scene& scene, double px, double py, Cover& c) {
  const HardPageRecipe& s = scene.s;
  const double r = s.cornerRadius;
  // a and b are the pixel's inside distances from side (k + 3) % 4 and side k; only pixels within
  // r of both lie in that corner's square.
  for (size_t k = 0; k < 4; ++k) {
    const double a = scene.paperSides[(k + 3) % 4].Inside(px, py);
    const double b = scene.paperSides[k].Inside(px, py);
    if (a >= r || b >= r) continue;
    // inside is the distance into a circle of radius r centred r inside both sides: where the
    // sides meet (a = b = 0) with r = 10 it is 10 - 14.14 = -4.14, so no paper.
    const double inside = r - std::hypot(r - a, r - b);
    // The minimum only ever removes paper, and the picture never covers more than the paper.
    c.paper = std::min(c.paper, Clamp01(0.5 + inside / s.edgeSoftness));
    c.picture = std::min(c.picture, c.paper);
  }
}

Cover PaperCoverAt(const Scene& scene, double px, double py) {
  const HardPageRecipe& s = scene.s;
  // Coverage is the product of every side's ramp, so a pixel half outside one side gets half
  // coverage.
  Cover c{1.0, 1.0, 1.0};
  for (size_t k = 0; k < 4; ++k) {
    const HalfPlane& side = scene.paperSides[k];
    const double d = side.Inside(px, py);
    c.paper *= Clamp01(0.5 + d / s.edgeSoftness);
    // Shadows are worked out only from 1 px inside the edge out to maxShadow; e is clamped to 0
    // inside the paper.
    if (d < 1.0 && -d < scene.maxShadow) {
      const double dark = ShadowDark(s.shadows[k], side, std::max(0.0, -d), side.Along(px, py));
      // Each side's shadow leaves at least a tenth of the light, and shadows of different sides
      // multiply.
      c.shade *= 1.0 - std::min(dark, 0.9);
    }
    if (s.border > 0.0)
      c.picture *= Clamp01(0.5 + scene.pictureSides[k].Inside(px, py) / s.edgeSoftness);
  }
  if (s.border <= 0.0) c.picture = c.paper;
  if (s.cornerRadius > 0.0) RoundCorners(scene, px, py, c);
  return c;
}

// The scanner bed beyond the lid's reach along one page edge.
double BedCoverAt(const Scene& scene, double px, double py) {
  const HardPageRecipe& s = scene.s;
  if (s.bedStripSide < 0) return 0.0;
  // into is how far the pixel lies inside the strip from its inner edge, for sides 0 to 3 as top,
  // right, bottom, left.
  const double into = s.bedStripSide == 0   ? s.bedStripWidth - py
                      : s.bedStripSide == 1 ? px - (scene.w - s.bedStripWidth)
                      : s.bedStripSide == 2 ? py - (scene.h - s.bedStripWidth)
                                            : s.bedStripWidth - px;
  // Coverage ramps over 1.5 px: for a top strip 20 px wide, py = 20 gives 0.5 and py = 19.25 gives
  // 1.
  return Clamp01(0.5 + into / 1.5);
}

// The dust speck covering the pixel most, and its level.
double SpeckAt(const std::vector<Speck>& specks, double px, double py, double& level) {
  double speck = 0.0;
  for (const Speck& d : specks) {
    if (std::abs(d.y - py) > d.radius + 1.0 || std::abs(d.x - px) > d.radius + 1.0) continue;
    // Coverage is full within radius - 0.5 of the centre and gone beyond radius + 0.5.
    const double c = Clamp01(d.radius + 0.5 - std::hypot(d.x - px, d.y - py));
    if (c > speck) {
      // Only the best-covering speck sets the level; with none near, level keeps the caller's
      // value and the coverage stays 0.
      speck = c;
      level = d.level;
    }
  }
  return speck;
}

void PictureAt(const Scene& scene, double px, double py, double* pic) {
  const HardPageRecipe& s = scene.s;
  const double dx = px - s.centerX;
  const double dy = py - s.centerY;
  // Turns the offset from the paper's centre into the paper's axes by the recipe's angle, then
  // slides u by v times tan(shear) to remove the shear of the left and right sides.
  double u = dx * scene.cosA - dy * scene.sinA;
  const double v = dx * scene.sinA + dy * scene.cosA;
  u -= v * scene.shearTan;
  // Moves the origin from the paper's centre to the picture's corner inside the margin, matching
  // the texture size set in PlacePaper.
  scene.texture->Sample(u + 0.5 * s.paperWidth - s.border, v + 0.5 * s.paperHeight - s.border, pic);
}

void DrawRow(const Scene& scene, int y, RowFields& row, Random& noise, uint8_t* out) {
  static constexpr double kLidTint[3] = {0.0, -2.0, -6.0};
  static constexpr double kPaperTint[3] = {0.0, -1.0, -4.0};
  const HardPageRecipe& s = scene.s;
  const int channels = s.color ? 3 : 1;
  const double py = y + 0.5;
  scene.lidBroad.FillRow(py, s.width, row.broad.data());
  scene.lidGrain.FillRow(py, s.width, row.grain.data());
  scene.stripTexture.FillRow(py, s.width, row.strip.data());
  // The hinge shade fades away from the top: with hingeShadow 0.2 the light is about 0.8 at the
  // top row, 0.9 at py = 45 and 0.98 at py = 135.
  const double hinge = 1.0 - s.hingeShadow / (1.0 + (py / 45.0) * (py / 45.0));
  double rgb[3] = {0.0, 0.0, 0.0};
  double pic[3] = {0.0, 0.0, 0.0};
  for (int x = 0; x < s.width; ++x) {
    const double px = x + 0.5;
    double lid = LidAt(scene, row, x, px, py, hinge);
    // Without a photo the cover stays empty, so only the lid, bed strip and dust show.
    Cover cover;
    cover.shade = 1.0;
    if (s.hasPhoto) {
      cover = PaperCoverAt(scene, px, py);
      lid *= cover.shade;
    }
    const double bed = BedCoverAt(scene, px, py);
    const double bedValue = s.bedStripLevel + 6.0 * row.strip[static_cast<size_t>(x)];
    double speckLevel = 0.0;
    const double speck = SpeckAt(scene.specks, px, py, speckLevel);
    // Where the picture does not show, pic keeps an older sample, which zero coverage leaves out
    // of the mix.
    if (cover.picture > 0.0) PictureAt(scene, px, py, pic);
    const double paperGrain = 1.2 * row.grain[static_cast<size_t>(x)];
    // Layers mix in order, each pulling the value toward its own level by its coverage: lid, dust,
    // bed strip, paper, picture, so later layers hide earlier ones.
    for (int k = 0; k < 3; ++k) {
      double v = lid + kLidTint[k];
      v += (speckLevel - v) * speck;
      v += (bedValue - v) * bed;
      v += (s.paperWhite + kPaperTint[k] + paperGrain - v) * cover.paper;
      v += (pic[k] - v) * cover.picture;
      rgb[k] = v;
    }
    if (channels == 3) {
      // Noise is drawn for each channel of each pixel in row order, so a recipe always yields the
      // same bytes.
      for (int k = 0; k < 3; ++k) out[k] = ToByte(rgb[k] + s.noise * noise.Bell());
    } else {
      // For 248, 246, 242 the weights give 74.4 + 145.14 + 26.62 = 246.16, stored as 246 before
      // noise.
      const double gray = (rgb[0] * 0.3 + rgb[1] * 0.59) + rgb[2] * 0.11;
      out[0] = ToByte(gray + s.noise * noise.Bell());
    }
    out += channels;
  }
}

}  // namespace

HardPage GenerateHardPage(const HardPageRecipe& s) {
  Validate(s);
  HardPage out;
  out.recipe = s;
  out.hasPhoto = s.hasPhoto;
  Page& page = out.page;
  page.width = s.width;
  page.height = s.height;
  const int channels = s.color ? 3 : 1;
  page.channels = channels;
  page.pixels.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) *
                     static_cast<size_t>(channels));
  const double w = s.width;
  const double h = s.height;
  // The truth corners start as the whole page; PlacePaper replaces them when there is a photo.
  page.corners = {{{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}};

  // The seed and the kind are shifted into different bits, so one seed gives different pages for
  // different kinds.
  Draw draw(0x51DE5EEDULL ^ (static_cast<uint64_t>(s.seed) << 21U) ^
            (static_cast<uint64_t>(static_cast<int>(s.kind)) << 50U));
  Scene scene(out.recipe, draw);
  // The paper is placed before the dust, since dust along a side reads the paper's sides and both
  // draw from the same source in this order.
  if (s.hasPhoto) PlacePaper(scene, draw, out);
  ScatterDust(scene, draw);

  // Per-pixel noise comes from its own source, seeded after all scene draws, so it never
  // interleaves with them.
  Random noise(draw.Source().Next());
  RowFields row;
  row.broad.resize(static_cast<size_t>(s.width));
  row.grain.resize(static_cast<size_t>(s.width));
  row.strip.resize(static_cast<size_t>(s.width));
  for (int y = 0; y < s.height; ++y) {
    uint8_t* rowOut = page.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width) *
                                               static_cast<size_t>(channels);
    DrawRow(scene, y, row, noise, rowOut);
  }
  return out;
}

}  // namespace Synth
