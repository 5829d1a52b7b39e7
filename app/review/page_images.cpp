// Thumbnails and full pages with libvips.
#include "app/review/page_images.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <vips/vips8>

namespace Tool {

namespace {

namespace fs = std::filesystem;

constexpr int kJpegQuality = 85;

// Gray, 16-bit, CMYK or transparent pages as plain 8-bit sRGB on white.
vips::VImage Displayable(vips::VImage image) {
  if (image.has_alpha()) {
    image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{255.0}));
  }
  if (image.interpretation() != VIPS_INTERPRETATION_sRGB) {
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  }
  return image.cast(VIPS_FORMAT_UCHAR);
}

std::string JpegBytes(const vips::VImage& image) {
  void* data = nullptr;
  size_t size = 0;
  // Stripped so that no orientation tag turns the page in the browser:
  // corners are in the file's stored pixels.
  image.write_to_buffer(".jpg", &data, &size,
                        vips::VImage::option()->set("Q", kJpegQuality)->set("strip", true));
  std::string bytes(static_cast<const char*>(data), size);
  g_free(data);
  return bytes;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

std::string ResolvePagePath(const std::string& resultsPath, const std::string& file) {
  const fs::path named(file);
  std::error_code ec;
  if (named.is_absolute() || fs::exists(named, ec)) return named.string();
  return (fs::path(resultsPath).parent_path() / named).string();
}

PageImages::PageImages(std::string resultsPath, std::string cacheDir)
    : resultsPath_(std::move(resultsPath)), cacheDir_(std::move(cacheDir)) {}

std::string PageImages::Thumbnail(size_t index, const std::string& file) const {
  const std::string path = ResolvePagePath(resultsPath_, file);
  std::error_code ec;
  const auto pageTime = fs::last_write_time(path, ec);
  if (ec) throw std::runtime_error(file + ": " + ec.message());
  // Named by index and by the page's name, so that another results file's
  // pages sharing the folder never pass for this one's.
  const fs::path cached =
      fs::path(cacheDir_) /
      (std::to_string(index) + "-" + std::to_string(std::hash<std::string>{}(file)) + ".jpg");
  const auto thumbTime = fs::last_write_time(cached, ec);
  if (!ec && thumbTime >= pageTime) return ReadWhole(cached);

  const vips::VImage thumb = vips::VImage::thumbnail(
      path.c_str(), kThumbnailSide,
      vips::VImage::option()->set("height", kThumbnailSide)->set("no_rotate", true));
  const std::string bytes = JpegBytes(Displayable(thumb));
  fs::create_directories(cacheDir_, ec);
  // Written under a temporary name and renamed, so that two requests for the
  // same thumbnail never leave half a file.
  const fs::path temp = cached.string() + "." + std::to_string(::getpid()) + "-" +
                        std::to_string(std::hash<std::string>{}(bytes)) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::rename(temp, cached, ec);
  if (ec) fs::remove(temp, ec);
  return bytes;
}

std::string PageImages::FullPage(const std::string& file) const {
  const std::string path = ResolvePagePath(resultsPath_, file);
  vips::VImage page = vips::VImage::new_from_file(
      path.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
  return JpegBytes(Displayable(page));
}

}  // namespace Tool
