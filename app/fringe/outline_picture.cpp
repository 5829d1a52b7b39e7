// Drawing the outline on a mask and laying it over the page.
#include "app/fringe/outline_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Tool {

namespace {

constexpr double kOutlineInk = 1.0;
constexpr double kFirstCornerInk = 2.0;

void DrawThickLine(const vips::VImage& mask, Corner a, Corner b, int thickness) {
  // Thicken across the line: vertically for flat lines, sideways for steep ones.
  const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
  for (int o = -(thickness / 2); o < thickness - thickness / 2; ++o) {
    const int ox = steep ? o : 0, oy = steep ? 0 : o;
    mask.draw_line({kOutlineInk}, a.x + ox, a.y + oy, b.x + ox, b.y + oy);
  }
}

// The number at the outline's centre, a tenth of its shorter side high.
void DrawNumber(vips::VImage& mask, const PhotoOutline& outline, int number) {
  double cx = 0.0, cy = 0.0;
  for (const Corner& c : outline.corners) cx += c.x / 4.0, cy += c.y / 4.0;
  const auto side = [&](int k) {
    const Corner a = outline.corners[k], b = outline.corners[(k + 1) % 4];
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  const double height = std::max(12.0, 0.1 * std::min(side(0), side(1)));
  // Text of 10 points is about 10 px high at 72 dpi.
  const vips::VImage text =
      vips::VImage::text(std::to_string(number).c_str(),
                         vips::VImage::option()
                             ->set("font", "sans bold 10")
                             ->set("dpi", static_cast<int>(std::lround(height * 7.2))));
  const vips::VImage ink = (text > 128).ifthenelse(kOutlineInk, 0.0).cast(VIPS_FORMAT_UCHAR);
  const int x = static_cast<int>(std::lround(cx)) - ink.width() / 2;
  const int y = static_cast<int>(std::lround(cy)) - ink.height() / 2;
  if (x < 0 || y < 0 || x + ink.width() > mask.width() || y + ink.height() > mask.height()) return;
  mask.draw_image(ink, x, y, vips::VImage::option()->set("mode", VIPS_COMBINE_MODE_ADD));
}

// Every outline's sides and corner marks in one mask, numbered when asked,
// laid over the page in one pass.
vips::VImage OutlinesPicture(const DecodedPage& page, const std::vector<PhotoOutline>& outlines,
                             bool numbered) {
  const int thickness = std::max(2, static_cast<int>(std::min(page.width, page.height) / 300));
  vips::VImage mask = vips::VImage::black(page.width, page.height).copy_memory();
  for (size_t i = 0; i < outlines.size(); ++i) {
    const PhotoOutline& outline = outlines[i];
    for (int k = 0; k < 4; ++k) {
      DrawThickLine(mask, outline.corners[k], outline.corners[(k + 1) % 4], thickness);
    }
    const int radius = 3 * thickness;
    for (int k = 3; k >= 0; --k) {
      mask.draw_circle({k == 0 ? kFirstCornerInk : kOutlineInk}, outline.corners[k].x,
                       outline.corners[k].y, radius, vips::VImage::option()->set("fill", true));
    }
    if (numbered) DrawNumber(mask, outline, static_cast<int>(i) + 1);
  }
  const vips::VImage base = PagePicture(page);
  const vips::VImage red = (mask == kOutlineInk).ifthenelse(std::vector<double>{255, 0, 0}, base);
  return (mask == kFirstCornerInk).ifthenelse(std::vector<double>{0, 200, 0}, red);
}

}  // namespace

vips::VImage OutlinePicture(const DecodedPage& page, const PhotoOutline& outline) {
  return OutlinesPicture(page, {outline}, false);
}

vips::VImage NumberedOutlines(const DecodedPage& page, const std::vector<PhotoOutline>& outlines) {
  return OutlinesPicture(page, outlines, true);
}

vips::VImage PagePicture(const DecodedPage& page) {
  vips::VImage base = page.image;
  if (page.alpha) {
    base = base.flatten(vips::VImage::option()->set("background", std::vector<double>{255.0}));
  }
  if (page.channels == 1) {
    base = base.colourspace(VIPS_INTERPRETATION_sRGB);
    // A grayscale profile does not describe the RGB picture.
    base = base.copy();
    base.remove("icc-profile-data");
  }
  return base.cast(VIPS_FORMAT_UCHAR);
}

}  // namespace Tool
