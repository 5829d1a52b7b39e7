// Encoding with libvips straight into a file descriptor of the output folder.
#include "app/fringe/image_saver.h"

#include "app/pages/page_error.h"
#include "app/pages/vips_text.h"

namespace Tool {

bool IsWritableFormat(const std::string& ext) {
  return ext == "png" || ext == "jpg" || ext == "tif" || ext == "webp";
}

// Loader families that fringe cannot write, such as gif, fall back to png.
std::string PhotoExtensionFor(const std::string& family) {
  if (family == "jpeg") return "jpg";
  if (family == "tiff") return "tif";
  if (family == "png" || family == "webp") return family;
  return "png";
}

std::string SaveImage(OutputDir& dir, const std::string& relPath, vips::VImage image,
                      const std::string& ext, int quality) {
  // JPEG has no alpha channel, so alpha is composited onto white and the result cast back to
  // 8-bit.
  if (ext == "jpg" && image.has_alpha()) {
    image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255.0}))
                .cast(VIPS_FORMAT_UCHAR);
  }
  const std::string suffix = "." + ext;
  // OutputDir::Write supplies the descriptor, and SaveImage returns the path that Write returns.
  return dir.Write(relPath, [&](int fd) {
    try {
      // The option set is handed over to (and freed by) the call below.
      vips::VOption* options = vips::VImage::option();
      // Quality applies only to JPEG and WebP; TIFF is written with deflate compression, and PNG
      // uses libvips defaults.
      if (ext == "jpg" || ext == "webp") options->set("Q", quality);
      if (ext == "tif") options->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE);
      vips::VTarget target = vips::VTarget::new_to_descriptor(fd);
      // The suffix picks the libvips saver, for example ".webp".
      image.write_to_target(suffix.c_str(), target, options);
    } catch (const vips::VError& e) {
      // Encoding errors become PageError kOutput carrying the full output path.
      throw PageError(ErrorKind::kOutput,
                      "cannot write " + (dir.Path() + "/" + relPath) + ": " + VipsReason(e));
    }
  });
}

}  // namespace Tool
