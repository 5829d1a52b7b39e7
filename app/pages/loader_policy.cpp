// The table of loaders libvips does not trust by default, and fringe's
// verdict on each.
#include "app/pages/loader_policy.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include <vips/vips.h>

namespace Tool {

namespace {

// A loader whose rule has no refusal is unblocked and allowed to read. One with a refusal stays
// blocked, and the refusal text is the reason given to the user.
struct LoaderRule {
  const char* prefix;  // loader nickname prefix, e.g. "pdfload"
  const char* format;
  const char* refusal;  // nullptr: allowed
};

// Suffixes ImageMagick is allowed to read: its other formats include
// scripts, delegates to external programs and document interpreters.
constexpr std::array<const char*, 6> kMagickSuffixes = {".bmp", ".dib", ".tga",
                                                        ".icb", ".vda", ".vst"};

// Rules are matched by nickname prefix, and the first match in this order wins. So "pdfload" also
// covers nicknames that only add a suffix to it. A loader not listed here gets no rule at all.
constexpr std::array<LoaderRule, 15> kRules = {{
    {"ppmload", "PPM", nullptr},
    {"jp2kload", "JPEG 2000", nullptr},
    {"pdfload", "PDF", nullptr},
    {"jxlload", "JPEG XL", nullptr},
    {"magickload", "BMP/TGA (ImageMagick)", nullptr},
    {"vipsload", "VIPS",
     "its files are mapped into memory as their header says, which a hostile header abuses"},
    {"openexrload", "OpenEXR", "its decoder is not hardened against hostile files"},
    {"openslideload", "whole-slide microscopy",
     "its reader is not hardened against hostile files, and slides are not scans"},
    {"svgload", "SVG", "an SVG document can pull in other files and take unbounded time to draw"},
    {"csvload", "CSV", "a table of numbers, not a scan"},
    {"matrixload", "matrix", "a table of numbers, not a scan"},
    {"matload", "MATLAB", "its reader is not hardened against hostile files, and it holds no scan"},
    {"analyzeload", "Analyze", "a medical volume format whose reader is not hardened"},
    {"radload", "Radiance HDR", "its decoder is not hardened against hostile files"},
    {"fitsload", "FITS", "its reader is not hardened against hostile files"},
}};

const LoaderRule* RuleFor(const std::string& nickname) {
  for (const LoaderRule& rule : kRules) {
    // rfind from position 0 tests only whether the nickname starts with the prefix.
    if (nickname.rfind(rule.prefix, 0) == 0) return &rule;
  }
  return nullptr;
}

// Only text is lowered, so tail must be given in lowercase. For example, "SCAN.BMP" matches
// ".bmp".
bool EndsWith(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = text[text.size() - tail.size() + i];
    if (std::tolower(static_cast<unsigned char>(c)) != tail[i]) return false;
  }
  return true;
}

// BMP files start "BM"; TGA has no signature, so its suffix decides.
bool MagickMayRead(const std::string& path) {
  // A listed suffix is enough, and the file is not opened in that case.
  for (const char* suffix : kMagickSuffixes) {
    if (EndsWith(path, suffix)) return true;
  }
  char head[2] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened, or that has fewer than two bytes, counts as not readable.
  if (fd < 0) return false;
  const bool bmp = ::read(fd, head, 2) == 2 && head[0] == 'B' && head[1] == 'M';
  ::close(fd);
  return bmp;
}

}  // namespace

// Walks every loader class. Only loaders that have a rule without a refusal are unblocked. Refused
// loaders and unlisted ones keep whatever block state libvips gave them.
void AllowVettedLoaders() {
  // The lambda captures nothing, so it converts to the plain function pointer that
  // vips_foreign_map needs.
  const VipsSListMap2Fn unblock = [](void* item, void*, void*) -> void* {
    const auto* object = static_cast<const VipsObjectClass*>(item);
    const LoaderRule* rule = RuleFor(object->nickname);
    if (rule != nullptr && rule->refusal == nullptr) {
      vips_operation_block_set(G_OBJECT_CLASS_NAME(item), FALSE);
    }
    // Returning null keeps the map going, so every loader is visited.
    return nullptr;
  };
  vips_foreign_map("VipsForeignLoad", unblock, nullptr, nullptr);
}

std::string LoaderRefusal(const std::string& nickname, const std::string& path) {
  const LoaderRule* rule = RuleFor(nickname);
  // An unlisted loader gets an empty answer, so this policy never refuses it.
  if (rule == nullptr) return "";
  if (rule->refusal != nullptr) return rule->refusal;
  // ImageMagick is allowed only per file: the path must pass the BMP/TGA test.
  if (nickname.rfind("magickload", 0) == 0 && !MagickMayRead(path)) {
    return "ImageMagick would read it, and of its formats fringe takes only BMP and TGA";
  }
  return "";
}

std::string FormatName(const std::string& nickname) {
  const LoaderRule* rule = RuleFor(nickname);
  // An unlisted loader falls back to its own nickname.
  return rule != nullptr ? rule->format : nickname;
}

}  // namespace Tool
