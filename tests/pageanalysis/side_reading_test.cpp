// Reading a side's typical profile: which step is the paper's edge. One row
// per profile shape: bands, margins, dust, ramps, the page's end, bare lid.
#include "pageanalysis/side_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace PageAnalysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Shape = std::function<double(double)>;  // a value as a function of s, which runs outward

// A step from a to b across 1.5 px centred on at.
double Step(double s, double at, double a, double b) {
  return a + (b - a) * std::clamp((s - at) / 1.5 + 0.5, 0.0, 1.0);
}

// Straight between points given as s, value, s, value...; flat beyond the ends.
Shape Through(std::vector<double> p) {
  return [p](double s) {
    if (s <= p[0]) return p[1];
    for (size_t i = 2; i + 1 < p.size(); i += 2) {
      if (s <= p[i]) return p[i - 1] + (p[i + 1] - p[i - 1]) * (s - p[i - 2]) / (p[i] - p[i - 2]);
    }
    return p.back();
  };
}

// Textured picture inside `edge`, calm page outside.
Shape RoughInside(double edge) {
  return [edge](double s) { return s < edge ? 8.0 : 1.0; };
}

// Picture (40) inside -40, a border up to the paper's edge at 0, the lid
// outside; a dark line (the lid's shadow, line 0: none) 0-5 px outside the
// edge, rough as a real one is.
Shape LidMargin(double border, double lid, double line) {
  return [=](double s) {
    if (s < -20.0) return Step(s, -40.0, 40.0, border);
    if (line > 0.0 && s > 0.0 && s < 5.0) return line;
    return Step(s, 0.0, border, lid);
  };
}
Shape LidMarginRoughness(double line) {
  return [=](double s) { return line > 0.0 && s > 0.0 && s < 5.0 ? 7.0 : s < -40.0 ? 8.0 : 1.0; };
}

// What a reading must show; what is not set is not looked at.
struct Expected {
  std::optional<bool> found = true;
  double offset = kNaN, tolerance = 0.6;  // px, on offset and innerOffset
  int polarity = 0, innerPolarity = 0;    // 0: not looked at
  std::optional<bool> band, margin, greyMargin, pageEdge;
  double bandWidth = kNaN, innerOffset = kNaN, contrast = kNaN;

  Expected& At(double s, double within = 0.6) { return offset = s, tolerance = within, *this; }
  Expected& Polarity(int p) { return polarity = p, *this; }
  Expected& Band(bool b, double width = kNaN) { return band = b, bandWidth = width, *this; }
  Expected& Margin(bool m) { return margin = m, *this; }
  Expected& Grey(bool g) { return greyMargin = g, *this; }
  Expected& Inner(double s, int p = 0) { return innerOffset = s, innerPolarity = p, *this; }
  Expected& PageEdge(bool e) { return pageEdge = e, *this; }
  Expected& Contrast(double c) { return contrast = c, *this; }
  Expected& FoundOrNot() { return found.reset(), *this; }
  Expected& Missed() { return found = false, *this; }
};

Expected Found() {
  return {};
}

struct Row {
  const char* name;
  AlignedProfile profile;
  ReadOptions options;
  Expected expected;
};

// A profile of 161 values, s from -80 to 80; values beyond `endsAt` missing,
// because the page ends there (areaEnds) or because lines were lined up.
AlignedProfile Profile(const Shape& level, const Shape& roughness, double endsAt = kNaN,
                       bool areaEnds = false) {
  AlignedProfile p;
  p.sFrom = -80.0;
  p.sStep = 1.0;
  p.lines = 100;
  p.noise = 1.0;
  p.tCentre = 300.0;
  p.areaEnds = areaEnds;
  for (double s = -80.0; s <= 80.0; s += 1.0) {
    p.mean.push_back(s > endsAt ? kNaN : level(s));
    p.roughness.push_back(s > endsAt ? kNaN : roughness(s));
  }
  return p;
}

ReadOptions Margins(double widest, double belowLid = 0.0) {
  ReadOptions o;
  o.maxMarginWidth = widest;
  o.marginBelowLid = belowLid;
  return o;
}

ReadOptions Lid(double expected) {
  ReadOptions o;
  o.expectedLid = expected;
  o.lidTolerance = 8.0;
  return o;
}

bool Near(double got, double want, double within) {
  return std::isnan(want) || std::abs(got - want) <= within;
}
bool Is(int got, int want) {
  return want == 0 || got == want;
}
bool Is(bool got, std::optional<bool> want) {
  return !want || got == *want;
}

TEST(SideReading, EachProfileShape) {
  const Shape band = [](double s) {
    return s < -3.0 ? Step(s, -6.0, 170.0, 110.0) : Step(s, 0.0, 110.0, 240.0);
  };
  const Shape darkBehindBand = [](double s) {
    return s < -3.0 ? Step(s, -8.0, 40.0, 120.0) : Step(s, 0.0, 120.0, 240.0);
  };
  // 16 px of calm dark picture inside the edge, then texture: too wide for a shadow.
  const Shape wideDark = [](double s) {
    return s < -8.0 ? Step(s, -16.0, 170.0, 90.0) : Step(s, 0.0, 90.0, 240.0);
  };
  const Shape dust = [](double s) {  // the paper's edge at -30, a shallow dip at +10
    return Step(s, -30.0, 90.0, 240.0) - (std::abs(s - 10.0) <= 1.0 ? 4.0 : 0.0);
  };
  const Shape ramp = [](double s) {  // picture inside -20, then a ramp toward the lid
    if (s < -20.0) return 120.0 + 2.0 * std::sin(s);
    return 240.0 - 110.0 * std::exp(-(s + 20.0) / 12.0) + 0.6 * std::sin(3.0 * s);
  };
  const Shape margin = [](double s) {
    return s < -15.0 ? Step(s, -30.0, 100.0, 250.0) : Step(s, 0.0, 250.0, 236.0);
  };
  // The paper's edge in two steps 3 px apart (a worn edge), the margin behind.
  const Shape wornEdgeMargin = [](double s) {
    if (s < -15.0) return Step(s, -30.0, 100.0, 250.0);
    return s < -1.4 ? Step(s, -2.8, 250.0, 243.0) : Step(s, 0.0, 243.0, 236.0);
  };
  const Shape marginBand = [](double s) {
    if (s < -18.0) return Step(s, -30.0, 100.0, 250.0);
    return s < -3.0 ? Step(s, -7.0, 250.0, 150.0) : Step(s, 0.0, 150.0, 240.0);
  };
  // A band 3-4 px wide whose rise only slows between its steps: smoothing
  // runs them into one (a 400 dpi scan's lid shadow).
  const Shape narrowBand = Through(
      {-4, 81, -3, 87, -2, 104, -1, 113, 0, 119, 1, 151, 2, 188, 3, 214, 4, 226, 5, 232, 6, 233});
  // A soft edge rises without a shoulder.
  const Shape softEdge = Through({-4, 81, -3, 90, -1, 130, 1, 190, 3, 226, 5, 233});
  // A dark picture, a light line of paper cresting at -8, the band, the lid.
  const Shape paperLine =
      Through({-12, 5,  -11, 20, -10, 55, -9,  76, -8,  92, -7,  89.5, -6,  90, -5,
               96,  -4, 111, -3, 131, -2, 160, -1, 194, 0,  221, 2,    244, 4,  250});
  // Light glowing outside the paper's edge at 0, fading into the lid over 6 px.
  const Shape glow =
      Through({-1, 80, 0, 165, 1, 250, 2, 251, 3, 249, 4, 246, 5, 244, 7, 241, 9, 240});
  const Shape textured = [](double s) { return 120.0 + 20.0 * std::sin(0.3 * s); };
  const Shape bareLid = [](double s) { return 240.0 + 0.5 * std::sin(s); };
  const Shape paleStretch = [](double s) { return Step(s, 0.0, 110.0, 224.0); };
  const Shape rough = [](double) { return 9.0; };
  const Shape calm = [](double) { return 1.0; };
  const ReadOptions plain;
  const std::vector<Row> rows = {
      {"a plain edge between picture and lid",
       Profile([](double s) { return Step(s, 0.0, 100.0, 240.0); }, RoughInside(0.0)), plain,
       Found().At(0.0).Polarity(1).Band(false).PageEdge(false).Contrast(140.0)},
      // The paper is brighter than its shadow.
      {"the inner side of a shadow band", Profile(band, RoughInside(-6.0)), plain,
       Found().At(-6.0).Polarity(-1).Band(true, 6.0)},
      {"a dark picture behind a band", Profile(darkBehindBand, RoughInside(-8.0)), plain,
       Found().At(-8.0).Polarity(1).Band(true)},
      {"a wide dark stretch is no band", Profile(wideDark, RoughInside(-16.0)), plain,
       Found().At(0.0).Band(false)},
      {"the inner side of a band too narrow to smooth", Profile(narrowBand, RoughInside(-3.0)),
       plain, Found().At(-2.5).Polarity(1).Band(true)},
      {"a soft edge is no narrow band", Profile(softEdge, RoughInside(-3.0)), plain,
       Found().At(0.0, 1.0).Band(false)},
      {"a thin light paper line between a dark picture and the band",
       Profile(paperLine, RoughInside(-10.0)), plain, Found().At(-7.5).Polarity(-1).Band(true)},
      {"the paper's edge inside a glow of light, not the glow's fall",
       Profile(glow, RoughInside(-0.5)), plain, Found().At(0.0).Polarity(1)},
      {"dust on the lid is no edge", Profile(dust, RoughInside(-30.0)), plain, Found().At(-30.0)},
      {"a soft ramp leads to the paper, not to its wiggles", Profile(ramp, RoughInside(-20.0)),
       plain, Found().At(-20.0, 1.0)},
      {"a white margin inside the edge", Profile(margin, RoughInside(-30.0)), Margins(50.0),
       Found().At(0.0).Polarity(-1).Margin(true).Inner(-30.0, 1)},
      {"not looking for margins, the outer edge is still the paper's",
       Profile(margin, RoughInside(-30.0)), plain, Found().At(0.0).Margin(false)},
      {"a step just inside a worn edge is no inner edge: the margin lies behind it",
       Profile(wornEdgeMargin, RoughInside(-30.0)), Margins(50.0),
       Found().At(0.0, 0.5).Polarity(-1).Margin(true).Inner(-30.0, 1)},
      {"a margin behind a shadow band", Profile(marginBand, RoughInside(-30.0)), Margins(50.0),
       Found().At(-7.0).Band(true).Margin(true).Inner(-30.0)},
      {"a white border paler than the lid",
       Profile(LidMargin(250.0, 236.0, 0.0), LidMarginRoughness(0.0)), Margins(60.0, 24.0),
       Found().Margin(true).Grey(false).Inner(-40.0)},
      {"a white border a little below a light lid",
       Profile(LidMargin(232.0, 240.0, 0.0), LidMarginRoughness(0.0)), Margins(60.0, 24.0),
       Found().Margin(true).Grey(true).Inner(-40.0)},
      {"a border behind a thin dark line",
       Profile(LidMargin(225.0, 242.0, 130.0), LidMarginRoughness(130.0)), Margins(60.0, 24.0),
       Found().Margin(true).Grey(true).Inner(-40.0)},
      {"a pale stretch of picture far below the lid is no margin",
       Profile(LidMargin(200.0, 245.0, 0.0), LidMarginRoughness(0.0)), Margins(60.0, 24.0),
       Found().Margin(false).Grey(false)},
      {"values missing from lining up: the page goes on", Profile(textured, rough, 20.0), plain,
       Found().FoundOrNot().PageEdge(false)},
      {"textured picture up to where the page ends", Profile(textured, rough, 20.0, true), plain,
       Found().At(20.0, 0.01).PageEdge(true)},
      {"bare lid", Profile(bareLid, calm), plain, Found().Missed()},
      {"bare lid up to where the page ends", Profile(bareLid, calm, 20.0, true), plain,
       Found().Missed().PageEdge(false)},
      // A calm pale stretch outside the picture that never reaches the lid.
      {"a pale stretch of picture is not the lid", Profile(paleStretch, RoughInside(0.0)),
       Lid(242.0), Found().Missed()},
      {"the same where the lid is expected that dark", Profile(paleStretch, RoughInside(0.0)),
       Lid(226.0), Found()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SideReading r = ReadSide(row.profile, row.options);
    const Expected& e = row.expected;
    EXPECT_TRUE(Is(r.found, e.found)) << r.note;
    if (e.found && r.found != *e.found) continue;
    EXPECT_TRUE(Near(r.offset, e.offset, e.tolerance)) << "offset " << r.offset;
    EXPECT_TRUE(Is(r.polarity, e.polarity)) << "polarity " << r.polarity;
    EXPECT_TRUE(Is(r.band, e.band)) << "band " << r.band;
    EXPECT_TRUE(Near(r.bandWidth, e.bandWidth, 0.7)) << "band width " << r.bandWidth;
    EXPECT_TRUE(Is(r.margin, e.margin)) << "margin " << r.margin;
    EXPECT_TRUE(Is(r.greyMargin, e.greyMargin)) << "grey margin " << r.greyMargin;
    EXPECT_TRUE(Near(r.innerOffset, e.innerOffset, e.tolerance)) << "inner " << r.innerOffset;
    EXPECT_TRUE(Is(r.innerPolarity, e.innerPolarity)) << "inner polarity " << r.innerPolarity;
    EXPECT_TRUE(Is(r.pageEdge, e.pageEdge)) << "page edge " << r.pageEdge;
    EXPECT_TRUE(Near(r.contrast, e.contrast, 1.0)) << "contrast " << r.contrast;
  }
}

}  // namespace
}  // namespace PageAnalysis
