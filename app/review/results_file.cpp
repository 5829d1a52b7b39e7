// Reading the results file into pages, prints and corrections.
#include "app/review/results_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>

#include "app/fringe/refine_step.h"
#include "app/fringe/refined_answer.h"

namespace Tool {

namespace {

ReviewPoint PointOf(const nlohmann::json& p) {
  // Needs a two-element array of numbers. For example, [12.5, 40] passes, while [12, "40"] or [12]
  // throws.
  if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
    throw std::runtime_error("a corner is not [x, y]");
  }
  const ReviewPoint r{p[0].get<double>(), p[1].get<double>()};
  if (!std::isfinite(r.x) || !std::isfinite(r.y))
    throw std::runtime_error("a corner is not finite");
  return r;
}

ReviewQuad QuadOf(const nlohmann::json& q) {
  // Exactly four corners are required, and they are kept in the order given.
  if (!q.is_array() || q.size() != 4) throw std::runtime_error("corners: need four [x, y]");
  ReviewQuad out{};
  for (size_t k = 0; k < 4; ++k) out[k] = PointOf(q[k]);
  return out;
}

// Converts the integer corners of a detector outline to doubles.
ReviewQuad QuadOf(const PhotoOutline& o) {
  ReviewQuad out{};
  for (size_t k = 0; k < 4; ++k) out[k] = {double(o.corners[k].x), double(o.corners[k].y)};
  return out;
}

// Marks keptSide when any side's status is "kept", and raises worstRms to the largest numeric rms.
// A non-array input or non-object entries are skipped silently.
void ReadSides(const nlohmann::json& sides, ReviewPhoto& photo) {
  if (!sides.is_array()) return;
  for (const auto& s : sides) {
    if (!s.is_object()) continue;
    if (s.value("status", "") == "kept") photo.keptSide = true;
    if (s.contains("rms") && s["rms"].is_number()) {
      photo.worstRms = std::max(photo.worstRms, s["rms"].get<double>());
    }
  }
}

// One entry of a `photos` array.
ReviewPhoto PrintOf(const nlohmann::json& p, const ReadChoice& choice) {
  ReviewPhoto photo;
  // Raw reading takes the module's own corners when the entry holds them, and skips the refined
  // outline.
  const bool useModule = choice.raw && p.contains("module") && p["module"].contains("corners");
  photo.corners = QuadOf(useModule ? p["module"]["corners"] : p.at("corners"));
  // An entry with both status and preparations is a detector's answer. When that answer was found,
  // its outline replaces the listed corners.
  if (!useModule && p.contains("status") && p.contains("preparations")) {
    // A detector's entry: the outline exactly as crop and draw followed it, so
    // that a crop made again from the results file is the crop made the first time.
    const RefinedAnswer refined = RefinedFromJson(p);
    if (refined.found) {
      photo.corners = QuadOf(OutlineFromRefined(refined, false));
      if (refined.margin) photo.picture = QuadOf(OutlineFromRefined(refined, true));
    }
  }
  // An explicit picture array is used only when the refined answer gave no picture outline.
  if (!photo.picture && p.contains("picture") && p["picture"].is_array())
    photo.picture = QuadOf(p["picture"]);
  // With the inner edge chosen, the picture outline replaces the corners, except when the module's
  // corners are in use.
  if (choice.innerEdge && photo.picture && !useModule) {
    photo.corners = *photo.picture;
    photo.edge = "inner";
  }
  // A missing sides key yields null, which ReadSides ignores.
  ReadSides(p.value("sides", nlohmann::json()), photo);
  return photo;
}

// The older single-photo line: the module's corners and the refined answer.
std::vector<ReviewPhoto> SinglePhotoOf(const nlohmann::json& line, const ReadChoice& choice) {
  // Any status other than "found" gives no prints.
  if (line.value("status", "") != "found") return {};
  ReviewPhoto photo;
  photo.corners = QuadOf(line.at("corners"));
  // In raw mode the refined answer is ignored and the listed corners stand.
  if (!choice.raw && line.contains("refined")) {
    const RefinedAnswer refined = RefinedFromJson(line["refined"]);
    if (refined.found) {
      photo.corners = QuadOf(OutlineFromRefined(refined, false));
      if (refined.margin) photo.picture = QuadOf(OutlineFromRefined(refined, true));
      if (choice.innerEdge && photo.picture) {
        photo.corners = *photo.picture;
        photo.edge = "inner";
      }
    }
    // Sides are read even when the refined answer was not found.
    ReadSides(line["refined"].value("sides", nlohmann::json()), photo);
  }
  return {photo};
}

std::string TrimmedLine(const std::string& line) {
  // Strips trailing spaces, tabs and carriage returns, and an all-blank line becomes empty.
  const size_t end = line.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

}  // namespace

nlohmann::json QuadJson(const ReviewQuad& q) {
  nlohmann::json out = nlohmann::json::array();
  for (const ReviewPoint& p : q) out.push_back({p.x, p.y});
  return out;
}

// A photos array takes precedence over the older single-photo form. A bad entry throws out of the
// whole line.
std::vector<ReviewPhoto> PhotosOfLine(const nlohmann::json& line, const ReadChoice& choice) {
  if (line.contains("photos") && line["photos"].is_array()) {
    std::vector<ReviewPhoto> out;
    for (const auto& p : line["photos"]) out.push_back(PrintOf(p, choice));
    return out;
  }
  return SinglePhotoOf(line, choice);
}

std::vector<ReviewPhoto> PhotosOfCorrection(const nlohmann::json& photos) {
  // Validates a correction sent for saving. Edge defaults to "outer" and rotate to 0. A rotate of
  // 90.0 is rejected because it is not stored as an integer.
  if (!photos.is_array()) throw std::runtime_error("photos: need an array");
  std::vector<ReviewPhoto> out;
  for (const auto& p : photos) {
    if (!p.is_object()) throw std::runtime_error("photos: each print is an object");
    ReviewPhoto photo;
    photo.corners = QuadOf(p.at("corners"));
    photo.edge = p.value("edge", "outer");
    if (photo.edge != "outer" && photo.edge != "inner") {
      throw std::runtime_error("edge: outer or inner");
    }
    const auto& rotate = p.value("rotate", nlohmann::json(0));
    if (!rotate.is_number_integer()) throw std::runtime_error("rotate: 0, 90, 180 or 270");
    photo.rotate = rotate.get<int>();
    if (photo.rotate != 0 && photo.rotate != 90 && photo.rotate != 180 && photo.rotate != 270) {
      throw std::runtime_error("rotate: 0, 90, 180 or 270");
    }
    out.push_back(photo);
  }
  return out;
}

std::string CorrectionLine(const ReviewPage& page, size_t index,
                           const std::vector<ReviewPhoto>& photos, const std::string& time) {
  // Produces one line with keys in a fixed order: correction, file, page, photos, time. The
  // compact dump contains no line breaks, so the result stays a single line of the results file.
  nlohmann::ordered_json j;
  j["correction"] = true;
  j["file"] = page.file;
  j["page"] = index;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ReviewPhoto& p : photos) {
    list.push_back({{"corners", QuadJson(p.corners)}, {"edge", p.edge}, {"rotate", p.rotate}});
  }
  j["photos"] = list;
  j["time"] = time;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads the file line by line. byFile maps each file name to its index in pages, and corrections
// and later detections are resolved against it.
ResultsFile ReadResultsFile(const std::string& path, const ReadChoice& choice) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  ResultsFile out;
  std::map<std::string, size_t> byFile;
  std::string line;
  // Every line is counted, blank ones included, so each warning names the line's true number.
  for (size_t lineNo = 1; std::getline(in, line); ++lineNo) {
    line = TrimmedLine(line);
    if (line.empty()) continue;
    const std::string where = path + ":" + std::to_string(lineNo) + ": ";
    try {
      const nlohmann::json j = nlohmann::json::parse(line);
      const std::string file = j.at("file").get<std::string>();
      // A correction replaces any earlier correction for the same page. A correction that comes
      // before its page's detection line is ignored with a warning.
      if (j.value("correction", false)) {
        const auto found = byFile.find(file);
        if (found == byFile.end()) throw std::runtime_error("correction for an unknown page");
        ReviewPage& page = out.pages[found->second];
        page.corrected = PhotosOfCorrection(j.at("photos"));
        page.correctedAt = j.value("time", "");
        continue;
      }
      ReviewPage page;
      page.file = file;
      page.status = j.at("status").get<std::string>();
      page.width = j.value("width", 0);
      page.height = j.value("height", 0);
      page.expectedPhotos = j.value("expected_photos", 0);
      page.photos = PhotosOfLine(j, choice);
      // emplace keeps the first index for a file, so pages stay in the order they first appeared.
      const auto [it, added] = byFile.emplace(file, out.pages.size());
      if (added) {
        out.pages.push_back(std::move(page));
      } else {
        // A page done again: the newer detection stands, an earlier correction with it.
        page.corrected = std::move(out.pages[it->second].corrected);
        page.correctedAt = out.pages[it->second].correctedAt;
        out.pages[it->second] = std::move(page);
      }
    } catch (const std::exception& e) {
      out.warnings.push_back(where + "line ignored: " + e.what());
    }
  }
  return out;
}

}  // namespace Tool
