// The resampling that cuts a detected photo out of its page. (The photo's
// frame, its size and turn, is held to the generated truth end to end by the
// tool's pictures test and table of cases.)
#include <gtest/gtest.h>

#include <cmath>

#include "app/fringe/photo_geometry.h"
#include "app/fringe/straightened_photo.h"
#include "tests/fringe/support/synth_files.h"

namespace Tool {
namespace {

// The position of the brightest pixel.
int32_t BrightestX(const vips::VImage& image, int32_t& y) {
  int x = 0;
  image.max(vips::VImage::option()->set("x", &x)->set("y", &y));
  return x;
}

// A black page with one white pixel: the straightened photo must carry that
// pixel to where the frame says it lies.
TEST(StraightenedPhoto, OutputPixelsSampleThePagePixelsTheFrameNames) {
  FringeTest::EnsureVips();
  struct Case {
    double angle;
    double u, v;  // where the dot should land in the output
  };
  for (const Case& c :
       {Case{0.0, 3, 7}, Case{90.0, 15, 4}, Case{-90.0, 2, 19}, Case{30.0, 10, 10}}) {
    SCOPED_TRACE(c.angle);
    const PhotoFrame f{50.0, 50.0, 21, 21, c.angle};
    const PagePoint p = PagePointOf(f, c.u, c.v);
    vips::VImage dot = vips::VImage::black(101, 101).copy_memory();
    dot.draw_rect({255}, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), 1,
                  1);
    DecodedPage page;
    page.image = dot;
    page.width = page.height = 101;
    page.channels = 1;
    const vips::VImage out = StraightenedPhoto(page, f);
    EXPECT_EQ(out.width(), 21);
    EXPECT_EQ(out.height(), 21);
    int32_t y = 0;
    const int32_t x = BrightestX(out, y);
    EXPECT_EQ(x, static_cast<int32_t>(c.u));
    EXPECT_EQ(y, static_cast<int32_t>(c.v));
  }
}

TEST(StraightenedPhoto, OutsideThePageIsWhiteOrTransparent) {
  FringeTest::EnsureVips();
  const PhotoFrame f{0.0, 0.0, 11, 11, 0.0};  // centred on the page's corner
  DecodedPage gray;
  gray.image = vips::VImage::black(40, 40).copy_memory();
  gray.width = gray.height = 40;
  gray.channels = 1;
  const vips::VImage a = StraightenedPhoto(gray, f);
  EXPECT_EQ(a.getpoint(0, 0)[0], 255.0);  // off the page
  EXPECT_EQ(a.getpoint(10, 10)[0], 0.0);  // on the page

  DecodedPage rgba;
  rgba.image = vips::VImage::black(40, 40, vips::VImage::option()->set("bands", 4))
                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                   .new_from_image({10, 20, 30, 255})
                   .copy_memory();
  rgba.width = rgba.height = 40;
  rgba.channels = 3;
  rgba.alpha = true;
  const vips::VImage b = StraightenedPhoto(rgba, f);
  EXPECT_EQ(b.getpoint(0, 0)[3], 0.0);
  const std::vector<double> inside = b.getpoint(10, 10);
  EXPECT_EQ(inside, (std::vector<double>{10, 20, 30, 255}));
}

}  // namespace
}  // namespace Tool
