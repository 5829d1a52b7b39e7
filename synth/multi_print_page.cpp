// Several hard pages sharing one bed, composed into one page: each print's
// paper and the shadow it casts are taken from its own page.
#include "synth/multi_print_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "synth/kind_names.h"
#include "synth/random_field.h"

namespace Synth {
namespace {

constexpr std::array<std::string_view, static_cast<int>(MultiKind::kCount)> kNames = {
    "grid",  "tight-gap", "shadow-gap", "white-border", "tones",   "turned",
    "sizes", "bed-strip", "dust",       "lid",          "overlap", "blank"};

// Uniform draws from the generator's own source.
class Dice {
 public:
  explicit Dice(uint64_t seed) : random_(seed) {}
  double Uniform(double lo, double hi) { return lo + (hi - lo) * 0.5 * (random_.Signed() + 1.0); }
  int Integer(int lo, int hi) {
    return lo + static_cast<int>(random_.Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

 private:
  Random random_;
};

struct Layout {
  int count = 0;
  double gapLo = 60.0, gapHi = 200.0;  // px between neighbouring cells
  double fill = 0.85;                  // share of its cell a print spans at most
  bool tight = false;                  // prints fill their cells: the gap is the cell gap
};

Layout LayoutFor(MultiKind kind, Dice& dice) {
  Layout l;
  l.count = kind == MultiKind::kTurned ? dice.Integer(2, 4) : dice.Integer(2, 8);
  if (kind == MultiKind::kTightGap || kind == MultiKind::kShadowGap ||
      kind == MultiKind::kWhiteBorder) {
    l.tight = true;
    l.fill = 1.0;
    l.gapLo = kind == MultiKind::kTightGap ? 3.0 : 10.0;
    l.gapHi = kind == MultiKind::kTightGap ? 10.0 : 40.0;
  }
  return l;
}

// The paper of one print in a cell: its size, angle and centre.
void PlaceInCell(HardPageRecipe& p, MultiKind kind, const Layout& l, double cx, double cy,
                 double cw, double ch, Dice& dice) {
  double angle = dice.Chance(0.85) ? dice.Uniform(-8.0, 8.0) : dice.Uniform(-20.0, 20.0);
  if (kind == MultiKind::kTurned) angle = dice.Uniform(-45.0, 45.0);
  if (l.tight) angle = dice.Uniform(-0.3, 0.3);
  double w = cw * l.fill, h = ch * l.fill;
  if (kind == MultiKind::kSizes) {
    const double aspect = dice.Chance(0.5) ? 1.0 : 2.5 / 3.5;  // square or wallet
    const double scale = dice.Uniform(0.5, 0.9);
    h = std::min(cw / aspect, ch) * scale;
    w = h * aspect;
    if (dice.Chance(0.5)) std::swap(w, h);
  } else if (!l.tight) {
    w *= dice.Uniform(0.75, 1.0);
    h *= dice.Uniform(0.75, 1.0);
  }
  const double c = std::abs(std::cos(angle * std::numbers::pi / 180.0));
  const double s = std::abs(std::sin(angle * std::numbers::pi / 180.0));
  const double fit = std::min({1.0, cw / (w * c + h * s), ch / (w * s + h * c)});
  p.paperWidth = w * fit;
  p.paperHeight = h * fit;
  p.angleDegrees = angle;
  const double spareX = cw - (p.paperWidth * c + p.paperHeight * s);
  const double spareY = ch - (p.paperWidth * s + p.paperHeight * c);
  p.centerX = cx + (l.tight ? 0.0 : dice.Uniform(-0.5, 0.5) * spareX);
  p.centerY = cy + (l.tight ? 0.0 : dice.Uniform(-0.5, 0.5) * spareY);
}

// The look of one print: border, tone and the shadow it casts.
void StylePrint(HardPageRecipe& p, MultiKind kind, int index, Dice& dice) {
  p.shadows = {};
  p.border = 0.0;
  p.tone = PictureTone::kNormal;
  if (kind == MultiKind::kWhiteBorder || (kind != MultiKind::kTones && dice.Chance(0.15)))
    p.border = dice.Uniform(0.03, 0.07) * std::min(p.paperWidth, p.paperHeight);
  if (kind == MultiKind::kTones) p.tone = index % 2 ? PictureTone::kDark : PictureTone::kFaded;
  if (kind == MultiKind::kShadowGap || dice.Chance(0.2)) {
    p.shadows[1].bandWidth = dice.Uniform(4.0, 9.0);
    p.shadows[1].bandDepth = dice.Uniform(0.25, 0.6);
    p.shadows[2].rampLength = dice.Uniform(4.0, 12.0);
    p.shadows[2].rampDepth = dice.Uniform(0.15, 0.35);
  }
}

void ShiftOver(MultiPrintRecipe& r, Dice& dice) {
  if (r.prints.size() < 2) return;
  HardPageRecipe& a = r.prints[0];
  HardPageRecipe& b = r.prints[1];
  // The second slides toward the first until a fifth to a third of it lies over it.
  const double dx = a.centerX - b.centerX, dy = a.centerY - b.centerY;
  const double reach = 0.5 * (a.paperWidth + b.paperWidth);
  const double over = dice.Uniform(0.2, 0.33) * b.paperWidth;
  const double length = std::hypot(dx, dy);
  if (!(length > 0.0)) return;
  const double move = std::max(0.0, length - (reach - over));
  b.centerX += dx / length * move;
  b.centerY += dy / length * move;
  r.overlapGroup[0] = r.overlapGroup[1] = 0;
}

// Largest outward distance of (x, y) from the quad's sides: <= 0 inside.
double Outside(const Outline& q, double x, double y) {
  double d = -1e30;
  for (int k = 0; k < 4; ++k) {
    const auto& a = q[k];
    const auto& b = q[(k + 1) % 4];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (!(len > 0.0)) continue;
    // Clockwise on screen: outward is the side turned a quarter anticlockwise.
    const double nx = (b[1] - a[1]) / len, ny = -(b[0] - a[0]) / len;
    d = std::max(d, (x - a[0]) * nx + (y - a[1]) * ny);
  }
  return d;
}

// Calls f(index of the pixel's first byte, outward distance) for each pixel
// within `reach` of the quad's box.
template <typename F>
void ForEachNear(const Page& page, const Outline& q, double reach, F f) {
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (const auto& c : q) {
    x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]);
    x1 = std::max(x1, c[0]), y1 = std::max(y1, c[1]);
  }
  const int left = std::max(0, static_cast<int>(x0 - reach) - 1);
  const int top = std::max(0, static_cast<int>(y0 - reach) - 1);
  const int right = std::min(page.width - 1, static_cast<int>(x1 + reach) + 1);
  const int bottom = std::min(page.height - 1, static_cast<int>(y1 + reach) + 1);
  const auto n = static_cast<size_t>(page.channels);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      f((static_cast<size_t>(y) * page.width + x) * n, Outside(q, x + 0.5, y + 0.5));
}

// Copies the paper of `from` (the pixels within a pixel of the quad) onto the page.
void ComposePaper(Page& page, const Page& from, const Outline& q) {
  ForEachNear(page, q, 1.0, [&](size_t i, double d) {
    if (d <= 1.0)
      std::copy_n(from.pixels.begin() + static_cast<std::ptrdiff_t>(i), page.channels,
                  page.pixels.begin() + static_cast<std::ptrdiff_t>(i));
  });
}

// Darkens the page within `reach` outside the quad by the shadow the print
// casts: the ratio of its page drawn without noise to the same page drawn
// without shadows. The bed keeps its own noise and no edge is left where
// the reach ends (the darker of two noisy lids would leave one).
void ComposeShadow(Page& page, const Page& shadowed, const Page& plain, const Outline& q,
                   double reach) {
  ForEachNear(page, q, reach, [&](size_t i, double d) {
    if (d <= 1.0 || d > reach) return;
    for (size_t c = 0; c < static_cast<size_t>(page.channels); ++c) {
      const double lit = plain.pixels[i + c];
      if (!(lit > 0.0)) continue;
      const double v = page.pixels[i + c] * (shadowed.pixels[i + c] / lit);
      page.pixels[i + c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
  });
}

// Dark specks and thin hairs on the bare bed, away from the prints.
void Soil(Page& page, const MultiPrintRecipe& r) {
  Dice dice(0xD057ULL ^ (static_cast<uint64_t>(r.seed) << 20U));
  const auto n = static_cast<size_t>(page.channels);
  const auto darken = [&](int x, int y, double level) {
    if (x < 0 || y < 0 || x >= page.width || y >= page.height) return;
    const size_t i = (static_cast<size_t>(y) * page.width + x) * n;
    for (size_t c = 0; c < n && c < 3; ++c)
      page.pixels[i + c] = static_cast<uint8_t>(std::min<double>(page.pixels[i + c], level));
  };
  for (int k = 0; k < r.dustSpecks; ++k) {
    const int cx = dice.Integer(10, page.width - 10), cy = dice.Integer(10, page.height - 10);
    const int radius = dice.Integer(1, 4);
    const double level = dice.Uniform(40.0, 160.0);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius) darken(cx + dx, cy + dy, level);
  }
  for (int k = 0; k < r.hairs; ++k) {
    double x = dice.Uniform(20.0, page.width - 20.0), y = dice.Uniform(20.0, page.height - 20.0);
    double heading = dice.Uniform(-std::numbers::pi, std::numbers::pi);
    const int steps = dice.Integer(60, 250);
    for (int s = 0; s < steps; ++s) {
      darken(static_cast<int>(x), static_cast<int>(y), 90.0);
      heading += dice.Uniform(-0.08, 0.08);
      x += std::cos(heading);
      y += std::sin(heading);
    }
  }
}

}  // namespace

std::string_view MultiKindName(MultiKind kind) {
  return kNames[static_cast<size_t>(kind)];
}

std::optional<MultiKind> MultiKindFromName(std::string_view name) {
  return KindFromName<MultiKind>(kNames, name);
}

MultiPrintRecipe MakeMultiPrintRecipe(MultiKind kind, uint32_t seed, int width, int height) {
  Dice dice(0x3A17ULL ^ (static_cast<uint64_t>(seed) << 13U) ^
            (static_cast<uint64_t>(static_cast<int>(kind)) << 41U));
  MultiPrintRecipe r;
  r.kind = kind;
  r.seed = seed;
  HardKind bedKind = HardKind::kPlain;
  if (kind == MultiKind::kBedStrip) bedKind = HardKind::kBedStrip;
  if (kind == MultiKind::kLid)
    bedKind = dice.Chance(0.5) ? HardKind::kGreyLid : HardKind::kUnevenLid;
  r.bed = MakeHardPageRecipe(bedKind, seed, width, height);
  r.bed.hasPhoto = false;
  r.bed.dustSide = -1;
  r.bed.jpegQuality = 0;
  if (kind == MultiKind::kDust) {
    r.dustSpecks = dice.Integer(10, 60);
    r.hairs = dice.Integer(1, 4);
  }
  if (kind == MultiKind::kBlank) return r;

  const Layout l = LayoutFor(kind, dice);
  const int cols = std::max(
      1, static_cast<int>(std::ceil(std::sqrt(l.count * static_cast<double>(width) / height))));
  const int rows = (l.count + cols - 1) / cols;
  const double gap = dice.Uniform(l.gapLo, l.gapHi);
  std::array<double, 4> keep{60.0, 60.0, 60.0, 60.0};  // top, right, bottom, left
  if (r.bed.bedStripSide >= 0) keep[static_cast<size_t>(r.bed.bedStripSide)] += r.bed.bedStripWidth;
  const double cw = (width - keep[1] - keep[3] - (cols - 1) * gap) / cols;
  const double ch = (height - keep[0] - keep[2] - (rows - 1) * gap) / rows;
  for (int i = 0; i < l.count; ++i) {
    HardPageRecipe p = r.bed;
    p.hasPhoto = true;
    const double cx = keep[3] + (i % cols) * (cw + gap) + 0.5 * cw;
    const double cy = keep[0] + (i / cols) * (ch + gap) + 0.5 * ch;
    PlaceInCell(p, kind, l, cx, cy, cw, ch, dice);
    StylePrint(p, kind, i, dice);
    r.prints.push_back(p);
  }
  r.overlapGroup.assign(r.prints.size(), -1);
  if (kind == MultiKind::kOverlap) ShiftOver(r, dice);
  return r;
}

MultiPrintPage GenerateMultiPrintPage(const MultiPrintRecipe& recipe) {
  MultiPrintPage out;
  out.recipe = recipe;
  out.page = GenerateHardPage(recipe.bed).page;
  std::vector<HardPage> prints;
  for (const HardPageRecipe& p : recipe.prints) prints.push_back(GenerateHardPage(p));
  for (const HardPage& p : prints) {
    double reach = 0.0;
    for (const SideShadow& side : p.recipe.shadows)
      if (side.bandDepth > 0.0 || side.rampDepth > 0.0)
        reach = std::max({reach, side.bandWidth + 3.0, 6.0 * side.rampLength});
    if (!(reach > 0.0)) continue;
    HardPageRecipe clean = p.recipe;
    clean.noise = 0.0;
    const HardPage shadowed = GenerateHardPage(clean);
    clean.shadows = {};
    const HardPage plain = GenerateHardPage(clean);
    ComposeShadow(out.page, shadowed.page, plain.page, p.paper, reach + 1.0);
  }
  for (const HardPage& p : prints) ComposePaper(out.page, p.page, p.paper);
  Soil(out.page, recipe);

  bool groupDone = false;
  for (size_t i = 0; i < prints.size(); ++i) {
    const bool grouped = i < recipe.overlapGroup.size() && recipe.overlapGroup[i] >= 0;
    if (grouped && groupDone) continue;
    TruePrint t{prints[i].paper, prints[i].picture, grouped};
    groupDone = groupDone || grouped;
    out.prints.push_back(t);
  }
  return out;
}

std::vector<MultiPrintRecipe> MultiPrintSet(int count, uint32_t seed) {
  std::vector<MultiPrintRecipe> set;
  for (int i = 0; i < count; ++i) {
    const auto kind = static_cast<MultiKind>(i % static_cast<int>(MultiKind::kCount));
    set.push_back(MakeMultiPrintRecipe(kind, seed * 7919U + static_cast<uint32_t>(i)));
  }
  return set;
}

}  // namespace Synth
