// Parsing and bounding a save request.
#include "app/review/save_request.h"

#include <nlohmann/json.hpp>

namespace Tool {

namespace {

// A corner may lie up to kCornerSlackPx beyond the outermost pixel on each side. On an 800×600
// page, x may run from -50 to 849 and y from -50 to 649.
bool Within(const ReviewPoint& p, const ReviewPage& page) {
  return p.x >= -kCornerSlackPx && p.y >= -kCornerSlackPx &&
         p.x <= page.width - 1 + kCornerSlackPx && p.y <= page.height - 1 + kCornerSlackPx;
}

}  // namespace

std::variant<SaveRequest, std::string> ParseSaveRequest(const std::string& body,
                                                        const std::vector<ReviewPage>& pages) {
  // Parsing without exceptions: a body that is not JSON comes back discarded instead of throwing.
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::string("the body is not a JSON object");
  // Only a non-negative integer passes, so a negative or fractional index is refused here.
  if (!j.contains("page") || !j["page"].is_number_unsigned()) {
    return std::string("page: need the page's index");
  }
  SaveRequest request;
  request.page = j["page"].get<size_t>();
  if (request.page >= pages.size()) return std::string("page: no such page");
  const ReviewPage& page = pages[request.page];
  // A page with no recorded size offers no bounds to check corners against.
  if (page.width <= 0 || page.height <= 0) return std::string("page: it was never read");
  if (!j.contains("photos")) return std::string("photos: missing");
  try {
    request.photos = PhotosOfCorrection(j["photos"]);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  if (request.photos.size() > kMaxPrintsPerPage) return std::string("photos: too many prints");
  // The first corner outside the page refuses the whole request.
  for (const ReviewPhoto& photo : request.photos) {
    for (const ReviewPoint& p : photo.corners) {
      if (!Within(p, page)) return std::string("corners: a corner lies outside the page");
    }
  }
  return request;
}

}  // namespace Tool
