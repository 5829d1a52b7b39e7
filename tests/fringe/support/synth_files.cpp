// Writing synthetic pages with libvips.
#include "tests/fringe/support/synth_files.h"

#include <filesystem>
#include <stdexcept>

namespace FringeTest {

// The static lambda runs once, even with several threads. If VIPS_INIT fails, the exception leaves
// started uninitialised, so the next call tries again. A cache size of 0 keeps libvips from
// holding operation results between calls.
void EnsureVips() {
  static const bool started = [] {
    if (VIPS_INIT("fringe-tests") != 0) throw std::runtime_error("cannot start libvips");
    vips_cache_set_max(0);
    return true;
  }();
  (void)started;
}

// Indexed by the enum's value, so this order must match the Layout enumerators.
const char* LayoutName(Layout layout) {
  static const char* const kNames[] = {"rgb",   "gray",   "palette", "cmyk",
                                       "rgb16", "gray16", "rgba",    "graya"};
  return kNames[static_cast<int>(layout)];
}

// new_from_memory wraps the page's buffer. copy_memory gives the returned image its own pixels, so
// it can outlive page. One or two channels count as gray, the second being alpha.
vips::VImage ImageOf(const Synth::Page& page) {
  EnsureVips();
  vips::VImage image =
      vips::VImage::new_from_memory(const_cast<uint8_t*>(page.pixels.data()), page.pixels.size(),
                                    page.width, page.height, page.channels, VIPS_FORMAT_UCHAR);
  const bool gray = page.channels <= 2;
  return image
      .copy(vips::VImage::option()->set("interpretation",
                                        gray ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB))
      .copy_memory();
}

void WritePage(const Synth::Page& page, const std::string& path, Layout layout) {
  vips::VImage image = ImageOf(page);
  switch (layout) {
    case Layout::kRgb:
    case Layout::kGray:
    case Layout::kRgbAlpha:
    case Layout::kGrayAlpha:
      break;
    // A palette page is always saved as PNG, whatever the path's extension.
    case Layout::kPalette:
      image.pngsave(path.c_str(),
                    vips::VImage::option()->set("palette", true)->set("compression", 1));
      return;
    case Layout::kCmyk:
      image = image.colourspace(VIPS_INTERPRETATION_CMYK);
      break;
    case Layout::kRgb16:
    case Layout::kGray16:
      // Multiplying by 257 maps 0..255 exactly onto 0..65535, since 255 × 257 = 65535. The product
      // is no longer unsigned short, so it is cast back.
      image = (image.cast(VIPS_FORMAT_USHORT) * 257)
                  .cast(VIPS_FORMAT_USHORT)
                  .copy(vips::VImage::option()->set(
                      "interpretation", layout == Layout::kRgb16 ? VIPS_INTERPRETATION_RGB16
                                                                 : VIPS_INTERPRETATION_GREY16));
      break;
  }
  // The extension is compared case-sensitively, so ".BMP" falls through to write_to_file.
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".bmp" || ext == ".tga") {
    // BMP and TGA go through the ImageMagick saver, with the format named by the extension without
    // its dot, such as "bmp".
    image.magicksave(path.c_str(), vips::VImage::option()->set("format", ext.substr(1).c_str()));
    return;
  }
  vips::VOption* options = vips::VImage::option();
  // Lossless WebP keeps decoded pixels equal to the generated ones.
  if (ext == ".webp") options->set("lossless", true);
  // The least compression: the same pixels, written several times faster.
  if (ext == ".png") options->set("compression", 1);
  // For any other extension, libvips picks the saver from the file name.
  image.write_to_file(path.c_str(), options);
}

}  // namespace FringeTest
