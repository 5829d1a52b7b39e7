// The resampling that cuts a detected photo out of its page: white or
// transparent beyond the page's edge. (Which page pixels the photo's pixels
// sample is held by the table of cases: crops at seven turns against the
// generated truth, and the turns of a review's corrections.)
#include <gtest/gtest.h>

#include <cmath>

#include "app/fringe/photo_geometry.h"
#include "app/fringe/straightened_photo.h"
#include "tests/fringe/support/synth_files.h"

namespace Tool {
namespace {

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
