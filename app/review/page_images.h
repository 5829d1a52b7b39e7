// The pictures the review page shows: a small thumbnail of each page, made
// once and kept in a folder beside the results file, and the page at full
// resolution. Pages are only ever found through the results file's names.
#pragma once

#include <string>

namespace Tool {

// Longest side of a grid thumbnail, in pixels.
inline constexpr int kThumbnailSide = 320;

// Where a page named in the results file lies: as named (relative to the
// working folder) when it is there, else relative to the results file's folder.
std::string ResolvePagePath(const std::string& resultsPath, const std::string& file);

class PageImages {
 public:
  // cacheDir is created on first use.
  PageImages(std::string resultsPath, std::string cacheDir);

  // JPEG bytes of the page's thumbnail, made on first request and cached;
  // a cached one older than its page is made again. Throws std::runtime_error.
  std::string Thumbnail(size_t index, const std::string& file) const;

  // JPEG bytes of the page at full resolution in its stored orientation.
  std::string FullPage(const std::string& file) const;

 private:
  std::string resultsPath_;
  std::string cacheDir_;
};

}  // namespace Tool
