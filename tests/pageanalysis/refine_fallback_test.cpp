// When refinement cannot do better it keeps the module's answer and says so;
// the answer it is given is never changed.
#include "pageanalysis/refine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/random.h"

namespace PageAnalysis {
namespace {

// A faint fixed texture on the lid, so that it has a noise of its own.
double Lid(int x, int y) {
  return 240.0 + ((x * 7 + y * 13) % 5) - 2.0;
}

double Texture(int x, int y) {
  return 90.0 + 30.0 * std::sin(0.37 * x) * std::cos(0.23 * y);
}

// The photo fades into the lid toward its right side and has no texture there.
double FadingRight(int x, int y) {
  const double fade = (480.0 - x) / 360.0;
  return 240.0 - 150.0 * fade * fade + (x < 300 ? 10.0 * std::sin(0.5 * y) : 0.0);
}

// Light sky up to the right side, a faint step in it 12 px inside the paper's
// edge and barely a step at the edge itself.
double FaintStepInSky(int x, int y) {
  if (x < 300) return Texture(x, y);
  const double sky = 200.0 + 0.2 * (x - 300);
  return x < 468 ? sky : sky + 4.0 + 0.15 * (x - 468);
}

// A flat photo with a faint texture, 13 and 11 gray levels below the lid: a
// side counts as on a clear step from 12 levels (the steps read 13.0-13.3
// and 11.0-11.3), so the first is a photo and the second the lid's own texture.
double Flat13Below(int x, int y) {
  return 227.0 + ((x * 3 + y * 5) % 3) - 1.0;
}
double Flat11Below(int x, int y) {
  return 229.0 + ((x * 3 + y * 5) % 3) - 1.0;
}

// A white margin 15 px wide that shows on three sides and is the lid's own
// white on the right: the picture covers [134.5, 464.5] x [114.5, 344.5].
double WhiteMarginButOnTheRight(int x, int y) {
  if (x >= 465) return Lid(x, y);
  return x < 135 || y < 115 || y >= 345 ? 250.0 : Texture(x, y);
}

// A white margin 36 px wide (14 % of the paper's short side, beyond the
// first search), or the same pale stretch on the top and left only, where it
// is the picture's own: the inner step is the picture's edge.
double WideMargin(int x, int y) {
  return x < 156 || x >= 444 || y < 136 || y >= 324 ? 250.0 : Texture(x, y);
}
double PaleTopLeft(int x, int y) {
  return x < 156 || y < 136 ? 250.0 : Texture(x, y);
}

// A 640 x 480 gray page: the lid, with a photo over [120, 480) x [100, 360).
std::vector<uint8_t> Paint(double (*photo)(int, int)) {
  std::vector<uint8_t> pixels(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 120 && x < 480 && y >= 100 && y < 360;
      pixels[static_cast<size_t>(y * 640 + x)] =
          static_cast<uint8_t>(std::lround(inside ? photo(x, y) : Lid(x, y)));
    }
  }
  return pixels;
}

// The module's answer 2.5 px outside the photo's edge on every side (its
// outermost pixels are 119 and 479 across, 99 and 359 down).
ModuleAnswer Loose() {
  ModuleAnswer a;
  a.corners = {Vec2{117, 97}, Vec2{482, 97}, Vec2{482, 362}, Vec2{117, 362}};
  a.angle = 0.0;
  a.confidence = 255;
  return a;
}

struct Row {
  const char* name;
  double (*photo)(int, int);
  std::function<void(ModuleAnswer&)> change;  // of the loose answer
  bool unreadable;                            // the view has no pixels
  RefineStatus status;
  std::function<void(const Refinement&, const ModuleAnswer&)> check;
};

void ExpectAnswerKept(const Refinement& r, const ModuleAnswer& answer) {
  EXPECT_EQ(r.outline, answer.corners);
  EXPECT_EQ(r.angle, answer.angle);
}

void ExpectRightKept(const Refinement& r, const ModuleAnswer&) {
  EXPECT_NE(r.reason.find("right"), std::string::npos) << r.reason;
  EXPECT_EQ(r.sides[kRight].status, SideStatus::kKept);
  EXPECT_EQ(r.sides[kLeft].status, SideStatus::kRefined);
  // The right corners lie on the module's right side.
  EXPECT_NEAR(r.outline[1].x, 482.0, 1e-6);
  EXPECT_NEAR(r.outline[2].x, 482.0, 1e-6);
  EXPECT_NEAR(r.outline[0].x, 119.5, 0.3);
}

// The paper's outline and the picture's inside WideMargin's border.
void ExpectWideMargin(const Refinement& r, const ModuleAnswer&) {
  ASSERT_TRUE(r.margin);
  EXPECT_NEAR(r.outline[2].x, 479.5, 1.0);
  EXPECT_NEAR(r.outline[2].y, 359.5, 1.0);
  EXPECT_NEAR(r.picture[0].x, 155.5, 1.0);
  EXPECT_NEAR(r.picture[0].y, 135.5, 1.0);
}

TEST(RefineFallback, StatusAndOutlineOfEachCase) {
  const auto same = [](ModuleAnswer&) {};
  const std::vector<Row> rows = {
      {"every side of a plain photo", Texture, same, false, RefineStatus::kRefined,
       [](const Refinement& r, const ModuleAnswer&) {
         // Pixel centres at integers: the photo covers [119.5, 479.5] x [99.5, 359.5].
         const Quad expected{Vec2{119.5, 99.5}, Vec2{479.5, 99.5}, Vec2{479.5, 359.5},
                             Vec2{119.5, 359.5}};
         for (size_t k = 0; k < 4; ++k) {
           EXPECT_NEAR(r.outline[k].x, expected[k].x, 0.3) << k;
           EXPECT_NEAR(r.outline[k].y, expected[k].y, 0.3) << k;
         }
         EXPECT_NEAR(r.angle, 0.0, 0.02);
         for (const SideResult& side : r.sides) {
           EXPECT_EQ(side.status, SideStatus::kRefined);
           EXPECT_NEAR(side.shift, -2.5, 0.3);
           EXPECT_GT(side.support, 0.9);
         }
       }},
      {"an invisible side keeps the module's line", FadingRight, same, false,
       RefineStatus::kPartial, ExpectRightKept},
      {"a faint step well inside the side keeps the module's line", FaintStepInSky, same, false,
       RefineStatus::kPartial, ExpectRightKept},
      {"a flat photo 13 levels below the lid is a photo", Flat13Below, same, false,
       RefineStatus::kRefined, [](const Refinement&, const ModuleAnswer&) {}},
      {"a flat step 11 levels below the lid is no photo", Flat11Below, same, false,
       RefineStatus::kNoPhoto, [](const Refinement&, const ModuleAnswer&) {}},
      // Three sides' widths make a margin; the right side's is inferred from them.
      {"a margin seen on three sides", WhiteMarginButOnTheRight, same, false,
       RefineStatus::kRefined,
       [](const Refinement& r, const ModuleAnswer&) {
         EXPECT_TRUE(r.margin);
         EXPECT_EQ(r.sides[kRight].status, SideStatus::kInferred);
         EXPECT_NEAR(r.outline[1].x, 479.5, 1.0);
         EXPECT_NEAR(r.picture[1].x, 464.5, 1.0);
       }},
      {"a margin wider than the first search, from the paper's edge", WideMargin, same, false,
       RefineStatus::kRefined, ExpectWideMargin},
      // The module's box on the picture: the paper's edge lies a margin further out.
      {"a margin wider than the first search, from the picture's edge", WideMargin,
       [](ModuleAnswer& a) {
         a.corners = {Vec2{153, 133}, Vec2{446, 133}, Vec2{446, 326}, Vec2{153, 326}};
       },
       false, RefineStatus::kRefined, ExpectWideMargin},
      {"a pale stretch on two sides is the picture's, no wide margin", PaleTopLeft, same, false,
       RefineStatus::kRefined,
       [](const Refinement& r, const ModuleAnswer&) {
         EXPECT_FALSE(r.margin);
         EXPECT_NEAR(r.outline[0].x, 119.5, 0.5);
         EXPECT_NEAR(r.outline[0].y, 99.5, 0.5);
       }},
      {"nothing on the page means no photo", Lid, same, false, RefineStatus::kNoPhoto,
       [](const Refinement& r, const ModuleAnswer&) { EXPECT_FALSE(r.reason.empty()); }},
      {"the module's no photo is passed on", Texture, [](ModuleAnswer& a) { a.confidence = 0; },
       false, RefineStatus::kNoPhoto,
       [](const Refinement& r, const ModuleAnswer& a) { EXPECT_EQ(r.outline, a.corners); }},
      {"corners that make no outline (anticlockwise) are kept", Texture,
       [](ModuleAnswer& a) { std::swap(a.corners[1], a.corners[3]); }, false, RefineStatus::kKept,
       ExpectAnswerKept},
      {"a page view that cannot be read is kept, not read", Texture, same, true,
       RefineStatus::kKept, ExpectAnswerKept},
      // The module's failure answer: the whole page. Nothing outside is read.
      {"an answer over the whole page stays within it", Texture,
       [](ModuleAnswer& a) {
         a.corners = {Vec2{0, 0}, Vec2{639, 0}, Vec2{639, 479}, Vec2{0, 479}};
       },
       false, RefineStatus::kRefined,
       [](const Refinement& r, const ModuleAnswer&) {
         for (const Vec2& c : r.outline) {
           EXPECT_GE(c.x, 110.0);
           EXPECT_LE(c.x, 490.0);
         }
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> pixels = Paint(row.photo);
    const PageImage page{640, 480, 1, 1, row.unreadable ? nullptr : pixels.data(), 640};
    ModuleAnswer answer = Loose();
    row.change(answer);
    const Refinement r = RefineOutline(page, answer);
    EXPECT_EQ(StatusName(r.status), StatusName(row.status)) << r.reason;
    if (r.status == row.status) row.check(r, answer);
  }
}

TEST(RefineFallback, AnyAnswerOnAnyPageIsHandled) {
  // Odd pages and wild answers: off the page, degenerate, huge, tiny. Nothing
  // is read outside the page (the sanitizers watch) and the outline is finite.
  TestSupport::Random random(12345);
  const std::pair<int, int> sizes[] = {{1, 1}, {5, 300}, {64, 64}, {300, 200}};
  for (const auto& [w, h] : sizes) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (auto& p : pixels) p = static_cast<uint8_t>(random.Between(0, 255));
    const PageImage page{w, h, 3, 3, pixels.data(), static_cast<std::ptrdiff_t>(w) * 3};
    for (int i = 0; i < 60; ++i) {
      const double x0 = random.Between(-400, 400), y0 = random.Between(-400, 400);
      const double x1 = x0 + random.Between(0, 700), y1 = y0 + random.Between(0, 700);
      ModuleAnswer a;
      a.corners = {Vec2{x0, y0}, Vec2{x1, y0 + random.Between(-5, 5)}, Vec2{x1, y1}, Vec2{x0, y1}};
      a.angle = random.Between(-45, 45);
      a.confidence = random.Chance(50) ? 0 : 255;
      const Refinement r = RefineOutline(page, a);
      for (const Vec2& c : r.outline) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
      EXPECT_TRUE(std::isfinite(r.angle));
      EXPECT_TRUE(a.confidence != 0 || r.status == RefineStatus::kNoPhoto);
    }
  }
}

}  // namespace
}  // namespace PageAnalysis
