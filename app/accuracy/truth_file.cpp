// JSON truth files.
#include "app/accuracy/truth_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Accuracy {

// "photo" is required; "kind" defaults to empty and a null or absent "angle" leaves it unset.
// Corners are read only for photo pages, so a blank page may omit them.
Truth ReadTruthFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open the truth file");
  Truth truth;
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    truth.photo = j.at("photo").get<bool>();
    truth.kind = j.value("kind", std::string());
    if (j.contains("angle") && !j["angle"].is_null()) truth.angle = j["angle"].get<double>();
    if (truth.photo) {
      const auto& corners = j.at("corners");
      if (!corners.is_array() || corners.size() != 4)
        throw std::runtime_error("\"corners\" must hold four points");
      for (size_t k = 0; k < 4; ++k) {
        const auto& p = corners[k];
        if (!p.is_array() || p.size() != 2) throw std::runtime_error("a corner must be [x, y]");
        // Stored as written: these truths are already in continuous coordinates, unlike real-scan
        // outlines, which get +0.5.
        truth.corners[k] = {p[0].get<double>(), p[1].get<double>()};
        if (!std::isfinite(truth.corners[k].x) || !std::isfinite(truth.corners[k].y))
          throw std::runtime_error("a corner is not a finite number");
      }
    }
  } catch (const nlohmann::json::exception& e) {
    // Both exception kinds become one std::runtime_error naming the file, as with real-scan truth
    // files.
    throw std::runtime_error(path + ": not a valid truth file: " + e.what());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": not a valid truth file: " + e.what());
  }
  return truth;
}

// ordered_json keeps keys in insertion order; the angle is written only for photo pages, and
// ReadTruthFile ignores the "coordinates" note.
void WriteTruthFile(const std::string& path, const Truth& truth) {
  nlohmann::ordered_json j;
  j["photo"] = truth.photo;
  if (!truth.kind.empty()) j["kind"] = truth.kind;
  if (truth.photo) {
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const auto& c : truth.corners) corners.push_back({c.x, c.y});
    j["corners"] = corners;
    if (truth.angle) j["angle"] = *truth.angle;
  }
  j["coordinates"] = "pixel (x, y) covers [x, x+1) x [y, y+1); corners clockwise from top-left";
  std::ofstream out(path);
  out << j.dump(2) << '\n';
  // Checked after writing: a file that could not be opened also fails the stream, so one message
  // covers both.
  if (!out) throw std::runtime_error(path + ": cannot write the truth file");
}

// replace_extension swaps only the last extension: "scans/page.png" gives "scans/page.truth.json",
// and "page" with none gives "page.truth.json".
std::string TruthPathFor(const std::string& imagePath) {
  std::filesystem::path p(imagePath);
  p.replace_extension(".truth.json");
  return p.string();
}

}  // namespace Accuracy
