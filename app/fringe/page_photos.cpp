// JSON form of the page's prints and their file names.
#include "app/fringe/page_photos.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Tool {

// Each print's object starts from its refined answer's JSON; the module's answer is nested under
// "module" with corners as [x, y] pairs, and "filter_rect", "overlapping" and "photo" are left out
// when unset, false or empty.
nlohmann::ordered_json ToJson(const std::vector<PagePhoto>& photos) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const PagePhoto& p : photos) {
    nlohmann::ordered_json j = ToJson(p.refined);
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const auto& c : p.module.corners) corners.push_back({c[0], c[1]});
    nlohmann::ordered_json module{
        {"confidence", p.module.confidence}, {"angle", p.module.angle}, {"corners", corners}};
    if (p.module.filterRect) module["filter_rect"] = *p.module.filterRect;
    j["module"] = module;
    if (p.overlapping) j["overlapping"] = true;
    if (!p.photoPath.empty()) j["photo"] = p.photoPath;
    a.push_back(j);
  }
  return a;
}

// Reverses ToJson; a missing required key throws from at(), and a missing "overlapping" or "photo"
// reads as false or empty.
std::vector<PagePhoto> PhotosFromJson(const nlohmann::json& j) {
  if (!j.is_array()) throw std::runtime_error("photos: not an array");
  std::vector<PagePhoto> photos;
  for (const auto& e : j) {
    PagePhoto p;
    p.refined = RefinedFromJson(e);
    const auto& m = e.at("module");
    p.module.confidence = m.at("confidence").get<int32_t>();
    p.module.angle = m.at("angle").get<double>();
    const auto& corners = m.at("corners");
    // Exactly four corners are accepted; any other count throws.
    if (!corners.is_array() || corners.size() != 4)
      throw std::runtime_error("photo module corners: need 4");
    for (size_t k = 0; k < 4; ++k)
      p.module.corners[k] = {corners[k].at(0).get<int32_t>(), corners[k].at(1).get<int32_t>()};
    if (m.contains("filter_rect"))
      p.module.filterRect = m.at("filter_rect").get<std::array<int32_t, 4>>();
    p.overlapping = e.value("overlapping", false);
    p.photoPath = e.value("photo", "");
    photos.push_back(std::move(p));
  }
  return photos;
}

// For example stem "scan", index 2, count 3 and "jpg" give "scan.photo-3.jpg"; a count of 0 or 1
// gives "scan.photo.jpg".
std::string PhotoFileName(const std::string& stem, size_t index, size_t count,
                          const std::string& ext) {
  if (count <= 1) return stem + ".photo." + ext;
  return stem + ".photo-" + std::to_string(index + 1) + "." + ext;
}

}  // namespace Tool
