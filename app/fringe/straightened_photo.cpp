// Straightening the photo with one affine resampling.
#include "app/fringe/straightened_photo.h"

namespace Tool {

namespace {

constexpr double kWhite8 = 255.0;
constexpr double kWhite16 = 65535.0;

vips::VImage Straighten(vips::VImage in, const DecodedPage& page, const PhotoFrame& frame,
                        double white, VipsBandFormat format) {
  const AffineMap map = StraighteningMap(frame);
  // White outside the page; fully transparent (all zero, premultiplied) with alpha.
  std::vector<double> background(static_cast<size_t>(page.channels), page.alpha ? 0.0 : white);
  if (page.alpha) background.push_back(0.0);

  // Interpolating premultiplied samples keeps transparent pixels' colours
  // from bleeding into the photo's edge.
  if (page.alpha) in = in.premultiply(vips::VImage::option()->set("max_alpha", white));
  vips::VImage out =
      in.affine({map.matrix[0], map.matrix[1], map.matrix[2], map.matrix[3]},
                vips::VImage::option()
                    ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
                    ->set("oarea", std::vector<int>{0, 0, frame.width, frame.height})
                    ->set("odx", map.odx)
                    ->set("ody", map.ody)
                    ->set("extend", VIPS_EXTEND_BACKGROUND)
                    ->set("background", background));
  if (page.alpha) out = out.unpremultiply(vips::VImage::option()->set("max_alpha", white));
  return out.cast(format);
}

}  // namespace

vips::VImage StraightenedPhoto(const DecodedPage& page, const PhotoFrame& frame) {
  return Straighten(page.image, page, frame, kWhite8, VIPS_FORMAT_UCHAR);
}

vips::VImage StraightenedDeepPhoto(const DecodedPage& page, const PhotoFrame& frame) {
  return Straighten(LoadDeepImage(page), page, frame, kWhite16, VIPS_FORMAT_USHORT);
}

}  // namespace Tool
