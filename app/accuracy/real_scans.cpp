// Hand-measured real scans: reading their truth, one run per print, a table.
#include "app/accuracy/real_scans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/accuracy/page_io.h"

namespace Accuracy {
namespace {

// The measured corners put pixel centres at whole numbers; scoring puts them at +0.5.
PageAnalysis::Quad QuadFrom(const nlohmann::json& corners) {
  // Any other shape, such as three points or an object, throws std::runtime_error, which
  // ReadRealScans rewraps with the truth file's name.
  if (!corners.is_array() || corners.size() != 4)
    throw std::runtime_error("an outline must hold four corners");
  PageAnalysis::Quad q{};
  for (size_t k = 0; k < 4; ++k) {
    const auto& p = corners[k];
    if (!p.is_array() || p.size() != 2) throw std::runtime_error("a corner must be [x, y]");
    // The +0.5 turns a measured pixel index into that pixel's centre in continuous coordinates, so
    // a corner measured at [100, 40] is stored as (100.5, 40.5), the same frame RawAnswerOf and
    // RefinedAnswerOf give the answers it is scored against.
    q[k] = {p[0].get<double>() + 0.5, p[1].get<double>() + 0.5};
    if (!std::isfinite(q[k].x) || !std::isfinite(q[k].y))
      throw std::runtime_error("a corner is not a finite number");
  }
  return q;
}

// Each entry of "prints" becomes one RealPrint; width and height serve only to clip filter
// rectangles, and a missing key makes at() throw a JSON exception that ReadRealScans rewraps.
RealScan ScanFrom(const nlohmann::json& j, const std::filesystem::path& folder) {
  RealScan scan;
  const std::string file = j.at("file").get<std::string>();
  scan.path = (folder / file).string();
  const int width = j.at("width").get<int>(), height = j.at("height").get<int>();
  const auto& prints = j.at("prints");
  const std::string stem = std::filesystem::path(file).stem().string();
  for (size_t n = 0; n < prints.size(); ++n) {
    RealPrint print;
    // A scan "page.png" with three prints yields page#1, page#2 and page#3; with one print the
    // plain stem "page" is used.
    print.name = prints.size() > 1 ? stem + "#" + std::to_string(n + 1) : stem;
    // Every listed print counts as a photo page of kind "real", so KindTable puts all real prints
    // in one row.
    print.truth.photo = true;
    print.truth.kind = "real";
    print.truth.corners = QuadFrom(prints[n].at("outline"));
    // The picture outline is optional; when present, RunPage marks the print bordered and measures
    // how far the refined picture lies from it.
    if (prints[n].contains("picture")) print.truth.picture = QuadFrom(prints[n]["picture"]);
    // A lone print gets no rectangle, so RunPage runs the full pipeline with preparation; the
    // rectangle is built from the already shifted outline.
    if (prints.size() > 1) print.rect = RectAround(print.truth.corners, width, height);
    scan.prints.push_back(std::move(print));
  }
  return scan;
}

// "no photo" when the answer reported none, so a missed print is not shown as an error of zero.
std::string WorstCorner(const Score& s) {
  if (!s.reported) return "no photo";
  return Fixed(s.maxCornerError, 1);
}

}  // namespace

std::vector<RealScan> ReadRealScans(const std::string& truthPath) {
  std::ifstream in(truthPath);
  if (!in) throw std::runtime_error(truthPath + ": cannot open the truth file");
  std::vector<RealScan> scans;
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    const auto folder = std::filesystem::path(truthPath).parent_path();
    // Scan file names are joined to the truth file's folder, so relative names resolve beside the
    // truth file whatever the working directory.
    for (const auto& scan : j.at("scans")) scans.push_back(ScanFrom(scan, folder));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(truthPath + ": not a valid real-scan truth file: " + e.what());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(truthPath + ": not a valid real-scan truth file: " + e.what());
  }
  // Checked outside the try, so this message is not wrapped a second time; an empty "scans" array
  // parses but is refused.
  if (scans.empty()) throw std::runtime_error(truthPath + ": no scans listed");
  return scans;
}

PageAnalysis::FilterRect RectAround(const PageAnalysis::Quad& outline, int width, int height) {
  double left = outline[0].x, right = left, top = outline[0].y, bottom = top;
  for (const auto& p : outline) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Room for the lid's shadow and some bare lid, less than the gap between
  // prints laid out on one page.
  const double margin = std::clamp(0.04 * std::min(right - left, bottom - top), 24.0, 100.0);
  // The margin is 4% of the box's shorter side held within 24 to 100 px: a box 1000 by 1500 gets
  // 40, one 300 wide gets 24, one 3000 wide gets 100. Rounded edges are clamped to 0..width or
  // 0..height.
  auto clip = [](double v, int hi) { return std::clamp(static_cast<int>(std::lround(v)), 0, hi); };
  // The order is top, left, bottom, right, the order DetectIn reads. Outline x 200.5 to 1200.5, y
  // 100.5 to 1600.5, margin 40, on a 2000 by 2000 page: lround gives {61, 161, 1641, 1241}.
  return {clip(top - margin, height), clip(left - margin, width), clip(bottom + margin, height),
          clip(right + margin, width)};
}

std::vector<PageOutcome> RunRealScans(PageAnalysis::Detector& detector,
                                      const std::vector<RealScan>& scans,
                                      const PageAnalysis::PipelineOptions& options,
                                      const std::string& inspect) {
  // A copy with the inspect call cleared; only the print named `inspect` runs with the caller's
  // options, so the call is made for that one print alone.
  PageAnalysis::PipelineOptions quiet = options;
  quiet.refinement.inspect = nullptr;
  std::vector<PageOutcome> outcomes;
  for (const RealScan& scan : scans) {
    // Loaded once per scan and kept alive while every print on it runs through page.View().
    const PageBuffer page = LoadPage(scan.path);
    for (const RealPrint& print : scan.prints) {
      const PageAnalysis::PipelineOptions& chosen = print.name == inspect ? options : quiet;
      outcomes.push_back(RunPage(detector, page.View(), print.truth, print.rect, chosen));
      // RunPage leaves the name empty; the print's name is set afterwards.
      outcomes.back().name = print.name;
    }
  }
  return outcomes;
}

std::string RealScanTable(const std::vector<PageOutcome>& outcomes) {
  std::string t =
      "| print | worst corner, module (px) | worst corner, refined (px) | picture edge, refined "
      "(px) | refinement |\n|---|---:|---:|---:|---|\n";
  std::vector<double> raw, refined;
  for (const PageOutcome& o : outcomes) {
    // Whether a white margin was found on every print; its error where the truth has one.
    std::string picture = o.margin ? "found" : "none";
    if (o.pictureError) picture = o.margin ? Fixed(*o.pictureError, 1) : "not found";
    t += "| " + o.name + " | " + WorstCorner(o.raw) + " | " + WorstCorner(o.refined) + " | " +
         picture + " | " + o.status + " |\n";
    // Only reported answers enter the medians, so a print shown as "no photo" does not pull the
    // median down.
    if (o.raw.reported) raw.push_back(o.raw.maxCornerError);
    if (o.refined.reported) refined.push_back(o.refined.maxCornerError);
  }
  // Takes a copy to sort. For {3, 1, 2, 4} it averages v[1] and v[2] to 2.5; for three values it
  // takes v[1]; an empty list gives "-".
  auto median = [](std::vector<double> v) {
    if (v.empty()) return std::string("-");
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return Fixed(n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]), 1);
  };
  t += "| median of the worst corners | " + median(raw) + " | " + median(refined) + " | | |\n";
  return t;
}

}  // namespace Accuracy
