// The hard page set's recipes: kind names, each kind's parameters drawn from
// a seed, and the set that cycles through every kind.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "synth/draw.h"
#include "synth/hard_pages.h"
#include "synth/kind_names.h"
#include "synth/paper_geometry.h"

namespace Synth {
namespace {

constexpr std::array<std::string_view, static_cast<int>(HardKind::kCount)> kKindNames = {
    "plain",       "white-border", "shadow-band", "shadow-ramp",  "sheared",
    "bed-strip",   "grey-lid",     "uneven-lid",  "low-contrast", "dark-photo",
    "heavy-noise", "jpeg",         "off-page",    "dust",         "blank",
    "rounded",     "thin-margin",  "light-side",  "deep-band",    "jpeg-420"};

// A shadow band as real lids cast it: grey, a few px wide, darkest next to the paper.
void RealBand(SideShadow& side, Draw& draw) {
  side.bandWidth = draw.Uniform(3.0, 9.0);
  side.bandDepth = draw.Uniform(0.3, 0.65);
  side.bandTaper = draw.Uniform(0.3, 0.8);
}

void SoftRamp(SideShadow& side, Draw& draw) {
  side.rampLength = draw.Uniform(4.0, 15.0);
  side.rampDepth = draw.Uniform(0.15, 0.4);
}

// What real scans show together: rounded corners, a real band on one side
// and a soft ramp on the next, sides turned 0.1-0.2 degrees apart; then the
// kind's own difficulty.
void DrawRealScanKind(HardPageRecipe& s, Draw& draw, int first) {
  const double shortSide = std::min(s.paperWidth, s.paperHeight);
  s.cornerRadius = draw.Uniform(0.002, 0.006) * shortSide;
  RealBand(s.shadows[static_cast<size_t>(first)], draw);
  SoftRamp(s.shadows[static_cast<size_t>((first + 1) % 4)], draw);
  if (draw.Chance(0.6)) s.shearDegrees = draw.Sign() * draw.Uniform(0.1, 0.2);
  switch (s.kind) {
    case HardKind::kThinMargin:
      s.border = draw.Uniform(2.0, 7.0);
      s.paperWhite = std::min(253.0, s.lidLevel + draw.Uniform(0.0, 4.0));
      break;
    case HardKind::kLightSide:
      s.lightSide = draw.Integer(0, 3);
      s.lightDepth = draw.Uniform(0.1, 0.3) * shortSide;
      s.lightContrast = draw.Uniform(3.0, 10.0);
      break;
    case HardKind::kDeepBand:
      s.tone = PictureTone::kDark;
      s.shadows[static_cast<size_t>(first)].bandDepth = draw.Uniform(0.5, 0.7);
      break;
    case HardKind::kJpeg420:
      s.jpegQuality = draw.Integer(75, 92);
      break;
    default:
      break;
  }
}

// The shadows the older kinds draw: a band a little wider and flatter than
// RealBand's, and a slightly deeper ramp than SoftRamp's.
void KindBand(SideShadow& side, Draw& draw) {
  side.bandWidth = draw.Uniform(4.0, 9.0);
  side.bandDepth = draw.Uniform(0.25, 0.6);
}

void KindRamp(SideShadow& side, Draw& draw) {
  side.rampLength = draw.Uniform(4.0, 15.0);
  side.rampDepth = draw.Uniform(0.2, 0.45);
}

// The kinds whose difficulty lies at the paper's edge: margins, shadows, shear.
void DrawEdgeKind(HardPageRecipe& s, Draw& draw, int first) {
  auto side = [&s, first](int step) -> SideShadow& {
    return s.shadows[static_cast<size_t>((first + step) % 4)];
  };
  switch (s.kind) {
    case HardKind::kWhiteBorder:
      s.border = std::max(12.0, draw.Uniform(0.025, 0.07) * std::min(s.paperWidth, s.paperHeight));
      if (draw.Chance(0.6)) KindBand(side(0), draw);
      if (draw.Chance(0.3)) KindBand(side(1), draw);
      break;
    case HardKind::kShadowBand:
      KindBand(side(0), draw);
      if (draw.Chance(0.6)) KindBand(side(1), draw);
      if (draw.Chance(0.5)) KindRamp(side(2), draw);
      break;
    case HardKind::kShadowRamp:
      KindRamp(side(0), draw);
      if (draw.Chance(0.5)) KindRamp(side(2), draw);
      if (draw.Chance(0.5)) KindBand(side(1), draw);
      break;
    case HardKind::kSheared:
      s.shearDegrees = draw.Sign() * draw.Uniform(0.1, 0.2);
      if (draw.Chance(0.5)) KindBand(side(0), draw);
      break;
    default:
      break;
  }
}

// The kinds whose difficulty lies on the page around the paper: the bed, the
// lid, dust, and a page with nothing on it.
void DrawPageKind(HardPageRecipe& s, Draw& draw, int first, double& keepClear) {
  switch (s.kind) {
    case HardKind::kBedStrip:
      s.bedStripSide = first;
      s.bedStripWidth = draw.Uniform(15.0, 70.0);
      s.bedStripLevel = draw.Uniform(15.0, 60.0);
      keepClear += s.bedStripWidth;
      break;
    case HardKind::kGreyLid:
      s.lidLevel = draw.Uniform(170.0, 215.0);
      s.paperWhite = draw.Uniform(240.0, 252.0);
      break;
    case HardKind::kUnevenLid:
      s.lidUnevenness = draw.Uniform(0.08, 0.2);
      if (draw.Chance(0.5)) s.hingeShadow = draw.Uniform(0.1, 0.3);
      break;
    case HardKind::kDust:
      s.dustSide = first;
      s.dustCount = draw.Integer(15, 40);
      s.dustDistance = draw.Uniform(15.0, 60.0);
      keepClear += s.dustDistance + 10.0;
      break;
    case HardKind::kBlank:
      s.hasPhoto = false;
      if (draw.Chance(0.5)) s.lidUnevenness = draw.Uniform(0.05, 0.2);
      if (draw.Chance(0.4)) s.hingeShadow = draw.Uniform(0.1, 0.3);
      if (draw.Chance(0.3)) s.lidLevel = draw.Uniform(170.0, 215.0);
      s.noise = draw.Uniform(1.5, 8.0);
      break;
    default:
      break;
  }
}

// Each kind's own parameters; keepClear grows where the kind needs room
// between the paper and the page's edge.
void DrawKindEffects(HardPageRecipe& s, Draw& draw, int first, double& keepClear) {
  switch (s.kind) {
    case HardKind::kPlain:
      break;
    case HardKind::kWhiteBorder:
    case HardKind::kShadowBand:
    case HardKind::kShadowRamp:
    case HardKind::kSheared:
      DrawEdgeKind(s, draw, first);
      break;
    case HardKind::kBedStrip:
    case HardKind::kGreyLid:
    case HardKind::kUnevenLid:
    case HardKind::kDust:
    case HardKind::kBlank:
      DrawPageKind(s, draw, first, keepClear);
      break;
    case HardKind::kLowContrast:
      s.tone = draw.Chance(0.5) ? PictureTone::kFaded : PictureTone::kSnowy;
      break;
    case HardKind::kDarkPhoto:
      s.tone = PictureTone::kDark;
      if (draw.Chance(0.5)) KindBand(s.shadows[static_cast<size_t>(first)], draw);
      break;
    case HardKind::kHeavyNoise:
      s.noise = draw.Uniform(10.0, 22.0);
      break;
    case HardKind::kJpeg:
      s.jpegQuality = draw.Integer(35, 70);
      if (draw.Chance(0.5)) KindBand(s.shadows[static_cast<size_t>(first)], draw);
      break;
    case HardKind::kOffPage:
      s.angleDegrees = draw.Uniform(-3.0, 3.0);
      break;
    case HardKind::kRounded:
    case HardKind::kThinMargin:
    case HardKind::kLightSide:
    case HardKind::kDeepBand:
    case HardKind::kJpeg420:
      DrawRealScanKind(s, draw, first);
      break;
    case HardKind::kCount:
      throw std::invalid_argument("not a hard page kind");
  }
}

// Place the paper: clear of the page edges, or over one of them for kOffPage.
void PlaceOnPage(HardPageRecipe& s, Draw& draw, int first, double keepClear) {
  const HardKind kind = s.kind;
  const int width = s.width, height = s.height;
  const auto reach = PaperReach(s);
  const double spanX = width - 2.0 * (reach[0] + keepClear);
  const double spanY = height - 2.0 * (reach[1] + keepClear);
  s.centerX = width * 0.5 + (spanX > 0.0 ? draw.Uniform(-0.5, 0.5) * spanX : 0.0);
  s.centerY = height * 0.5 + (spanY > 0.0 ? draw.Uniform(-0.5, 0.5) * spanY : 0.0);
  if (kind == HardKind::kOffPage) {
    // Far enough over that the outer side lies wholly off the page.
    const double sine = std::abs(std::sin(s.angleDegrees * std::numbers::pi / 180.0));
    double over = draw.Uniform(0.08, 0.25);
    if (first == 0 || first == 2)
      over = std::max(over, (s.paperWidth * sine + 10.0) / s.paperHeight);
    if (first == 1 || first == 3)
      over = std::max(over, (s.paperHeight * sine + 10.0) / s.paperWidth);
    if (first == 0) s.centerY = reach[1] - over * s.paperHeight;
    if (first == 1) s.centerX = width - reach[0] + over * s.paperWidth;
    if (first == 2) s.centerY = height - reach[1] + over * s.paperHeight;
    if (first == 3) s.centerX = reach[0] - over * s.paperWidth;
  }
  if (kind == HardKind::kDust) {
    s.dustCount = std::max(s.dustCount, 1);
  }
}

}  // namespace

std::string_view HardKindName(HardKind kind) {
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= static_cast<int>(HardKind::kCount)) return "unknown";
  return kKindNames[static_cast<size_t>(k)];
}

std::optional<HardKind> HardKindFromName(std::string_view name) {
  return KindFromName<HardKind>(kKindNames, name);
}

HardPageRecipe MakeHardPageRecipe(HardKind kind, uint32_t seed, int width, int height) {
  Draw draw(0xA5D1C0DEULL ^ (static_cast<uint64_t>(seed) << 17U) ^
            (static_cast<uint64_t>(static_cast<int>(kind)) << 45U));
  HardPageRecipe s;
  s.kind = kind;
  s.width = width;
  s.height = height;
  s.seed = seed;
  s.color = draw.Chance(0.7);
  s.lidLevel = draw.Uniform(236.0, 250.0);
  s.noise = draw.Uniform(1.5, 3.5);
  s.edgeSoftness = draw.Uniform(0.8, 1.6);
  s.paperWhite = std::min(253.0, s.lidLevel + draw.Uniform(2.0, 9.0));
  s.paperWidth = draw.Uniform(0.35, 0.72) * width;
  s.paperHeight = draw.Uniform(0.35, 0.72) * height;
  s.angleDegrees = draw.Chance(0.8) ? draw.Uniform(-6.0, 6.0) : draw.Uniform(-20.0, 20.0);
  s.innerLine = draw.Chance(0.2);

  const int first = draw.Integer(0, 3);
  double keepClear = 40.0;  // px between the paper and the page edge
  DrawKindEffects(s, draw, first, keepClear);
  PlaceOnPage(s, draw, first, keepClear);
  return s;
}

std::vector<HardPageRecipe> HardPageSet(int count, uint32_t seed) {
  static constexpr std::array<std::array<int, 2>, 4> kSizes = {
      {{2000, 1500}, {1600, 1200}, {1500, 2000}, {2400, 1800}}};
  std::vector<HardPageRecipe> recipes;
  const int kinds = static_cast<int>(HardKind::kCount);
  for (int i = 0; i < count; ++i) {
    const auto kind = static_cast<HardKind>(i % kinds);
    const auto& size = kSizes[static_cast<size_t>((i / kinds) % static_cast<int>(kSizes.size()))];
    recipes.push_back(
        MakeHardPageRecipe(kind, seed * 7919U + static_cast<uint32_t>(i), size[0], size[1]));
  }
  return recipes;
}

}  // namespace Synth
