// The results file as review and re-output read it: one entry per page (the
// detector's latest line for each file, in order of first appearance) with
// every print's outline, and the latest correction of each page on top.
// Accepts both line shapes: a `photos` array (one entry per print) and the
// older single-photo fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tool {

struct ReviewPoint {
  double x = 0.0;
  double y = 0.0;
};
using ReviewQuad = std::array<ReviewPoint, 4>;  // clockwise from the print's top-left

// One print as drawn and cropped: corners are the outermost pixels of the print.
struct ReviewPhoto {
  ReviewQuad corners{};
  std::optional<ReviewQuad> picture;  // the picture inside a white margin
  std::string edge = "outer";         // outer or inner: which outline the corners follow
  int rotate = 0;                     // quarter turns clockwise applied to the crop, in degrees
  bool keptSide = false;              // a side was left where the module put it
  double worstRms = 0.0;              // largest spread of a side's edge about its line, px
};

struct ReviewPage {
  std::string file;  // as the results file names it
  std::string status;
  int32_t width = 0;
  int32_t height = 0;
  int expectedPhotos = 0;                             // the --photos hint when recorded, else 0
  std::vector<ReviewPhoto> photos;                    // the detector's outlines
  std::optional<std::vector<ReviewPhoto>> corrected;  // the latest correction
  std::string correctedAt;

  // What outputs follow: the correction when there is one.
  const std::vector<ReviewPhoto>& Final() const { return corrected ? *corrected : photos; }
};

struct ResultsFile {
  std::vector<ReviewPage> pages;
  std::vector<std::string> warnings;  // lines that could not be used, with their line number
};

// innerEdge: follow the picture inside a white margin where the detector found
// one (as `--edge inner`); raw: the module's answer rather than the refined one.
struct ReadChoice {
  bool innerEdge = false;
  bool raw = false;
};

// Throws std::runtime_error naming the file when it cannot be read.
ResultsFile ReadResultsFile(const std::string& path, const ReadChoice& choice = {});

// The detector's prints of one result line, either shape.
std::vector<ReviewPhoto> PhotosOfLine(const nlohmann::json& line, const ReadChoice& choice);

// The correction line for a page, ready to append (no line end).
std::string CorrectionLine(const ReviewPage& page, size_t index,
                           const std::vector<ReviewPhoto>& photos, const std::string& time);

// Prints of a correction's `photos` array; throws std::runtime_error when malformed.
std::vector<ReviewPhoto> PhotosOfCorrection(const nlohmann::json& photos);

nlohmann::json QuadJson(const ReviewQuad& q);

}  // namespace Tool
